#include "calculator/evaluator.h"

#include <cmath>
#include <vector>

namespace kv {

namespace {

// Program-wide, as the page's one evaluation at a time leaves it; entry k is index k - 1.
std::vector<Text> operator_stack;
std::vector<double> operand_stack;
bool error_flag = false;
int operand_count = 0;
int operator_count = 0;  // drops to -1 after a ")" without its "("
int scan_position = 1;   // 1-based byte position in normalised_text
Text normalised_text;

// Also what makes an evaluation without allocate_evaluator_stacks safe.
void reset_state() {
  allocate_evaluator_stacks();
  error_flag = false;
  operand_count = 0;
  operator_count = 0;
  scan_position = 1;
}

bool fail() {
  error_flag = true;
  return false;
}

bool is_number_byte(char c) { return (c >= '0' && c <= '9') || c == '.'; }

const Text& top_operator() { return operator_stack[operator_count - 1]; }

// Nothing is written outside the stacks: a push beyond them fails the evaluation.
bool push_operand(double value) {
  if (operand_count >= evaluator_stack_entries) return fail();
  operand_stack[operand_count++] = value;
  return true;
}

bool push_operator(const Text& op) {
  if (operator_count >= evaluator_stack_entries) return fail();
  operator_stack[operator_count++] = op;
  return true;
}

void reduce_top() {
  if (operand_count <= 0) {
    error_flag = true;
    return;
  }
  const double y = operand_stack[operand_count - 1];
  --operand_count;
  if (operand_count <= 0) {
    error_flag = true;
    return;
  }
  double& x = operand_stack[operand_count - 1];
  --operator_count;
  if (operator_count < 0) {
    error_flag = true;
    return;
  }
  const Text& op = operator_stack[operator_count];
  if (op == "+") {
    x = x + y;
  } else if (op == "-") {
    x = x - y;
  } else if (op == "*") {
    x = x * y;
  } else if (op == "/") {
    x = x / y;  // not trapped: infinity, or the indefinite value for 0 / 0
  } else if (op == "^") {
    x = std::pow(x, y);
  } else {
    error_flag = true;
  }
}

// Reduces while the top operator may go first; false once an error is set.
template <typename Condition>
bool reduce_while(Condition more) {
  while (operator_count > 0 && top_operator() != "(" && more()) {
    reduce_top();
    if (error_flag) return false;
  }
  return true;
}

bool scan_operator(char c) {
  const Text op(1, c);
  const int p = operator_precedence(op);
  if (operator_count <= 0) {
    ++operator_count;
    if (operator_count <= 0) return fail();  // an operator after an unmatched ")"
    operator_stack[operator_count - 1] = op;
    return true;
  }
  const int q = operator_precedence(top_operator());
  if (c == '(' || (p - q > 1 && c != ')')) return push_operator(op);
  if (c == ')') {
    if (!reduce_while([] { return true; })) return false;
    --operator_count;  // drops the "(", or leaves -1 when there was none
    return true;
  }
  if (!reduce_while([&] { return !(p - operator_precedence(top_operator()) > 1); })) return false;
  return push_operator(op);
}

}  // namespace

void allocate_evaluator_stacks() {
  operator_stack.assign(evaluator_stack_entries, Text{});
  operand_stack.assign(evaluator_stack_entries, 0.0);
}

void free_evaluator_stacks() {
  std::vector<Text>().swap(operator_stack);
  std::vector<double>().swap(operand_stack);
  Text().swap(normalised_text);
  operand_count = 0;
  operator_count = 0;
}

std::span<const Text> evaluator_operator_stack() { return operator_stack; }
std::span<const double> evaluator_operand_stack() { return operand_stack; }

Text normalise_expression(std::string_view text) {
  Text t = replace_all(text, " ", "");
  t = replace_all(t, "(", "(0+");
  t = replace_all(t, "+-", "-");
  if (t.starts_with('-')) t.insert(0, "0");
  t = replace_all(t, "(", "*(");
  t = replace_all(t, "**", "*");
  t = replace_all(t, "-*", "-");
  t = replace_all(t, "+*", "+");
  t = replace_all(t, "/*", "/");
  t = replace_all(t, "^*", "^");
  if (t.starts_with('*')) t.insert(0, "1");
  return t;
}

int operator_precedence(std::string_view op) {
  if (op == "+") return 1;
  if (op == "-") return 2;
  if (op == "*") return 4;
  if (op == "/") return 5;
  if (op == "^") return 7;
  if (op == "(") return -1;
  if (op == ")") return 0;
  return 9;
}

double evaluate_expression(std::string_view text) {
  reset_state();
  normalised_text = normalise_expression(text);
  const int n = byte_length(normalised_text);
  while (scan_position <= n) {
    const char c = normalised_text[scan_position - 1];
    if (is_number_byte(c)) {
      int end = scan_position;
      while (end <= n && is_number_byte(normalised_text[end - 1])) ++end;
      const double value = text_to_number(mid_bytes(normalised_text, scan_position, end - scan_position));
      if (!push_operand(value)) return evaluator_error_value;
      scan_position = end;
      continue;
    }
    if (!scan_operator(c)) return evaluator_error_value;
    ++scan_position;
  }
  while (operator_count > 0) {
    reduce_top();
    if (error_flag) return evaluator_error_value;
  }
  return operand_stack[0];  // whatever else is left; 0 when no number was pushed
}

Text expression_result_text(std::string_view text) {
  const double value = round_half_away(evaluate_expression(text), 4);
  if (std::isnan(value) || value == evaluator_error_value) return Text(evaluator_error_text);
  return number_to_text(value);
}

}  // namespace kv

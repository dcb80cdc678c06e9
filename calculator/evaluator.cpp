/*
 * Evaluates arithmetic text with one static Evaluator, which holds an operator stack and an
 * operand stack of evaluator_stack_entries each. normalise_expression rewrites the text first. The
 * text is then scanned byte by byte: runs of digits and dots become operands, and every other byte
 * goes through scan_operator. That step either pushes the byte or first reduces the top operators
 * by precedence, and whatever remains is reduced at the end. Any failure returns
 * evaluator_error_value.
 */
#include "calculator/evaluator.h"

#include <cmath>
#include <vector>

namespace kv {

namespace {

// One evaluation at a time, as the page makes them; the stacks stay as the last one left them.
class Evaluator {
 public:
  void allocate_stacks() {
    // Every entry is filled, so the full capacity exists before any push. The counts, not the
    // vector sizes, mark which entries are in use.
    operator_stack_.assign(evaluator_stack_entries, Text{});
    operand_stack_.assign(evaluator_stack_entries, 0.0);
  }

  void free_stacks() {
    // Swapping with empty vectors releases the memory, which clear would keep.
    std::vector<Text>().swap(operator_stack_);
    std::vector<double>().swap(operand_stack_);
    Text().swap(normalised_text_);
    operand_count_ = 0;
    operator_count_ = 0;
  }

  std::span<const Text> operator_stack() const { return operator_stack_; }
  std::span<const double> operand_stack() const { return operand_stack_; }

  double evaluate(std::string_view text);

 private:
  void reset();
  bool fail() {
    error_flag_ = true;
    return false;
  }
  // This requires operator_count_ to be at least 1.
  const Text& top_operator() const { return operator_stack_[operator_count_ - 1]; }
  bool push_operand(double value);
  bool push_operator(const Text& op);
  void reduce_top();
  template <typename Condition>
  bool reduce_while(Condition more);
  bool scan_operator(char c);

  // Entry k is index k - 1.
  std::vector<Text> operator_stack_;
  std::vector<double> operand_stack_;
  bool error_flag_ = false;
  int operand_count_ = 0;
  int operator_count_ = 0;  // drops to -1 after a ")" without its "("
  int scan_position_ = 1;   // 1-based byte position in normalised_text_
  Text normalised_text_;
};

Evaluator& evaluator() {
  static Evaluator the_evaluator;
  return the_evaluator;
}

// Also what makes an evaluation without allocate_evaluator_stacks safe.
void Evaluator::reset() {
  // Each evaluation refills both stacks, overwriting whatever the previous one left.
  allocate_stacks();
  error_flag_ = false;
  operand_count_ = 0;
  operator_count_ = 0;
  scan_position_ = 1;
}

bool is_number_byte(char c) { return (c >= '0' && c <= '9') || c == '.'; }

// Nothing is written outside the stacks: a push beyond them fails the evaluation.
bool Evaluator::push_operand(double value) {
  if (operand_count_ >= evaluator_stack_entries) return fail();
  operand_stack_[operand_count_++] = value;
  return true;
}

bool Evaluator::push_operator(const Text& op) {
  if (operator_count_ >= evaluator_stack_entries) return fail();
  operator_stack_[operator_count_++] = op;
  return true;
}

void Evaluator::reduce_top() {
  if (operand_count_ <= 0) {
    error_flag_ = true;
    return;
  }
  // The right operand is popped first. The left one stays on the stack and takes the result in
  // place, so for 7 - 2 the slot holding 7 ends up as 5.
  const double y = operand_stack_[operand_count_ - 1];
  --operand_count_;
  if (operand_count_ <= 0) {
    error_flag_ = true;
    return;
  }
  double& x = operand_stack_[operand_count_ - 1];
  --operator_count_;
  if (operator_count_ < 0) {
    error_flag_ = true;
    return;
  }
  const Text& op = operator_stack_[operator_count_];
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
    error_flag_ = true;
  }
}

// Reduces while the top operator may go first; false once an error is set.
template <typename Condition>
bool Evaluator::reduce_while(Condition more) {
  // The condition is checked against the current top on each pass.
  while (operator_count_ > 0 && top_operator() != "(" && more()) {
    reduce_top();
    if (error_flag_) return false;
  }
  return true;
}

bool Evaluator::scan_operator(char c) {
  const Text op(1, c);
  // Precedences are spaced so that p - q > 1 means the new operator binds tighter. For example, *
  // (4) over + (1) is pushed. In contrast, - over + (2 - 1 = 1), / over *, and ^ over ^ reduce
  // first, so these evaluate left to right: 2^3^2 gives 64.
  const int p = operator_precedence(op);
  // With no operator on the stack, the byte is stored as the first operator, whatever it is.
  if (operator_count_ <= 0) {
    ++operator_count_;
    if (operator_count_ <= 0) return fail();  // an operator after an unmatched ")"
    operator_stack_[operator_count_ - 1] = op;
    return true;
  }
  const int q = operator_precedence(top_operator());
  // A "(" is always pushed. Because its precedence is -1, every operator after it differs by at
  // least 2, so it is pushed on top of the "(".
  if (c == '(' || (p - q > 1 && c != ')')) return push_operator(op);
  if (c == ')') {
    if (!reduce_while([] { return true; })) return false;
    --operator_count_;  // drops the "(", or leaves -1 when there was none
    return true;
  }
  // For 2-3+4, at "+" the top is "-" (1 - 2 is not above 1). So 2-3 is reduced to -1 before "+" is
  // pushed, and the result is 3.
  if (!reduce_while([&] { return !(p - operator_precedence(top_operator()) > 1); })) return false;
  return push_operator(op);
}

double Evaluator::evaluate(std::string_view text) {
  reset();
  normalised_text_ = normalise_expression(text);
  const int n = byte_length(normalised_text_);
  while (scan_position_ <= n) {
    const char c = normalised_text_[scan_position_ - 1];
    if (is_number_byte(c)) {
      int end = scan_position_;
      while (end <= n && is_number_byte(normalised_text_[end - 1])) ++end;
      const double value = text_to_number(mid_bytes(normalised_text_, scan_position_, end - scan_position_));
      if (!push_operand(value)) return evaluator_error_value;
      scan_position_ = end;
      continue;
    }
    if (!scan_operator(c)) return evaluator_error_value;
    ++scan_position_;
  }
  while (operator_count_ > 0) {
    reduce_top();
    if (error_flag_) return evaluator_error_value;
  }
  return operand_stack_[0];  // whatever else is left; 0 when no number was pushed
}

}  // namespace

void allocate_evaluator_stacks() { evaluator().allocate_stacks(); }

void free_evaluator_stacks() { evaluator().free_stacks(); }

std::span<const Text> evaluator_operator_stack() { return evaluator().operator_stack(); }
std::span<const double> evaluator_operand_stack() { return evaluator().operand_stack(); }

Text normalise_expression(std::string_view text) {
  // The order of steps matters. Each "(" first becomes "(0+", so a sign right after it has a left
  // operand, and "+-" then folds to "-". Only after that does "(" gain a "*" for implied products,
  // which the later rules drop again after an operator. For example, "(2+3)*4" becomes
  // "(0+2+3)*4", then "*(0+2+3)*4", then "1*(0+2+3)*4".
  Text t = replace_all(text, " ", "");
  t = replace_all(t, "(", "(0+");
  t = replace_all(t, "+-", "-");
  // A leading minus gets a zero in front, so "-3" becomes "0-3".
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
  // Any other byte ranks 9, so it is pushed above everything and sets the error only when it is
  // reduced.
  return 9;
}

double evaluate_expression(std::string_view text) { return evaluator().evaluate(text); }

Text expression_result_text(std::string_view text) {
  // Rounding to four places comes first. A rounded NaN, or a value equal to evaluator_error_value,
  // is shown as evaluator_error_text instead of a number.
  const double value = round_half_away(evaluate_expression(text), 4);
  if (std::isnan(value) || value == evaluator_error_value) return Text(evaluator_error_text);
  return number_to_text(value);
}

}  // namespace kv

/*
 * Checks the evaluator behind the result box. normalise_expression rewrites the text,
 * evaluate_expression returns a double or evaluator_error_value, and expression_result_text rounds
 * to at most four decimals or shows ERROR. Evaluation uses two stacks of 1,000 operator and
 * operand entries that persist between calls; expressions that need more entries give the error
 * value. The stacks are allocated at start, or on demand if missing, and freed at exit.
 */
#include "calculator/evaluator.h"

#include <gtest/gtest.h>
#include <cmath>

namespace kv {
namespace {

struct DisplayCase {
  const char* before;
  const char* after;
};

// The result box before and after "=".
const DisplayCase display_cases[] = {
    {"", "0"},
    {"2+3*4", "14"},
    {"2*3+4", "10"},
    {"8/2/2", "2"},
    {"2-3+4", "3"},
    {"10/3", "3.3333"},
    {"2/3*4", "2.6667"},
    {"7/2*2", "7"},
    {"47.916+3.5", "51.416"},
    {"0.00005", "0.0001"},
    {"0.00001*1", "0"},
    {"*3", "3"},
    {"/3", "ERROR"},
    {"-5", "-5"},
    {"2+-3", "-1"},
    {"2*-3", "ERROR"},
    {"5--3", "ERROR"},
    {"3+", "ERROR"},
    {"+3", "ERROR"},
    {"1.2.3", "1.2"},
    {".", "0"},
    {"1/0", "ERROR"},
    {"-1/0", "-1.#INF"},
    {"0/0", "ERROR"},
    {"123456789*1000000", "1.23456789e+014"},
    {"1.23456789e+014", "ERROR"},
    {"ERROR", "ERROR"},
    {"2 + 3", "5"},
    {"2+中", "ERROR"},  // neither byte of a Chinese character is a digit or an operator
};

// 10 / 3 shows 3.3333, 0.00005 rounds up to 0.0001, and 0.00001 shows 0, with trailing zeros
// dropped. Large values switch to a three-digit exponent. -1/0 shows -1.#INF, while 1/0 shows
// ERROR.
TEST(ExpressionEvaluator, DisplayShowsTheRoundedValueOrError) {
  for (const auto& c : display_cases) {
    EXPECT_EQ(expression_result_text(c.before), c.after) << "before: " << c.before;
  }
}

struct ValueCase {
  const char* expression;
  double value;
};

// Expressions that only callers other than the keypad can build.
const ValueCase value_cases[] = {
    {"(2+3)*4", 20}, {"2(3)", 6},    {"(2)(3)", 6}, {"((2))", 2},
    {"-(3)", -3},    {"2+(-3)", -1}, {"2^3^2", 64},               // "^" is applied left to right too
    {"2*3^2", 18},   {"-2^2", -4},   {"(2+3))", 5}, {"2+3)", 5},  // an unmatched ")" at the end is harmless
    {"2+3)4", 5},                                                 // and so is one followed only by a number
    {"(2)3", 1},  // 2 * 3 lands in entry 2; entry 1 still holds the implicit 1
};

TEST(ExpressionEvaluator, CallersExpressionsGiveTheirValues) {
  // "^" applies left to right, so 2^3^2 is (2^3)^2 = 64. A leading minus becomes "0-", so -2^2 is
  // 0 - 4.
  for (const auto& c : value_cases) { EXPECT_EQ(evaluate_expression(c.expression), c.value) << c.expression; }
  EXPECT_EQ(expression_result_text("2^0.5"), "1.4142");
}

TEST(ExpressionEvaluator, MalformedExpressionsGiveTheErrorValue) {
  for (const char* expression : {"(2+3", "2+3)*2", "5)", ")5", ")", "(", "+", "2^", "a", "2e3", "1+2a"}) {
    EXPECT_EQ(evaluate_expression(expression), evaluator_error_value) << expression;
    EXPECT_EQ(expression_result_text(expression), "ERROR") << expression;
  }
}

TEST(ExpressionEvaluator, NonFiniteResultsAreNotTrapped) {
  // -1/0 equals the negated error value, so the error value is positive infinity. 1/0 and 10^400
  // reach it and show ERROR, negative infinity shows -1.#INF, and the NaN from 0/0 is returned as
  // it is.
  EXPECT_EQ(evaluate_expression("-1/0"), -evaluator_error_value);
  EXPECT_TRUE(std::isnan(evaluate_expression("0/0")));
  EXPECT_EQ(expression_result_text("10^400"), "ERROR");  // overflow to positive infinity
  EXPECT_EQ(expression_result_text("-10^400"), "-1.#INF");
}

struct NormaliseCase {
  const char* text;
  const char* normalised;
};

const NormaliseCase normalise_cases[] = {
    {"(2+3)*4", "1*(0+2+3)*4"},
    {"2(3)", "2*(0+3)"},
    {"-(3)", "0-(0+3)"},
    {"2+(-3)", "2+(0-3)"},
    {"*3", "1*3"},
    {"2*-3", "2*-3"},
    {"2/-3", "2/-3"},
    {"2^-3", "2^-3"},
    {"5--3", "5--3"},
    {" 1 + - 2 ", "1-2"},
    {"-5", "0-5"},
    {"((2))", "1*(0+(0+2))"},
    {"", ""},
};

// Spaces go first, and then "+-" becomes "-". A leading "-" gains "0", a leading "*" or "(" gains
// "1*", a "(" after a number gains "*", and every "(" gains "0+" inside it. Other doubled
// operators such as "*-" and "--" are left as they are.
TEST(ExpressionEvaluator, NormalisationRewritesInItsFixedOrder) {
  for (const auto& c : normalise_cases) { EXPECT_EQ(normalise_expression(c.text), c.normalised) << c.text; }
}

TEST(ExpressionEvaluator, OperatorPrecedences) {
  const std::pair<const char*, int> table[] = {{"+", 1},  {"-", 2}, {"*", 4}, {"/", 5}, {"^", 7},
                                               {"(", -1}, {")", 0}, {"x", 9}, {"E", 9}, {"", 9}};
  // Only the listed symbols have their own precedence; anything else, including the empty string,
  // gets 9.
  for (const auto& [op, precedence] : table) EXPECT_EQ(operator_precedence(op), precedence) << op;
}

std::string nested(int depth, std::string_view inner) {
  return std::string(depth, '(') + std::string(inner) + std::string(depth, ')');
}

// Each "(" takes two operator entries ("(" and the "+" of its "0+") beside the implicit "1*".
TEST(ExpressionEvaluator, FourHundredNinetyNineNestedParenthesesFit) {
  // 499 levels use 1 + 2 * 499 = 999 operator entries, one fewer than the stack holds.
  EXPECT_EQ(expression_result_text(nested(499, "7")), "7");
}

TEST(ExpressionEvaluator, FiveHundredNestedParenthesesOverflowTheStackIntoError) {
  // 500 levels need 1,001 entries, and the overflow gives the error value, at 2,000 levels too.
  EXPECT_EQ(evaluate_expression(nested(500, "7")), evaluator_error_value);
  EXPECT_EQ(expression_result_text(nested(500, "7")), "ERROR");
  EXPECT_EQ(expression_result_text(nested(2000, "7")), "ERROR");
}

TEST(ExpressionEvaluator, TheThousandthOperatorEntryFitsAndTheNextDoesNot) {
  // 999 entries at the innermost "+"; "*" then takes entry 1,000 and "^" would take 1,001.
  EXPECT_EQ(expression_result_text(nested(499, "2+3*4")), "14");
  EXPECT_EQ(expression_result_text(nested(499, "2+3*4^2")), "ERROR");
  // One level fewer frees two entries, so "^" fits and 2 + 3 * 4^2 = 50.
  EXPECT_EQ(expression_result_text(nested(498, "2+3*4^2")), "50");
}

TEST(ExpressionEvaluator, StacksAreAllocatedAtStartAndFreedAtExit) {
  allocate_evaluator_stacks();
  // Both stacks hold exactly 1,000 entries, filled with empty strings and zeros.
  ASSERT_EQ(evaluator_operator_stack().size(), 1000u);
  ASSERT_EQ(evaluator_operand_stack().size(), 1000u);
  EXPECT_EQ(evaluator_operator_stack()[999], "");
  EXPECT_EQ(evaluator_operand_stack()[999], 0.0);

  free_evaluator_stacks();
  EXPECT_TRUE(evaluator_operator_stack().empty());
  EXPECT_TRUE(evaluator_operand_stack().empty());
}

TEST(ExpressionEvaluator, EvaluatingWithoutAllocatedStacksAllocatesThem) {
  free_evaluator_stacks();
  EXPECT_EQ(expression_result_text("2+3*4"), "14");
  EXPECT_EQ(evaluator_operand_stack().size(), 1000u);
  EXPECT_EQ(evaluator_operator_stack().size(), 1000u);
  free_evaluator_stacks();
  // Allocation on demand gives the same 1,000-entry limit, so 500 levels still overflow.
  EXPECT_EQ(expression_result_text(nested(500, "7")), "ERROR");
}

TEST(ExpressionEvaluator, EachEvaluationStartsFromAFreshState) {
  allocate_evaluator_stacks();
  EXPECT_EQ(evaluate_expression("(2)3"), 1);
  EXPECT_EQ(evaluator_operand_stack()[1], 6);  // the last state stays behind
  // An empty expression evaluates to 0 and clears the entry left behind by the previous call.
  EXPECT_EQ(evaluate_expression(""), 0);
  EXPECT_EQ(evaluator_operand_stack()[1], 0);
  EXPECT_EQ(evaluate_expression("2+3)"), 5);  // leaves the operator count at -1
  // Neither the -1 operator count left by "2+3)" nor an overflowing call affects the evaluations
  // that follow.
  EXPECT_EQ(evaluate_expression("1+1"), 2);
  EXPECT_EQ(evaluate_expression(nested(500, "7")), evaluator_error_value);
  EXPECT_EQ(evaluate_expression("4"), 4);
}

}  // namespace
}  // namespace kv

// The quick calculator's arithmetic: fixed rewriting rules, then one left-to-right
// operator-precedence scan over two program-wide stacks of 1,000 entries each.
#pragma once

#include <limits>
#include <span>
#include <string_view>

#include "platform/text.h"

namespace kv {

inline constexpr int evaluator_stack_entries = 1000;

// evaluate_expression gives this for every failure, a push beyond the stacks' 1,000 entries included.
inline constexpr double evaluator_error_value = std::numeric_limits<double>::infinity();
inline constexpr std::string_view evaluator_error_text = "ERROR";

// Start-up: both stacks with 1,000 empty entries ("" and 0).
void allocate_evaluator_stacks();
// Exit clean-up: frees both stacks and the last normalised text. Evaluating afterwards is still
// safe: every evaluation sets the stacks up anew, allocating them when they are not there.
void free_evaluator_stacks();

// The stacks as the last evaluation left them, entry 1 first; empty while not allocated.
std::span<const Text> evaluator_operator_stack();
std::span<const double> evaluator_operand_stack();

// "(2+3)*4" becomes "1*(0+2+3)*4", "-(3)" becomes "0-(0+3)", "2+(-3)" becomes "2+(0-3)".
Text normalise_expression(std::string_view text);

// "+" 1, "-" 2, "*" 4, "/" 5, "^" 7, "(" -1, ")" 0, any other text 9 (reducing it is an error).
int operator_precedence(std::string_view op);

// The value, or evaluator_error_value. Only 0/0 and overflows give other non-finite values.
double evaluate_expression(std::string_view text);

// What the key "=" writes: the value rounded to 4 decimals, or "ERROR" when that is
// positive infinity or not a number; negative infinity shows as -1.#INF.
Text expression_result_text(std::string_view text);

}  // namespace kv

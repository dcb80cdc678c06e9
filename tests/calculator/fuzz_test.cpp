// Random texts for a couple of seconds: nothing may crash (this also runs under
// -fsanitize=address,undefined), and well-formed expressions must agree with a reference.
#include <time.h>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "calculator/evaluator.h"
#include "calculator/formulas.h"

namespace kv {
namespace {

// KV_FUZZ_SECONDS and KV_FUZZ_SEED lengthen a run or repeat one.
double fuzz_seconds() {
  // If KV_FUZZ_SECONDS is unset, the run lasts 2 seconds. A value that is not a number gives 0, so
  // the loop never runs and the final rounds check fails.
  const char* seconds = std::getenv("KV_FUZZ_SECONDS");
  return seconds ? std::strtod(seconds, nullptr) : 2.0;
}

// <chrono> does not compile with the GBK execution character set (its "µs").
double monotonic_seconds() {
  // A monotonic clock, so changes to the wall clock neither cut the run short nor stretch it.
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The blank is in the expression alphabet so that check_evaluator can confirm normalising removes
// it.
constexpr std::string_view expression_alphabet = "0123456789.+-*/^() ";
constexpr std::string_view spec_alphabet = "0123456789.X";

class Fuzzer {
 public:
  explicit Fuzzer(unsigned seed) : random_(seed) {}

  // Uniform over 0 to n-1, so n must be at least 1.
  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

  // Mostly the alphabet, now and then any byte (letters, GBK halves, NUL).
  std::string text_from(std::string_view alphabet, int max_length) {
    std::string text;
    // Lengths run from 0 to max_length inclusive, so the empty text is among the inputs.
    const int length = below(max_length + 1);
    for (int i = 0; i < length; ++i) {
      text += below(20) == 0 ? static_cast<char>(below(256)) : alphabet[below(static_cast<int>(alphabet.size()))];
    }
    return text;
  }

  std::string number() {
    // Half the time a single digit, otherwise 0 to 99999. One in three then gets a point at any
    // position, so 42 can become .42, 4.2 or 42.
    std::string digits = std::to_string(below(below(2) ? 10 : 100000));
    if (below(3) == 0) digits.insert(static_cast<std::size_t>(below(static_cast<int>(digits.size()) + 1)), ".");
    return digits;
  }

  // Unsigned numbers, binary operators and parentheses only: no rewriting rule changes their meaning.
  std::string well_formed(int depth) {
    // One operand followed by 0 to 3 more, each joined by one of + - * / ^.
    std::string text = operand(depth);
    for (int terms = below(4); terms > 0; --terms) {
      text += "+-*/^"[below(5)];
      text += operand(depth);
    }
    return text;
  }

  std::string nested_at_the_limit() {
    // Wraps a well-formed text in 490 to 509 pairs of parentheses, on top of the up to six levels
    // that well_formed nests itself.
    const int depth = 490 + below(20);
    return std::string(depth, '(') + well_formed(0) + std::string(depth, ')');
  }

 private:
  std::string operand(int depth) {
    // Nesting happens with a one-in-four chance and only below depth 6, which bounds the
    // recursion.
    if (depth < 6 && below(4) == 0) return "(" + well_formed(depth + 1) + ")";
    return number();
  }

  // The only source of randomness, so one seed replays the same texts.
  std::mt19937 random_;
};

// Ordinary precedence climbing: "+" "-" below "*" "/" below "^", all left to right,
// and "(e)" read as 0 + e as the evaluator's rewriting makes it.
class Reference {
 public:
  // Holds a view, so the text must outlive the Reference. The temporary used in the test does.
  explicit Reference(std::string_view text) : text_(text) {}
  double value() { return sum(); }

 private:
  double sum() {
    // Left to right: 2-3+4 is (2-3)+4 = 3.
    double x = product();
    while (peek('+') || peek('-')) x = text_[position_++] == '+' ? x + product() : x - product();
    return x;
  }
  double product() {
    double x = power();
    while (peek('*') || peek('/')) x = text_[position_++] == '*' ? x * power() : x / power();
    return x;
  }
  double power() {
    double x = primary();
    // ^ also binds left to right, so 2^3^2 is (2^3)^2 = 64, not 2^9.
    while (peek('^')) {
      ++position_;
      x = std::pow(x, primary());
    }
    return x;
  }
  double primary() {
    if (peek('(')) {
      ++position_;
      // Adding 0 turns a -0 inside parentheses into +0. For example, ((0-5)*0) gives +0.
      const double inner = 0 + sum();
      // Skips the closing parenthesis without looking at it. Well-formed input always has one
      // there.
      ++position_;
      return inner;
    }
    const std::size_t start = position_;
    while (position_ < text_.size() &&
           (std::isdigit(static_cast<unsigned char>(text_[position_])) || text_[position_] == '.')) {
      ++position_;
    }
    return text_to_number(text_.substr(start, position_ - start));
  }
  bool peek(char c) const { return position_ < text_.size() && text_[position_] == c; }

  std::string_view text_;
  std::size_t position_ = 0;
};

// NaN never equals itself, so two NaN results count as agreeing. == also treats +0 and -0 as the
// same.
bool same_value(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// A byte from 0x81 up starts a GBK character, which takes the next byte (a blank, an "X") as its own.
bool is_ascii(std::string_view text) {
  // The unsigned cast makes bytes 0x80 and up compare as large values, not as negative chars.
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

unsigned fuzz_seed() {
  // Parsed as base 10. Text that is not a number gives seed 0.
  if (const char* seed = std::getenv("KV_FUZZ_SEED")) return static_cast<unsigned>(std::strtoul(seed, nullptr, 10));
  return std::random_device{}();
}

void check_evaluator(const std::string& text) {
  const Text shown = expression_result_text(text);
  // Every input, however malformed, must produce some text.
  ASSERT_FALSE(shown.empty());
  // A second call must give the same text, so nothing left from the first call may change the
  // second.
  ASSERT_EQ(expression_result_text(text), shown) << "a second evaluation differs";
  // Both stacks the evaluator exposes must still report 1000 entries after any input.
  ASSERT_EQ(evaluator_operator_stack().size(), 1000u);
  ASSERT_EQ(evaluator_operand_stack().size(), 1000u);
  // Only ASCII texts are checked, because a GBK lead byte takes the following blank as its second
  // half.
  if (is_ascii(text)) { ASSERT_EQ(normalise_expression(text).find(' '), std::string::npos); }
}

void check_formulas(std::string_view code, const std::string& spec) {
  const Text padded = pad_spec_text(spec);
  if (is_ascii(spec)) { ASSERT_GE(split_by(padded, "X").size(), 7u); }
  const auto texts = section_result_texts(code, padded);
  // A result must exist exactly when the code is one of the eight.
  ASSERT_EQ(texts.has_value(), is_section_code(code));
  if (texts) {
    ASSERT_FALSE(texts->weight.empty());
    ASSERT_FALSE(texts->area.empty());
  }
}

TEST(CalculatorFuzz, RandomTextsNeverCrashAndWellFormedOnesAgreeWithAReference) {
  const unsigned seed = fuzz_seed();
  std::cout << "KV_FUZZ_SEED=" << seed << "\n";
  Fuzzer fuzz(seed);
  // Eight codes with formulas and four without; below(12) picks any of them.
  const char* codes[] = {"H", "I", "B", "X", "O", "D", "L", "W", "", "h", "HB", "Z"};
  long long rounds = 0;
  const double stop = monotonic_seconds() + fuzz_seconds();
  while (monotonic_seconds() < stop) {
    ++rounds;
    std::string text;
    switch (fuzz.below(5)) {
      case 0: text = fuzz.text_from(expression_alphabet, 40); break;
      case 1: text = fuzz.text_from(spec_alphabet, 40); break;
      case 2: text = fuzz.text_from(expression_alphabet, 3000); break;
      case 3: text = fuzz.well_formed(0); break;
      case 4: text = fuzz.nested_at_the_limit(); break;
    }
    SCOPED_TRACE("KV_FUZZ_SEED=" + std::to_string(seed) + " text: " + text);
    check_evaluator(text);
    // The same text also serves as a spec, whichever alphabet produced it.
    check_formulas(codes[fuzz.below(12)], text);
    // An ASSERT inside a helper returns only from that helper, so this check stops the loop at the
    // first failure.
    if (HasFatalFailure()) return;

    // One round in four also compares a fresh well-formed expression with the Reference.
    if (fuzz.below(4) == 0) {
      const std::string expression = fuzz.well_formed(0);
      SCOPED_TRACE("well formed: " + expression);
      ASSERT_TRUE(same_value(evaluate_expression(expression), Reference(expression).value()));
    }
  }
  std::cout << rounds << " texts\n";
  EXPECT_GT(rounds, 0);
}

}  // namespace
}  // namespace kv

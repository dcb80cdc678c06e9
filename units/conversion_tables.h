// The conversion tables of the fifteen quantities, as data: for every from-unit and to-unit the
// steps of its formula. Transcribed by a generator into conversion_tables.cpp.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "units/conversion.h"

namespace kv::conversion_detail {

// divide_into makes the running value the constant divided by it ("100 ÷ X").
enum class StepOp : std::uint8_t { multiply, divide, add, subtract, divide_into };

struct ConversionStep {
  StepOp op;
  double constant;
};

// A cell's formula: its steps applied to X in order, each result a double. No step: X itself.
struct ConversionCell {
  std::uint8_t step_count = 0;
  ConversionStep steps[3] = {};
};

struct ConversionTable {
  std::span<const std::string_view> labels;  // grid label of each unit, appended to the number
  std::span<const ConversionCell> cells;     // cells[from * unit count + to]
};

// In the angle table, column 度分秒 gives the angle in degrees and row 度分秒 is not used.
extern const ConversionTable conversion_tables[conversion_quantity_count];

}  // namespace kv::conversion_detail

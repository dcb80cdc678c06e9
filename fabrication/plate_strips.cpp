/*
 * Turns the texts of the CNC page into result texts for three computations: the bought plates the
 * webs and flanges need, what those plates weigh, and what the members weigh. Each public
 * computation hands a lambda to with_member, which first applies the shared kind and empty-input
 * rules and then parses the spec, padded with extra items, into a Member. The pieces-per-plate
 * functions give how many strips one bought plate yields. Counts are N divided by that, weights go
 * through strip_weight_kg or steel_kg, and cnc_value_text rounds every figure to two decimals. The
 * page's kind cycling and backspace live here too.
 */
#include "fabrication/plate_strips.h"

#include <algorithm>

namespace kv {

namespace {

// Appended to a typed spec so that cnc_spec_items yields more items than read_member indexes; a
// dimension not typed reads as 1.
constexpr std::string_view padding = "*1*1*1*1*1*1*1*1";
constexpr std::string_view empty_spec = "1*1*1*1*1*1*1*1*1";

// Steel at 7.85 g/cm³.
double steel_kg(double volume_mm3) { return volume_mm3 * 7.85 / 1000000; }

enum class Kind { welded_h, tapered_h, box, other };

// Exact text comparisons only; any other text, including an empty one, is Kind::other.
Kind kind_of(std::string_view kind) {
  if (compare_texts(kind, "H") == 0) return Kind::welded_h;
  if (compare_texts(kind, "HB") == 0) return Kind::tapered_h;
  if (compare_texts(kind, "[]") == 0) return Kind::box;
  return Kind::other;
}

// The page read as numbers. For "H", h2 is h1: the web depth does not change.
struct Member {
  double n, b1, b2, l1, l2, l3;
  double h1, h2, b, s, t;
};

// An H spec reads h*b*s*t, the others h1*h2*b*s*t. Here s multiplies web areas and t flange areas,
// and the web's depth between the flanges is h − 2t. For H "400*200*8*12": h1 = h2 = 400, b = 200,
// s = 8, t = 12.
Member read_member(const PlateStripInputs& in, Kind kind) {
  const std::vector<double> items = cnc_spec_items(pad_cnc_spec(in.spec));
  Member m{};
  m.n = text_to_number(in.count);
  m.b1 = text_to_number(in.web_plate_width);
  m.b2 = text_to_number(in.flange_plate_width);
  m.l1 = text_to_number(in.web_length);
  m.l2 = text_to_number(in.upper_flange_length);
  m.l3 = text_to_number(in.lower_flange_length);
  if (kind == Kind::welded_h) {
    m.h1 = m.h2 = items[0];
    m.b = items[1];
    m.s = items[2];
    m.t = items[3];
  } else {
    m.h1 = items[0];
    m.h2 = items[1];
    m.b = items[2];
    m.s = items[3];
    m.t = items[4];
  }
  return m;
}

// Runs one computation, after the kind and missing-input rules all three share.
template <class Compute>
std::optional<Text> with_member(const PlateStripInputs& in, Compute compute) {
  const Kind kind = kind_of(in.kind);
  if (kind == Kind::other) return std::nullopt;
  if (kind == Kind::box || in.spec.empty() || in.count.empty() || in.web_plate_width.empty() ||
      in.flange_plate_width.empty())
    return Text(missing_input_marker);
  return compute(read_member(in, kind), kind == Kind::tapered_h);
}

// Equal flange lengths, or no lower length given, let both flanges be counted as one pool of 2N
// strips.
bool flanges_alike(const Member& m) { return decimal_equal(m.l2, m.l3) || decimal_equal(m.l3, 0); }

// An empty lower flange length means a lower flange as long as the upper one,
// in the plates bought as in the member, since the plate count counts it.
double lower_flange_length(const Member& m) { return decimal_equal(m.l3, 0) ? m.l2 : m.l3; }

double web_pieces(const Member& m, bool tapered) {
  return tapered ? tapered_web_pieces_per_plate(m.b1, m.h1, m.h2, m.t) : web_pieces_per_plate(m.b1, m.h1, m.t);
}

Text both_flanges_line(const Text& web, const Text& flanges, std::string_view unit) {
  return concat_texts({"腹板:", web, unit, "  翼板:", flanges, unit});
}

Text each_flange_line(const Text& web, const Text& upper, const Text& lower, std::string_view unit) {
  return concat_texts({"腹板:", web, unit, "  上翼板:", upper, unit, "  下翼板:", lower, unit});
}

}  // namespace

// An empty spec gets empty_spec instead of a lone padding, which would begin with an empty item.
Text pad_cnc_spec(std::string_view spec) { return spec.empty() ? Text(empty_spec) : concat_texts({spec, padding}); }

// The parts are not counted; read_member relies on the padding to supply enough items.
std::vector<double> cnc_spec_items(std::string_view padded) {
  std::vector<double> items;
  for (const Text& part : split_by(padded, "*")) items.push_back(text_to_number(part));
  return items;
}

// Two decimals, halves away from zero: 1.125 becomes 1.13.
Text cnc_value_text(double x) { return number_to_text(round_half_away(x, 2)); }

// A strip no wider than zero cannot be cut: no pieces, so the counts read 1.#INF.
int web_pieces_per_plate(double web_plate_width, double h, double t) {
  const double strip = h - t * 2;
  // With B1 1500, h 400 and t 12, the strip is 376. Then 1500 / 376 ≈ 3.99, so 3 webs per plate.
  if (!decimal_greater(strip, 0)) return 0;
  return floor_with_snap(web_plate_width / strip);
}

int flange_pieces_per_plate(double flange_plate_width, double b) {
  // With B2 1500 and b 200, 1500 / 200 = 7.5, so 7 flanges per plate. A b of zero or less gives 0.
  if (!decimal_greater(b, 0)) return 0;
  return floor_with_snap(flange_plate_width / b);
}

// Bands of width S hold two webs nested head to tail; the width left over
// yields one more web when it is at least the deeper end, whichever end that is.
int tapered_web_pieces_per_plate(double web_plate_width, double h1, double h2, double t) {
  // With h1 600, h2 400 and t 12, the band is 576 + 376 = 952. B1 1500 holds one band with 548
  // left, which is under 600, so 2 webs. B1 2000 holds two bands with 96 left, so 4. B1 900 gives
  // q < 1, so 1 web. B1 952 gives exactly 2.
  const double band = (h1 - t * 2) + (h2 - t * 2);
  if (!decimal_greater(band, 0)) return 0;
  const double q = web_plate_width / band;
  const int full_bands = floor_with_snap(q);
  const double left_over = band * (q - full_bands);
  if (decimal_less(q, 1)) return 1;
  if (decimal_equal(q, 1)) return 2;
  return decimal_less(left_over, std::max(h1, h2)) ? full_bands * 2 : full_bands * 2 + 1;
}

// The plate count may be fractional (N / pieces per plate), so the weight is that of the plate
// share the members need, not of whole plates.
double strip_weight_kg(double plates, double width, double thickness, double length) {
  return steel_kg(((plates * width) * thickness) * length);
}

// For N 10, "400*200*8*12" and B1 = B2 = 1500, the webs are 10 / 3 → 3.33 and the flanges 20 / 7 →
// 2.86, giving "腹板:3.33件  翼板:2.86件". Tapered or unlike flanges show N / f for each flange.
std::optional<Text> plate_count_text(const PlateStripInputs& inputs) {
  return with_member(inputs, [](const Member& m, bool tapered) {
    const Text webs = cnc_value_text(m.n / web_pieces(m, tapered));
    const int f = flange_pieces_per_plate(m.b2, m.b);
    if (!tapered && flanges_alike(m)) return both_flanges_line(webs, cnc_value_text((m.n * 2) / f), "件");
    const Text each = cnc_value_text(m.n / f);
    return each_flange_line(webs, each, each, "件");
  });
}

std::optional<Text> stock_weight_text(const PlateStripInputs& inputs) {
  return with_member(inputs, [](const Member& m, bool tapered) {
    // Web plates weigh with width B1 and thickness s over L1. Flange plates weigh with B2 and t
    // over L2, and the lower flange over L3 when given.
    const Text web = cnc_value_text(strip_weight_kg(m.n / web_pieces(m, tapered), m.b1, m.s, m.l1));
    const int f = flange_pieces_per_plate(m.b2, m.b);
    if (!tapered && flanges_alike(m))
      return both_flanges_line(web, cnc_value_text(strip_weight_kg((m.n * 2) / f, m.b2, m.t, m.l2)), "kg");
    return each_flange_line(web, cnc_value_text(strip_weight_kg(m.n / f, m.b2, m.t, m.l2)),
                            cnc_value_text(strip_weight_kg(m.n / f, m.b2, m.t, lower_flange_length(m))), "kg");
  });
}

std::optional<Text> member_weight_text(const PlateStripInputs& inputs) {
  return with_member(inputs, [](const Member& m, bool tapered) {
    const double l3 = lower_flange_length(m);
    double w;
    if (tapered) {
      if (decimal_equal(m.l1, 0)) return Text(missing_input_marker);
      // The tapered web is a trapezoid: L1 times the mean of the two inner depths (h1 − 2t and h2
      // − 2t) times s.
      w = steel_kg(((((m.l1 * (((m.h1 - m.t * 2) + m.h2) - m.t * 2)) / 2) * m.s) + ((m.l2 * m.b) * m.t)) +
                   ((l3 * m.b) * m.t)) *
          m.n;
    } else if (decimal_equal(m.l2, l3)) {
      // For H "400*200*8*12", L1 = L2 = 6000 and N 1: web 6000 × 376 × 8 = 18,048,000 mm³, flanges
      // 6000 × 200 × 12 × 2 = 28,800,000 mm³, for 367.76 kg.
      w = steel_kg(((m.l1 * (m.h1 - m.t * 2)) * m.s) + (((m.l2 * m.b) * m.t) * 2)) * m.n;
    } else {
      w = steel_kg((((m.l1 * (m.h1 - m.t * 2)) * m.s) + ((m.l2 * m.b) * m.t)) + ((l3 * m.b) * m.t)) * m.n;
    }
    return concat_texts({cnc_value_text(w), "kg"});
  });
}

Text next_member_kind(std::string_view kind) {
  switch (kind_of(kind)) {
    case Kind::welded_h: return "HB";
    case Kind::tapered_h: return "[]";
    case Kind::box: return "H";
    case Kind::other: break;
  }
  return Text(kind);
}

Text drop_last_character(std::string_view text) {
  // The scan runs forward from the start because trail bytes overlap the ASCII range, so the final
  // byte alone cannot tell whether it ends a pair. `last` stops at the start of the final
  // character; empty text gives empty text.
  const auto is_lead = [](unsigned char c) { return c >= 0x81 && c <= 0xFE; };
  const auto is_trail = [](unsigned char c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; };
  std::size_t last = 0;
  for (std::size_t i = 0; i < text.size();) {
    last = i;
    const bool pair = i + 1 < text.size() && is_lead(text[i]) && is_trail(text[i + 1]);
    i += pair ? 2 : 1;
  }
  return Text(text.substr(0, last));
}

}  // namespace kv

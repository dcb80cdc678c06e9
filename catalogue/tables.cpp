/*
 * Answers catalogue lookups from the tables included from tables_data.inc. models_of picks a
 * family's models, and find_model turns a 1-based list index into a model. The public functions
 * copy names, sizes or a row out as Text. Family, model and size indices are range-checked, so an
 * out-of-range one gives nothing rather than a read past a table.
 */
#include "catalogue/tables.h"

#include <iterator>
#include <span>
#include <utility>

namespace kv {

const std::string_view model_placeholder = "请选择型号";
const std::string_view size_placeholder = "请选择规格";

namespace {

// Rows of models without values (方管, 管材, 钢网) leave unit_weight and surface empty.
struct SizeEntry {
  std::string_view size;
  std::string_view unit_weight;
  std::string_view surface;
};

using RailDetailTexts = std::array<std::string_view, 9>;

struct ModelEntry {
  std::string_view name;
  std::span<const SizeEntry> sizes;  // empty: the model has no size list
  // False for models whose sizes are only list texts; catalogue_row then gives nothing, even for a
  // listed size.
  bool has_rows;
  bool resets_length;
  // Read at size_index - 1 after the index is checked against sizes alone, so a rail model needs
  // one entry per size.
  std::span<const RailDetailTexts> rail_details;  // parallel to sizes, rails only
};

#include "catalogue/tables_data.inc"

// Bounds-checked: every index the page can produce (-1, 0, one past the end) gives nothing.
std::span<const ModelEntry> models_of(SectionFamily family) {
  const int f = static_cast<int>(family);
  if (f < 0 || f >= static_cast<int>(std::size(family_tables))) return {};
  return family_tables[f];
}

const ModelEntry* find_model(SectionFamily family, int model_index) {
  const std::span<const ModelEntry> models = models_of(family);
  // Index 0 is the placeholder item. With 3 models, index 3 gives models[2] and index 4 gives
  // nullptr.
  if (model_index < 1 || model_index > static_cast<int>(models.size())) return nullptr;
  return &models[model_index - 1];
}

}  // namespace

int model_count(SectionFamily family) { return static_cast<int>(models_of(family).size()); }

std::vector<Text> family_models(SectionFamily family) {
  std::vector<Text> names;
  for (const ModelEntry& model : models_of(family)) names.emplace_back(model.name);
  return names;
}

std::optional<std::vector<Text>> size_texts(SectionFamily family, int model_index) {
  const ModelEntry* model = find_model(family, model_index);
  if (model == nullptr || model->sizes.empty()) return std::nullopt;
  std::vector<Text> texts;
  texts.reserve(model->sizes.size());
  for (const SizeEntry& entry : model->sizes) texts.emplace_back(entry.size);
  return texts;
}

std::optional<CatalogueRow> catalogue_row(SectionFamily family, int model_index, int size_index) {
  const ModelEntry* model = find_model(family, model_index);
  if (model == nullptr || !model->has_rows) return std::nullopt;
  if (size_index < 1 || size_index > static_cast<int>(model->sizes.size())) return std::nullopt;
  const SizeEntry& entry = model->sizes[size_index - 1];
  // rail_details starts empty and is filled only for models that have rail tables.
  CatalogueRow row{Text(entry.unit_weight), Text(entry.surface), model->resets_length, std::nullopt};
  if (!model->rail_details.empty()) {
    const RailDetailTexts& texts = model->rail_details[size_index - 1];
    RailDetailColumn column;
    for (std::size_t i = 0; i < column.size(); ++i) column[i] = Text(texts[i]);
    row.rail_details = std::move(column);
  }
  return row;
}

const std::array<std::string_view, 9>& rail_detail_labels() { return rail_label_texts; }

}  // namespace kv

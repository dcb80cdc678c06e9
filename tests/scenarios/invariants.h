// The model's own consistency, whatever a person did: the runner checks it
// after every step, the random-action driver after every action.
#pragma once

#include <optional>
#include <string>

namespace kv {

// The first broken rule as "<rule> (<where>)" in UTF-8; nothing when all hold.
std::optional<std::string> model_inconsistency();

}  // namespace kv

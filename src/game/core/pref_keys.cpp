/*
 * Formats n as plain decimal, so a negative number keeps its sign.
 */
#include "game/core/pref_keys.h"

#include <fmt/format.h>

namespace rr::game {

std::string numberedKey(std::string_view prefix, int n) { return fmt::format("{}{}", prefix, n); }

}  // namespace rr::game

#pragma once
// The game's funnel logger, `VersionCode`, is a service above every screen that reports to it; a
// screen reports a step by the logger's operation name. Without the logger in the scene nothing is
// reported.
#include <optional>
#include <string_view>

#include "engine/core/runtime.h"

namespace rr::game {

inline void reportVersionCode(Runtime& rt, std::string_view op, const std::optional<Value>& arg = std::nullopt) {
    if (GameObject* logger = rt.find("VersionCode")) rt.call(*logger, op, arg);
}

}  // namespace rr::game

#pragma once
// A control's link to the game: call operation `op` of a component (or of the first component of an
// object that has it), with an optional fixed argument. Scene builders wire these by name.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/value.h"

namespace rr::ui {

struct Binding {
    Ref<Component> component;
    Ref<GameObject> object;  // used when `component` is empty
    std::string op;
    std::optional<Value> arg;
    /// Controls with a value (sliders, scroll bars) pass it as the argument instead of `arg`.
    bool passValue = false;

    static Binding to(Component& c, std::string op, std::optional<Value> arg = std::nullopt) {
        return {Ref<Component>(c), {}, std::move(op), std::move(arg), false};
    }
    static Binding to(GameObject& go, std::string op, std::optional<Value> arg = std::nullopt) {
        return {{}, Ref<GameObject>(go), std::move(op), std::move(arg), false};
    }

    /// Runs the call through the runtime; false (with a logged error) when the target is gone or has
    /// no such operation.
    bool invoke(Runtime& rt, const std::optional<Value>& value = std::nullopt) const;
};

/// Calls each binding in order; a failing one does not stop the rest.
void invokeAll(Runtime& rt, const std::vector<Binding>& bindings, const std::optional<Value>& value = std::nullopt);

}  // namespace rr::ui

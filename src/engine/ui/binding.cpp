#include "engine/ui/binding.h"

#include <fmt/format.h>

#include "engine/core/runtime.h"

namespace rr::ui {

bool Binding::invoke(Runtime& rt, const std::optional<Value>& value) const {
    const std::optional<Value>& a = passValue ? value : arg;
    if (Component* c = component.get()) return rt.call(*c, op, a);
    if (GameObject* go = object.get()) return rt.call(*go, op, a);
    rt.log().error(fmt::format("control binding to '{}' has lost its target", op));
    return false;
}

void invokeAll(Runtime& rt, const std::vector<Binding>& bindings, const std::optional<Value>& value) {
    // A handler may add or remove bindings of the control it was called from; run the list as it was.
    std::vector<Binding> copy = bindings;
    for (const Binding& b : copy) b.invoke(rt, value);
}

}  // namespace rr::ui

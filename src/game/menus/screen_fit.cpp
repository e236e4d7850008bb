/*
 * At start, copies the device's screen size into a canvas scaler's reference resolution. A
 * separate component publishes itself, asks to outlive scene loads and exposes the static `isDone`
 * flag.
 */
#include "game/menus/screen_fit.h"

#include "engine/core/runtime.h"
#include "engine/ui/canvas.h"

namespace rr::game {

RR_DESCRIBE(SetCanvasSize, Component) {
    d.ref("CanvasScalar", &SetCanvasSize::CanvasScalar);
}

void SetCanvasSize::start() {
    const DeviceInfo& dev = runtime().device();
    if (CanvasScalar) CanvasScalar->referenceResolution = {float(dev.screenWidth), float(dev.screenHeight)};
}

RR_DESCRIBE(ScreenResolution, Component) {
    d.get("isDone", [](const ScreenResolution&) { return isDone.get(); });
}

void ScreenResolution::awake() {
    instance.set(this);
    runtime().scenes().dontDestroyOnLoad(gameObject());
}
void ScreenResolution::onDestroy() {
    instance.clearIf(this);
}

}  // namespace rr::game

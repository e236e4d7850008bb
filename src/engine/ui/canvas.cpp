/*
 * Ties a canvas to the screen. A scaler on the same object turns the device's pixel size into one
 * factor, from which the canvas derives its rectangle and its map to pixels. The factor is not
 * cached, so a new screen size or scaler setting counts from the next query.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.h"
#include "engine/ui/ui_system.h"

namespace rr::ui {

RR_DESCRIBE(Canvas, Component) {
    d.field("sortOrder", &Canvas::sortOrder);
    d.field("overlay", &Canvas::overlay);
    d.get("scaleFactor", [](const Canvas& c) { return c.scaleFactor(); });
}

void Canvas::awake() {
    static uint64_t next = 0;
    // Counting starts at 1, and the number is set before addCanvas so that it is already in place
    // when the system receives the canvas.
    order_ = ++next;
    runtime().service<UiSystem>().addCanvas(*this);
}

void Canvas::onDestroy() {
    if (auto* ui = runtime().findService<UiSystem>()) ui->removeCanvas(*this);
}

float Canvas::scaleFactor() const {
    auto* scaler = gameObject().getComponent<CanvasScaler>();
    if (!scaler || !scaler->enabled()) return 1;
    const DeviceInfo& dev = runtime().device();
    return scaler->factorFor(float(dev.screenWidth), float(dev.screenHeight));
}

Rect Canvas::rect() const {
    const DeviceInfo& dev = runtime().device();
    float s = scaleFactor();
    // A 1600x1200 screen at factor 2 gives an 800x600 canvas from (-400, -300) to (400, 300);
    // toScreen() maps that low corner back to pixel (0, 0).
    Vec2 half{float(dev.screenWidth) / s / 2, float(dev.screenHeight) / s / 2};
    return {-half, half};
}

Affine2 Canvas::toScreen() const {
    const DeviceInfo& dev = runtime().device();
    float s = scaleFactor();
    return {s, 0, 0, s, float(dev.screenWidth) / 2, float(dev.screenHeight) / 2};
}

bool Canvas::isRoot() const {
    for (Transform* p = transform().parent(); p; p = p->parent())
        if (p->gameObject().getComponent<Canvas>()) return false;
    return true;
}

RR_DESCRIBE(CanvasScaler, Component) {
    d.field("uiScaleMode", &CanvasScaler::uiScaleMode);
    d.field("scaleFactor", &CanvasScaler::scaleFactor);
    d.field("screenMatchMode", &CanvasScaler::screenMatchMode);
    d.field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
    d.prop("referenceResolution", [](const CanvasScaler& c) { return Vec3{c.referenceResolution.x, c.referenceResolution.y, 0}; },
           [](CanvasScaler& c, const Vec3& v) { c.referenceResolution = {v.x, v.y}; });
}

float CanvasScaler::factorFor(float w, float h) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1;
    // A zero size would give log2 of zero or a division by zero, so it falls back to 1.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || w <= 0 || h <= 0) return 1;
    const float sw = w / referenceResolution.x, sh = h / referenceResolution.y;
    if (screenMatchMode == ScreenMatchMode::Expand) return std::min(sw, sh);
    float lw = std::log2(sw);
    float lh = std::log2(sh);
    // With reference 800x600 on a 1600x600 screen, sw is 2 and sh is 1: a match of 0.5 gives
    // 2^0.5, about 1.41, where Expand gives 1.
    return std::exp2(lerp(lw, lh, matchWidthOrHeight));
}

RR_DESCRIBE(CanvasGroup, Component) {
    d.field("alpha", &CanvasGroup::alpha);
    d.field("interactable", &CanvasGroup::interactable);
    d.field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
}

}  // namespace rr::ui

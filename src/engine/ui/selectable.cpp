/*
 * Turns pointer events into pressed states, values and bound calls. Sliders and scroll bars
 * convert the pointer's place on their track into a value in follow(); apply() stores a value,
 * moves the visuals and tells whether anything changed. setValue then calls the bindings, while
 * setValueWithoutNotify stays silent. Whether a control may be used is worked out at each event
 * from its own flag and the groups above it, so locking a group takes effect at once, even during
 * a drag.
 */
#include "engine/ui/selectable.h"

#include <algorithm>
#include <cmath>

#include "engine/core/runtime.h"
#include "engine/ui/canvas.h"

namespace rr::ui {

// Gives the point as a fraction of the rectangle, not clamped: in a rectangle from -50 to 50,
// local x 25 gives 0.75 and x 100 gives 1.5. A side of zero length gives 0 instead of dividing by
// it.
Vec2 normalizedPoint(const RectTransform& rt, Vec2 screen) {
    Rect r = rt.rect();
    Vec2 p = rt.localToScreen().inverse().apply(screen);
    Vec2 s = r.size();
    return {s.x != 0 ? (p.x - r.min.x) / s.x : 0, s.y != 0 ? (p.y - r.min.y) / s.y : 0};
}

// ---------------------------------------------------------------- Selectable

RR_DESCRIBE(Selectable, Component) {
    d.field("interactable", &Selectable::interactable);
}

bool Selectable::isInteractable() const {
    if (!interactable) return false;
    // Starts at the control's own object and goes to the top; one enabled, locked group anywhere
    // on the way is enough. Disabled groups are ignored.
    for (const Transform* t = &transform(); t; t = t->parent())
        for (auto* g : t->gameObject().getComponents<CanvasGroup>())
            if (g->enabled() && !g->interactable) return false;
    return true;
}

SelectionState Selectable::state() const {
    // Tested before pressed_, so a control locked while held down shows as disabled at once.
    if (!isInteractable()) return SelectionState::Disabled;
    return pressed_ ? SelectionState::Pressed : SelectionState::Normal;
}

Color Selectable::tint() const {
    switch (state()) {
        case SelectionState::Pressed: return pressedColor;
        case SelectionState::Disabled: return disabledColor;
        case SelectionState::Normal: break;
    }
    return normalColor;
}

Graphic* Selectable::graphic() const {
    // An explicit target wins; otherwise the tint belongs to the graphic on the control's own
    // object.
    if (Graphic* g = targetGraphic.get()) return g;
    return gameObject().getComponent<Graphic>();
}

// A press that begins while the control is locked does not count, even if it is unlocked before
// the release.
void Selectable::onPointerDown(const PointerEvent&) { pressed_ = isInteractable(); }
void Selectable::onPointerUp(const PointerEvent&) { pressed_ = false; }

// ---------------------------------------------------------------- Button

RR_DESCRIBE(Button, Selectable) {
    d.op("Press", &Button::press);
}

void Button::press() {
    // "Press" can also be called by name without a pointer, so the checks are made here and not
    // left to the event's sender.
    if (!isActiveAndEnabled() || !isInteractable()) return;
    invokeAll(runtime(), onClick);
}

// ---------------------------------------------------------------- Slider

RR_DESCRIBE(Slider, Selectable) {
    d.field("minValue", &Slider::minValue);
    d.field("maxValue", &Slider::maxValue);
    d.field("wholeNumbers", &Slider::wholeNumbers);
    d.prop("value", [](const Slider& s) { return s.value(); }, [](Slider& s, float v) { s.setValue(v); });
    d.op("SetValue", &Slider::setValue);
}

bool Slider::apply(float v) {
    // std::clamp requires its low bound not to exceed the high one, and minValue may be the larger
    // for a reversed slider.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    if (v != v) v = lo;
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    // Stops repeats: a binding that writes the same value back during onValueChanged ends here
    // instead of calling the bindings again.
    if (v == value_) return false;
    // Stored before the visuals are refreshed, because they are computed from value_.
    value_ = v;
    refreshVisuals();
    return true;
}

void Slider::setValue(float v) {
    if (apply(v)) invokeAll(runtime(), onValueChanged, Value(value_));
}

void Slider::setValueWithoutNotify(float v) { apply(v); }

float Slider::normalizedValue() const {
    // An empty range would divide by zero. A reversed one works as it is: from 10 to 0, the value
    // 7.5 gives -2.5 / -10 = 0.25.
    if (maxValue == minValue) return 0;
    return clamp01((value_ - minValue) / (maxValue - minValue));
}

// Moves the parts through their anchors alone, so they keep their sizeDelta and follow the track
// when it is resized. At t = 0.25 a horizontal fill covers the left quarter, and the handle's
// anchors meet at x 0.25.
void Slider::refreshVisuals() {
    float t = normalizedValue();
    if (RectTransform* f = fillRect.get()) {
        f->anchorMin = {0, 0};
        f->anchorMax = vertical ? Vec2{1, t} : Vec2{t, 1};
    }
    if (RectTransform* h = handleRect.get()) {
        h->anchorMin = vertical ? Vec2{0, t} : Vec2{t, 0};
        h->anchorMax = vertical ? Vec2{1, t} : Vec2{t, 1};
    }
}

void Slider::follow(Vec2 screen) {
    // The handle travels along its parent's rectangle when there is one, else along the slider's.
    const RectTransform* track = handleRect ? handleRect->parentRect() : nullptr;
    if (!track) track = gameObject().getComponent<RectTransform>();
    if (!track) return;
    Vec2 p = normalizedPoint(*track, screen);
    // Clamped because the pointer may leave the track during a drag.
    setNormalizedValue(clamp01(vertical ? p.y : p.x));
}

void Slider::onPointerDown(const PointerEvent& e) {
    // The base call records the press; the value then jumps to the pointer without waiting for a
    // drag.
    Selectable::onPointerDown(e);
    if (isInteractable()) follow(e.position);
}

void Slider::onDrag(const PointerEvent& e) {
    if (isInteractable()) follow(e.position);
}

// ---------------------------------------------------------------- Scrollbar

RR_DESCRIBE(Scrollbar, Selectable) {
    d.field("size", &Scrollbar::size);
    d.prop("value", [](const Scrollbar& s) { return s.value(); }, [](Scrollbar& s, float v) { s.setValue(v); });
    d.op("SetValue", &Scrollbar::setValue);
}

bool Scrollbar::apply(float v) {
    // NaN must not be stored: it is unequal to itself, so the comparison below would report a
    // change on every call.
    v = v != v ? 0.f : clamp01(v);
    if (v == value_) return false;
    value_ = v;
    refreshVisuals();
    return true;
}

void Scrollbar::setValue(float v) {
    if (apply(v)) invokeAll(runtime(), onValueChanged, Value(value_));
}

void Scrollbar::setValueWithoutNotify(float v) { apply(v); }

namespace {
bool reversed(ScrollbarDirection d) {
    return d == ScrollbarDirection::RightToLeft || d == ScrollbarDirection::TopToBottom;
}
bool verticalBar(ScrollbarDirection d) {
    return d == ScrollbarDirection::BottomToTop || d == ScrollbarDirection::TopToBottom;
}
}  // namespace

void Scrollbar::refreshVisuals() {
    RectTransform* h = handleRect.get();
    if (!h) return;
    float s = clamp01(size);
    float v = reversed(direction) ? 1 - value_ : value_;
    // The handle travels over what its own size leaves free. With size 0.2, value 0.5 spans 0.4 to
    // 0.6; value 0 on a reversed bar spans 0.8 to 1.
    float start = v * (1 - s), end = start + s;
    if (verticalBar(direction)) {
        h->anchorMin = {0, start};
        h->anchorMax = {1, end};
    } else {
        h->anchorMin = {start, 0};
        h->anchorMax = {end, 1};
    }
}

void Scrollbar::follow(Vec2 screen) {
    const RectTransform* track = handleRect ? handleRect->parentRect() : nullptr;
    if (!track) track = gameObject().getComponent<RectTransform>();
    if (!track) return;
    Vec2 p = normalizedPoint(*track, screen);
    float t = verticalBar(direction) ? p.y : p.x;
    float s = clamp01(size);
    // Centres the handle on the pointer.
    float v = s >= 1 ? 0 : clamp01((t - s / 2) / (1 - s));
    // The direction is undone last, since the visuals apply it first.
    setValue(reversed(direction) ? 1 - v : v);
}

void Scrollbar::onPointerDown(const PointerEvent& e) {
    Selectable::onPointerDown(e);
    if (isInteractable()) follow(e.position);
}

void Scrollbar::onDrag(const PointerEvent& e) {
    if (isInteractable()) follow(e.position);
}

// ---------------------------------------------------------------- EventTrigger

RR_DESCRIBE(EventTrigger, Component) {}

// The three handlers run their lists without any interactable check, and the bindings receive no
// value from the event.
void EventTrigger::onPointerDown(const PointerEvent&) { invokeAll(runtime(), pointerDown); }
void EventTrigger::onPointerUp(const PointerEvent&) { invokeAll(runtime(), pointerUp); }
void EventTrigger::onPointerClick(const PointerEvent&) { invokeAll(runtime(), pointerClick); }

}  // namespace rr::ui

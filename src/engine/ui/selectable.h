#pragma once
// Controls that take the pointer: buttons, sliders, scroll bars and plain event triggers.
#include <functional>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/binding.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace rr::ui {

struct PointerEvent {
    int pointerId = 0;
    Vec2 position;       // screen pixels, origin bottom left
    Vec2 delta;          // since the last event of this pointer
    Vec2 pressPosition;  // where the pointer went down
};

/// Implemented by components that react to the pointer. The UI system sends the events to the
/// nearest object, from the element hit upwards, that carries a handler.
class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void onPointerDown(const PointerEvent&) {}
    virtual void onPointerUp(const PointerEvent&) {}
    virtual void onPointerClick(const PointerEvent&) {}
    /// True for handlers that follow a dragging pointer (sliders, scroll views).
    virtual bool handlesDrag() const { return false; }
    virtual void onDrag(const PointerEvent&) {}
};

enum class SelectionState { Normal, Pressed, Disabled };

/// A control that can be switched off (`interactable`) and tints its target graphic by state.
class Selectable : public Component, public PointerHandler {
    RR_COMPONENT(Selectable)
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;  // defaults to a graphic on the same object
    Color normalColor = Color::white();
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    /// Its own switch and every enclosing canvas group's.
    bool isInteractable() const;
    SelectionState state() const;
    Color tint() const;
    Graphic* graphic() const;

    void onPointerDown(const PointerEvent&) override;
    void onPointerUp(const PointerEvent&) override;

protected:
    void onDisable() override { pressed_ = false; }

private:
    bool pressed_ = false;
};

class Button : public Selectable {
    RR_COMPONENT(Button)
public:
    std::vector<Binding> onClick;

    /// Clicks as the pointer would: does nothing when the button is not interactable or not active.
    void press();
    void onPointerClick(const PointerEvent&) override { press(); }
};

/// A value between `minValue` and `maxValue` set by dragging along the control's width (or height).
class Slider : public Selectable {
    RR_COMPONENT(Slider)
public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false;
    bool vertical = false;
    Ref<RectTransform> fillRect;    // stretched from the start to the value
    Ref<RectTransform> handleRect;  // sits at the value
    std::vector<Binding> onValueChanged;

    float value() const { return value_; }
    /// Clamps (and rounds with `wholeNumbers`); a change fires `onValueChanged`.
    void setValue(float v);
    void setValueWithoutNotify(float v);
    float normalizedValue() const;
    void setNormalizedValue(float t) { setValue(minValue + (maxValue - minValue) * t); }

    void onPointerDown(const PointerEvent& e) override;
    bool handlesDrag() const override { return true; }
    void onDrag(const PointerEvent& e) override;

protected:
    void awake() override { refreshVisuals(); }

private:
    bool apply(float v);
    void refreshVisuals();
    void follow(Vec2 screen);
    float value_ = 0;
};

enum class ScrollbarDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

/// A scroll position 0..1 with a handle that covers `size` of the track.
class Scrollbar : public Selectable {
    RR_COMPONENT(Scrollbar)
public:
    ScrollbarDirection direction = ScrollbarDirection::LeftToRight;
    float size = 0.2f;
    Ref<RectTransform> handleRect;
    std::vector<Binding> onValueChanged;

    float value() const { return value_; }
    void setValue(float v);
    void setValueWithoutNotify(float v);

    void onPointerDown(const PointerEvent& e) override;
    bool handlesDrag() const override { return true; }
    void onDrag(const PointerEvent& e) override;

protected:
    void awake() override { refreshVisuals(); }

private:
    bool apply(float v);
    void refreshVisuals();
    void follow(Vec2 screen);
    float value_ = 0;
};

/// Pointer events to bindings, for controls that act while held (throttle, brake, leans).
class EventTrigger : public Component, public PointerHandler {
    RR_COMPONENT(EventTrigger)
public:
    std::vector<Binding> pointerDown;
    std::vector<Binding> pointerUp;
    std::vector<Binding> pointerClick;

    void onPointerDown(const PointerEvent&) override;
    void onPointerUp(const PointerEvent&) override;
    void onPointerClick(const PointerEvent&) override;
};

/// The point `screen` in the element's own normalised rectangle (0..1 across each side).
Vec2 normalizedPoint(const RectTransform& rt, Vec2 screen);

}  // namespace rr::ui

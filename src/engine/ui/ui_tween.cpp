/*
 * Starts tweens on UI properties by handing the runtime's tween manager a getter, a setter, a
 * target and a duration. Most functions go through prop(), while the shake calls the manager
 * itself; both pass their duration through motion(), so reduced motion applies to all of them.
 */
#include "engine/ui/ui_tween.h"

#include "engine/core/runtime.h"
#include "engine/ui/ui_system.h"

namespace rr::ui {

namespace {
TweenManager& tweensOf(Component& c) { return c.runtime().tweens(); }
// Reduced motion turns the duration into 0. Without a UiSystem service the duration is kept as
// given.
float motion(Component& c, float duration) {
    const UiSystem* ui = c.runtime().findService<UiSystem>();
    return ui && ui->reducedMotion ? 0.f : duration;
}

// The lambdas hold a raw pointer to the component, not a copy, so each step reads and writes the
// live object.
template <class T, class C, class G, class S>
Tween prop(C& c, G get, S set, T to, float duration) {
    C* p = &c;
    return tweensOf(c).template to<T>(
        &c, &c, [p, get] { return get(*p); }, [p, set](const T& v) { set(*p, v); }, to, motion(c, duration));
}
}  // namespace

Tween doAnchorPos(RectTransform& rt, Vec2 to, float d) {
    return prop<Vec2>(
        rt, [](RectTransform& r) { return r.anchoredPosition; },
        [](RectTransform& r, const Vec2& v) { r.anchoredPosition = v; }, to, d);
}
// Touches x alone, so it can run beside doAnchorPosY() with another duration without either
// overwriting the other.
Tween doAnchorPosX(RectTransform& rt, float to, float d) {
    return prop<float>(
        rt, [](RectTransform& r) { return r.anchoredPosition.x; },
        [](RectTransform& r, const float& v) { r.anchoredPosition.x = v; }, to, d);
}
Tween doAnchorPosY(RectTransform& rt, float to, float d) {
    return prop<float>(
        rt, [](RectTransform& r) { return r.anchoredPosition.y; },
        [](RectTransform& r, const float& v) { r.anchoredPosition.y = v; }, to, d);
}
Tween doSizeDelta(RectTransform& rt, Vec2 to, float d) {
    return prop<Vec2>(
        rt, [](RectTransform& r) { return r.sizeDelta; }, [](RectTransform& r, const Vec2& v) { r.sizeDelta = v; },
        to, d);
}

// The manager shakes a Vec3, so z goes in as 0, has no strength and is dropped on the way back.
Tween doShakeAnchorPos(RectTransform& rt, float duration, Vec2 strength, int vibrato, float randomness,
                       bool snapping, bool fadeOut) {
    RectTransform* r = &rt;
    return tweensOf(rt).shake(
        &rt, &rt, [r] { return Vec3{r->anchoredPosition.x, r->anchoredPosition.y, 0}; },
        [r](const Vec3& v) { r->anchoredPosition = {v.x, v.y}; }, motion(rt, duration), Vec3{strength.x, strength.y, 0}, vibrato,
        randomness, snapping, fadeOut);
}

Tween doFade(Graphic& g, float alpha, float d) {
    return prop<float>(
        g, [](Graphic& x) { return x.color.a; }, [](Graphic& x, const float& v) { x.color.a = v; }, alpha, d);
}
Tween doFade(CanvasGroup& g, float alpha, float d) {
    return prop<float>(
        g, [](CanvasGroup& x) { return x.alpha; }, [](CanvasGroup& x, const float& v) { x.alpha = v; }, alpha, d);
}
// Writes alpha as well, so it competes with a doFade() running on the same graphic.
Tween doColor(Graphic& g, Color to, float d) {
    return prop<Color>(
        g, [](Graphic& x) { return x.color; }, [](Graphic& x, const Color& v) { x.color = v; }, to, d);
}
Tween doFillAmount(Image& img, float to, float d) {
    return prop<float>(
        img, [](Image& x) { return x.fillAmount(); }, [](Image& x, const float& v) { x.setFillAmount(v); }, to, d);
}
// Uses setValue(), so `onValueChanged` fires during the tween, and with `wholeNumbers` the slider
// moves in whole steps.
Tween doValue(Slider& s, float to, float d) {
    return prop<float>(
        s, [](Slider& x) { return x.value(); }, [](Slider& x, const float& v) { x.setValue(v); }, to, d);
}
Tween doValue(Scrollbar& s, float to, float d) {
    return prop<float>(
        s, [](Scrollbar& x) { return x.value(); }, [](Scrollbar& x, const float& v) { x.setValue(v); }, to, d);
}

}  // namespace rr::ui

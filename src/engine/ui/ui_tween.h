#pragma once
// Tweens of UI properties, in the style of the transform tweens. Each tween belongs to the component
// it animates and dies quietly with it.
#include "engine/core/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace rr::ui {

Tween doAnchorPos(RectTransform& rt, Vec2 to, float duration);
Tween doAnchorPosX(RectTransform& rt, float to, float duration);
Tween doAnchorPosY(RectTransform& rt, float to, float duration);
Tween doSizeDelta(RectTransform& rt, Vec2 to, float duration);
Tween doShakeAnchorPos(RectTransform& rt, float duration, Vec2 strength, int vibrato = 10, float randomness = 90,
                       bool snapping = false, bool fadeOut = true);
inline Tween doShakeAnchorPos(RectTransform& rt, float duration, float strength, int vibrato = 10,
                              float randomness = 90, bool snapping = false, bool fadeOut = true) {
    return doShakeAnchorPos(rt, duration, Vec2{strength, strength}, vibrato, randomness, snapping, fadeOut);
}
Tween doFade(Graphic& g, float alpha, float duration);
Tween doFade(CanvasGroup& g, float alpha, float duration);
Tween doColor(Graphic& g, Color to, float duration);
Tween doFillAmount(Image& img, float to, float duration);
Tween doValue(Slider& s, float to, float duration);
Tween doValue(Scrollbar& s, float to, float duration);

}  // namespace rr::ui

/*
 * Eases a window along one axis towards its target, a share of the gap per frame. awake stores the
 * resting place in anchoredPosition, the target; startingPosition doubles as the live position,
 * which OpenWindow throws out by a screen's size and update pulls back. OpenWindow works from what
 * awake stored, so awake has to run first.
 */
#include "game/menus/ui_slide_in.h"

#include <algorithm>

#include "engine/core/runtime.h"
#include "engine/ui/rect_transform.h"

namespace rr::game {

RR_DESCRIBE(UI_SlideIn, Component) {
    d.field("slideType", &UI_SlideIn::slideType)
        .field("smooth", &UI_SlideIn::smooth)
        .op("OpenWindow", &UI_SlideIn::OpenWindow)
        .op("CloseWindow", &UI_SlideIn::CloseWindow);
}

void UI_SlideIn::awake() {
    rectObject = gameObject().getComponent<ui::RectTransform>();
    if (rectObject) anchoredPosition = startingPosition = rectObject->anchoredPosition;
}

void UI_SlideIn::OpenWindow() {
    const float w = float(runtime().device().screenWidth), h = float(runtime().device().screenHeight);
    switch (slideType) {
        case FromBelow: startingPosition.y = -h - startingPosition.y; break;
        case FromAbove: startingPosition.y = startingPosition.y + h; break;
        case FromLeft: startingPosition.x = -w - startingPosition.x; break;
        case FromRight: startingPosition.x = startingPosition.x + w; break;
        default: break;
    }
    if (rectObject) rectObject->anchoredPosition = startingPosition;
}

void UI_SlideIn::CloseWindow() {
    // Only the target moves; update carries the window there. A 720-high screen gives y 900.
    anchoredPosition.y = 1.25f * float(runtime().device().screenHeight);
}

void UI_SlideIn::update() {
    const float s = std::clamp(smooth, 0.f, 1.f);
    // Smoothstep: the default 0.2 gives 0.04 * 2.6 = 0.104, about a tenth of the remaining gap.
    const float f = s * s * (3 - 2 * s);
    if (slideType == FromBelow || slideType == FromAbove)
        startingPosition.y = anchoredPosition.y * f + startingPosition.y * (1 - f);
    else
        startingPosition.x = anchoredPosition.x * f + startingPosition.x * (1 - f);
    if (rectObject) rectObject->anchoredPosition = startingPosition;
}

}  // namespace rr::game

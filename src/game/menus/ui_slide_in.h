#pragma once
// A window that glides in from beyond an edge of the screen each time it is shown.
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace rr::ui {
class RectTransform;
}

namespace rr::game {

class UI_SlideIn : public Component {
    RR_COMPONENT(UI_SlideIn)
  public:
    enum SlideType { FromBelow = 0, FromAbove = 1, FromLeft = 2, FromRight = 3 };
    int slideType = FromBelow;
    /// How much of the way to its place the window covers each frame, eased.
    float smooth = 0.2f;

    Ref<ui::RectTransform> rectObject;
    Vec2 anchoredPosition, startingPosition;

    void OpenWindow();
    /// Sends the window up and out; only windows that glide vertically show it.
    void CloseWindow();

  protected:
    void awake() override;
    void onEnable() override { OpenWindow(); }
    void update() override;
};

}  // namespace rr::game

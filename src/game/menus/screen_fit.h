#pragma once
// Fitting the UI to the screen it runs on.
#include "engine/core/object.h"
#include "engine/core/statics.h"

namespace rr::ui {
class CanvasScaler;
}

namespace rr::game {

/// Lays its canvas out at the screen's own pixel size.
class SetCanvasSize : public Component {
    RR_COMPONENT(SetCanvasSize)
  public:
    Ref<ui::CanvasScaler> CanvasScalar;

  protected:
    void start() override;
};

/// Marks, once per launch, that the screen has been looked at; it lives across scene loads.
class ScreenResolution : public Component {
    RR_COMPONENT(ScreenResolution)
  public:
    static inline Published<ScreenResolution> instance;
    static inline Static<bool> isDone{false};

  protected:
    void awake() override;
    void start() override { isDone = true; }
    void onDestroy() override;
};

}  // namespace rr::game

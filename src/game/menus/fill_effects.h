#pragma once
// Fills and sheens: a material's gloss sweeping on real time, a bar that fills with a bounce each time
// it is shown, and an icon that rides a filling image's edge.
#include "engine/core/object.h"
#include "engine/core/statics.h"
#include "engine/core/tween.h"
#include "engine/render/material.h"

namespace rr::ui {
class Image;
class RectTransform;
}  // namespace rr::ui

namespace rr::game {

/// Sweeps "_GlossTime" of `glossMaterial` on real time: a pass, then the same stretch again and again.
class GlossTimeScript : public Component {
    RR_COMPONENT(GlossTimeScript)
  public:
    static constexpr float kRate = 0.02f;
    static constexpr float kEnd = 2.5f;
    static constexpr float kRestart = 0.95f;
    MaterialRef glossMaterial;
    float glossTime = 0;

  protected:
    void update() override;
};

/// Fills its image from empty to `orignalFillBar` each time it is shown.
class Fillbar : public Component {
    RR_COMPONENT(Fillbar)
  public:
    static inline Published<Fillbar> instance;
    float orignalFillBar = 1;

  protected:
    void awake() override;
    void start() override;
    void onEnable() override;
    void onDestroy() override;

  private:
    void fill();
    Tween tween_;
};

/// Keeps `edgeRect` on the edge of `fillAmountImage`'s fill.
class ProgressFollowIcon : public Component {
    RR_COMPONENT(ProgressFollowIcon)
  public:
    static inline Published<ProgressFollowIcon> instance;
    Ref<ui::Image> fillAmountImage;
    Ref<ui::RectTransform> edgeRect;
    float fillAmount = 0;

  protected:
    void awake() override;
    void update() override;
    void onDestroy() override;
};

}  // namespace rr::game

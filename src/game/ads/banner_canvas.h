#pragma once
// The backdrops behind the two banners: a canvas each that outlives scene loads and counts in screen
// pixels, and a background sized from the banner's size in density-independent points.
#include "engine/core/object.h"
#include "engine/core/statics.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace rr::game {

class LargeBannerCanvas : public Component {
    RR_COMPONENT(LargeBannerCanvas)
public:
    static inline Published<LargeBannerCanvas> instance;
    Ref<ui::CanvasScaler> CanvasScalar;
    Ref<GameObject> LargeBannerBG;

protected:
    void awake() override;
    void start() override;
    void onDestroy() override;
};

class SmallBannerCanvas : public Component {
    RR_COMPONENT(SmallBannerCanvas)
public:
    static inline Published<SmallBannerCanvas> instance;
    Ref<ui::CanvasScaler> CanvasScalar;
    Ref<GameObject> SmallBannerBG;

protected:
    void awake() override;
    void start() override;
    void onDestroy() override;
};

/// A banner's background, `BannerSize` points large; it shows while its banner does.
class AdaptiveBannerBG : public Component {
    RR_COMPONENT(AdaptiveBannerBG)
public:
    Vec2 BannerSize{320, 50};
    Ref<ui::Image> RectBG;
    /// Which banner it backs: the small one, else the large one.
    bool small = true;

protected:
    void start() override;
    void update() override;
};

}  // namespace rr::game

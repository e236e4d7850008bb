#pragma once
// The start-up loading bar of the splash: it fills for 16 seconds, opens the way for return-to-app ads
// and asks for the launch app-open ad at 90 %, and starts both interstitial cooldowns when it is full.
#include "engine/core/object.h"
#include "engine/core/statics.h"
#include "engine/ui/graphic.h"

namespace rr::game {

class LoadingBar : public Component {
    RR_COMPONENT(LoadingBar)
public:
    static inline Published<LoadingBar> instance;
    static constexpr float kFillSeconds = 16;

    Ref<ui::Image> fillBar;
    Ref<ui::Text> percentText;
    /// The bar's panel, hidden when it is full.
    Ref<GameObject> loadingBar;
    /// The app-switch permission was granted, and the launch app-open ad asked for, this run.
    bool onceAllow = false, isAppOpen = false;

    /// The bar is full: its panel goes and the ad cooldowns start.
    void falseLoadingBar();

protected:
    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;
};

}  // namespace rr::game

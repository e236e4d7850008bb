/*
 * Drives the splash bar from a single tween on the fill image. Each update reads the fill back,
 * writes the percentage and, from 90 % on, makes two one-time calls to the ads manager; the
 * tween's completion hides the panel and starts the cooldowns.
 */
#include "game/menus/loading_bar.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/runtime.h"
#include "engine/ui/ui_tween.h"
#include "game/ads/ads_manager.h"
#include "game/core/show.h"

namespace rr::game {

RR_DESCRIBE(LoadingBar, Component) {
    d.ref("fillBar", &LoadingBar::fillBar)
        .ref("percentText", &LoadingBar::percentText)
        .ref("loadingBar", &LoadingBar::loadingBar)
        .field("onceAllow", &LoadingBar::onceAllow)
        .field("isAppOpen", &LoadingBar::isAppOpen)
        .op("falseLoadingBar", &LoadingBar::falseLoadingBar);
}

void LoadingBar::awake() { instance.set(this); }
void LoadingBar::onDestroy() { instance.clearIf(this); }

void LoadingBar::start() {
    if (!fillBar) return;
    // The callback holds a Ref and tests it, so a completion that finds the component gone does
    // nothing.
    ui::doFillAmount(*fillBar, 1, kFillSeconds).onComplete([self = Ref<LoadingBar>(this)] {
        if (self) self->falseLoadingBar();
    });
}

void LoadingBar::update() {
    if (!fillBar) return;
    const float percent = fillBar->fillAmount() * 100;
    // Halves go to the even neighbour, as the percentage has always been written.
    if (percentText) percentText->text = fmt::format("{} %", std::lrint(percent));
    if (percent < 90) return;
    AdsManager* ads = AdsManager::instance.get();
    // update keeps passing this point after 90 %, so the flag limits the step to one run. It is
    // set even when there is no ads manager.
    if (!onceAllow) {
        onceAllow = true;
        if (ads) ads->isOpenAdAllow = true;
    }
    if (!isAppOpen) {
        isAppOpen = true;
        if (ads) ads->ShowAppOpen();
    }
}

void LoadingBar::falseLoadingBar() {
    show(loadingBar, false);
    if (AdsManager* ads = AdsManager::instance.get()) ads->startCooldowns();
}

}  // namespace rr::game

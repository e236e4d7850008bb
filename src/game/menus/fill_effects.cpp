/*
 * Three small visual components that work apart from each other: a material value that loops, a
 * bar image that refills when enabled, and an icon placed from another image's fill. The bar is
 * tweened, while the other two are recomputed in update.
 */
#include "game/menus/fill_effects.h"

#include "engine/core/runtime.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_tween.h"
#include "game/core/game_settings.h"

namespace rr::game {

RR_DESCRIBE(GlossTimeScript, Component) {
    d.field("glossTime", &GlossTimeScript::glossTime);
}

void GlossTimeScript::update() {
    // With reduced motion no bright band sweeps across, over and over.
    if (runtime().service<GameSettings>().values().reducedMotion) return;
    // Unscaled time keeps the sweep going while game time is slowed or stopped. At 0.02 a second
    // the first pass from 0 to 2.5 takes about 125 seconds, and a later one from 0.95 about 78.
    glossTime += float(runtime().time().unscaledDeltaTime) * kRate;
    if (glossMaterial) glossMaterial->setFloat("_GlossTime", glossTime);
    // The reset shows on the next frame's write.
    if (glossTime > kEnd) glossTime = kRestart;
}

RR_DESCRIBE(Fillbar, Component) {
    d.field("orignalFillBar", &Fillbar::orignalFillBar);
}

void Fillbar::awake() {
    instance.set(this);
}
void Fillbar::onDestroy() {
    instance.clearIf(this);
}

void Fillbar::start() {
    fill();
}

void Fillbar::onEnable() {
    if (auto* img = gameObject().getComponent<ui::Image>()) img->setFillAmount(0);
    fill();
}

void Fillbar::fill() {
    auto* img = gameObject().getComponent<ui::Image>();
    if (!img) return;
    // Both start and onEnable come here, so a running fill is ended first; otherwise two tweens
    // would write the same fill amount.
    if (tween_.active()) tween_.kill();
    tween_ = ui::doFillAmount(*img, orignalFillBar, 0.5f).setEase(Ease::OutBack);
}

RR_DESCRIBE(ProgressFollowIcon, Component) {
    d.ref("fillAmountImage", &ProgressFollowIcon::fillAmountImage)
        .ref("edgeRect", &ProgressFollowIcon::edgeRect)
        .field("fillAmount", &ProgressFollowIcon::fillAmount);
}

void ProgressFollowIcon::awake() {
    instance.set(this);
}
void ProgressFollowIcon::onDestroy() {
    instance.clearIf(this);
}

void ProgressFollowIcon::update() {
    if (!fillAmountImage || !edgeRect) return;
    fillAmount = fillAmountImage->fillAmount();
    // Both anchors take the fill as their x, so a fill of 0.3 pins the icon 30% across its parent.
    edgeRect->anchorMin = {fillAmount, edgeRect->anchorMax.y};
    edgeRect->anchorMax.x = fillAmount;
    edgeRect->anchoredPosition = {0, 0};
}

}  // namespace rr::game

/*
 * Copies the bar's fill into a rounded percent label on each update, and killThis deactivates the
 * panel's object.
 */
#include "game/menus/fake_loading_panel.h"

#include <cmath>

#include <fmt/format.h>

namespace rr::game {

RR_DESCRIBE(FakeLoadingPanel, Component) {
    d.ref("fillBar", &FakeLoadingPanel::fillBar)
        .ref("percentText", &FakeLoadingPanel::percentText)
        .ref("topBar", &FakeLoadingPanel::topBar)
        .ref("fakeImage", &FakeLoadingPanel::fakeImage);
    d.op("killThis", &FakeLoadingPanel::killThis);
}

std::string FakeLoadingPanel::percentLabel(float fillAmount) {
    double x = double(fillAmount) * 100.0;
    double r = std::floor(x + 0.5);
    // Adding 0.5 and flooring sends halves up, so an odd result steps back: 0.625 gives 62.5, then
    // 63, then 62.
    if (r - x == 0.5 && std::fmod(r, 2.0) != 0) r -= 1;
    return fmt::format("{} %", static_cast<long long>(r));
}

void FakeLoadingPanel::update() {
    if (fillBar && percentText) percentText->text = percentLabel(fillBar->fillAmount());
}

void FakeLoadingPanel::killThis() {
    gameObject().setActive(false);
}

}  // namespace rr::game

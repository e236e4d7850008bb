/*
 * Drives the reward popup through the published instance: showReward fills and opens it,
 * closePopup hides it, and watchAgian passes the request on to the current AdRequests. No reward
 * is paid here; the caller supplies both texts.
 */
#include "game/menus/store_rewarded_controller.h"

#include "engine/ui/graphic.h"
#include "game/core/ad_requests.h"
#include "game/core/show.h"

namespace rr::game {

RR_DESCRIBE(StoreRewardedController, Component) {
    d.ref("RewardedPopup", &StoreRewardedController::RewardedPopup)
        .ref("WatchAgainBtn", &StoreRewardedController::WatchAgainBtn)
        .ref("RewardedPopupText", &StoreRewardedController::RewardedPopupText)
        .ref("RewardedPopupButtonText", &StoreRewardedController::RewardedPopupButtonText);
    d.op("watchAgian", &StoreRewardedController::watchAgian).op("closePopup", &StoreRewardedController::closePopup);
}

void StoreRewardedController::awake() {
    instance.set(this);
}
void StoreRewardedController::onDestroy() {
    instance.clearIf(this);
}

void StoreRewardedController::watchAgian() {
    // With no AdRequests published, the button does nothing.
    if (AdRequests* ads = AdRequests::current.get()) ads->ShowRewardedAd();
}

void StoreRewardedController::showReward(const std::string& text, const std::string& buttonText) {
    // The button stays hidden after closePopup, so whoever offers another ad must show it again.
    show(WatchAgainBtn, false);
    show(RewardedPopup, true);
    if (RewardedPopupText) RewardedPopupText->text = text;
    if (RewardedPopupButtonText) RewardedPopupButtonText->text = buttonText;
}

void StoreRewardedController::closePopup() {
    show(RewardedPopup, false);
}

}  // namespace rr::game

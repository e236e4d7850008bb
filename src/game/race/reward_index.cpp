#include "game/race/reward_index.h"

#include "engine/ui/graphic.h"
#include "game/core/ad_requests.h"
#include "game/race/level_manager.h"

namespace rr::game {

RR_DESCRIBE(RewardIndex, Component) {
    d.field("RewardValue", &RewardIndex::RewardValue)
        .ref("RewardText", &RewardIndex::RewardText)
        .op("Index2", &RewardIndex::Index2)
        .op("Index3", &RewardIndex::Index3)
        .op("Index4", &RewardIndex::Index4)
        .op("updateReward", &RewardIndex::updateReward)
        .op("skipReward2xPanel", &RewardIndex::skipReward2xPanel);
}

void RewardIndex::awake() {
    instance.set(this);
}

void RewardIndex::onDestroy() {
    instance.clearIf(this);
}

void RewardIndex::start() {
    RewardValue = 0;
}

std::string RewardIndex::caption(int coins) {
    return std::string(kCaption) + std::to_string(coins);
}

void RewardIndex::setMultiplier(int m) {
    RewardValue = m;
    if (RewardText) RewardText->text = caption(m * kCoinsPerStep);
}

void RewardIndex::Index2() {
    setMultiplier(2);
}
void RewardIndex::Index3() {
    setMultiplier(3);
}
void RewardIndex::Index4() {
    setMultiplier(4);
}

void RewardIndex::updateReward() {
    if (RewardText) RewardText->text = caption(RewardValue * kCoinsPerStep);
    // The grant pays what the button showed, even if the indicator moves on while the ad runs.
    if (LevelManager* lm = LevelManager::instance.get()) lm->RewardValue = RewardValue;
    requestRewardedAd(RewardType::OfferPanelAward);
}

// The offer panel carries this component, so hiding our object hides the ads manager's panel too.
void RewardIndex::skipReward2xPanel() {
    gameObject().setActive(false);
}

}  // namespace rr::game

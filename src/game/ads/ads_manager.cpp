#include "game/ads/ads_manager.h"

#include "engine/core/runtime.h"
#include "game/menus/garage_manager.h"
#include "game/menus/main_manager.h"
#include "game/race/level_manager.h"

namespace rr::game {

RR_DESCRIBE(AdsManager, Component) {
    d.field("Nextadcheck", &AdsManager::Nextadcheck)
        .field("IsInitialize", &AdsManager::IsInitialize)
        .get("rewardType", [](const AdsManager&) { return AdsManager::rewardType.get(); })
        .op("ShowRewardedAd", &AdsManager::ShowRewardedAd)
        .op("userEarnedReward", &AdsManager::userEarnedReward);
}

void AdsManager::awake() { instance.set(this); }
void AdsManager::onDestroy() { instance.clearIf(this); }

void AdsManager::ShowRewardedAd() {
    if (!IsInitialize) {
        runtime().log().info("no rewarded ad can be shown: no ad network has started");
        return;
    }
    userEarnedReward();
}

void AdsManager::userEarnedReward() {
    // Each grant belongs to the controller of the screen that asked; one that is gone grants nothing.
    auto on = [](auto& published, auto grant) {
        if (auto* c = published.get()) (c->*grant)();
    };
    switch (rewardType.get()) {
        case 1: on(MainManager::instance, &MainManager::_Get500Coins); break;
        case 2: on(LevelManager::instance, &LevelManager::_GiveDoubleAward); break;
        case 9: on(MainManager::instance, &MainManager::_UnlockNextLockedLevel); break;
        case 11: on(LevelManager::instance, &LevelManager::_SkipLevel); break;
        case 12: on(MainManager::instance, &MainManager::_UnlockNextTimeLockedLevel); break;
        case 13: on(GarageManager::instance, &GarageManager::_Buy_Second_Bike_With_Ad); break;
        case 17: on(LevelManager::instance, &LevelManager::_Get2xPanelReward); break;
        case 22: on(LevelManager::instance, &LevelManager::_GiveCarReward); break;
        case 23: on(modesLock::instance, &modesLock::_unlocksteelball); break;
        case 24: on(modesLock::instance, &modesLock::_unlockTime); break;
        case 25: on(modesLock::instance, &modesLock::_unlockTournament); break;
        case 31: on(MainManager::instance, &MainManager::_RemoveAdsFor10Reward); break;
        default: break;  // the daily calendar's and the fortune wheel's types arrive with those screens
    }
}

void requestRewardedAd(int type) {
    AdsManager::rewardType = type;
    if (AdsManager* ads = AdsManager::instance.get()) ads->ShowRewardedAd();
}

}  // namespace rr::game

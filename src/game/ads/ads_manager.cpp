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

void AdsManager::awake() {
    instance.set(this);
    current.set(this);
}
void AdsManager::onDestroy() {
    instance.clearIf(this);
    current.clearIf(this);
}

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
    switch (RewardType(rewardType.get())) {
        case RewardType::Coins500: on(MainManager::instance, &MainManager::_Get500Coins); break;
        case RewardType::DoubleLevelAward: on(LevelManager::instance, &LevelManager::_GiveDoubleAward); break;
        case RewardType::UnlockNextLevel: on(MainManager::instance, &MainManager::_UnlockNextLockedLevel); break;
        case RewardType::SkipLevel: on(LevelManager::instance, &LevelManager::_SkipLevel); break;
        case RewardType::UnlockNextTimeLevel: on(MainManager::instance, &MainManager::_UnlockNextTimeLockedLevel); break;
        case RewardType::SecondBike: on(GarageManager::instance, &GarageManager::_Buy_Second_Bike_With_Ad); break;
        case RewardType::OfferPanelAward: on(LevelManager::instance, &LevelManager::_Get2xPanelReward); break;
        case RewardType::FreeBike: on(LevelManager::instance, &LevelManager::_GiveCarReward); break;
        case RewardType::UnlockDifficultMode: on(modesLock::instance, &modesLock::_unlocksteelball); break;
        case RewardType::UnlockTimeMode: on(modesLock::instance, &modesLock::_unlockTime); break;
        case RewardType::UnlockTournamentMode: on(modesLock::instance, &modesLock::_unlockTournament); break;
        case RewardType::RemoveAdsForTen: on(MainManager::instance, &MainManager::_RemoveAdsFor10Reward); break;
        default: break;  // the daily calendar's and the fortune wheel's types arrive with those screens
    }
}

}  // namespace rr::game

#pragma once
// What the game's screens ask of advertising, kept on the lowest floor so that every screen can ask
// and the ads controller above them answers. With no ads controller in the scene an ask is dropped.
#include "engine/core/object.h"
#include "engine/core/statics.h"

namespace rr::game {

/// The watch-an-ad offers, by the number each stores as the pending reward type.
enum class RewardType : int {
    Coins500 = 1,              // the store's 500 coins
    DoubleLevelAward = 2,      // the level clear's coins once more
    UnlockNextLevel = 9,       // the next classic level
    DoubleDailyReward = 10,    // the calendar's last claimed day once more
    SkipLevel = 11,
    UnlockNextTimeLevel = 12,  // the next time-mode level
    SecondBike = 13,
    AdvanceDay = 14,           // the calendar's clock a day ahead
    OfferPanelAward = 17,      // the level end's double-reward offer
    WheelSpin = 19,
    DoubleWheelPrize = 20,
    FreeBike = 22,             // the level clear's gift bike
    UnlockDifficultMode = 23,
    UnlockTimeMode = 24,
    UnlockTournamentMode = 25,
    RemoveAdsForTen = 31,      // one of the ten ads that switch interstitials and banners off
};

class AdRequests : public Component {
public:
    static inline Published<AdRequests> current;
    /// Which grant the next rewarded ad pays; callers write it, the dispatch reads it, nobody clears it.
    static inline Static<int> rewardType{0};

    /// Shows a rewarded ad and grants `rewardType` when it pays.
    virtual void ShowRewardedAd() = 0;
};

/// The request half of every watch-an-ad button: store the type, ask the ads controller when there is
/// one.
void requestRewardedAd(RewardType type);

}  // namespace rr::game

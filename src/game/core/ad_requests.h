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

    /// An interstitial at a fixed moment of the game: `value` 1 a menu placement (`placement` says
    /// which), 2 a level end and 3 the next level (`placement` the level number), 4 a restart or a
    /// return home. Never waits; a next-level request always ends in the next scene's load.
    virtual void showInterstitialAd(int value, int placement) = 0;
    /// An interstitial on a back button (1) or the pause (2), paced by the first cooldown.
    virtual void showInterstitialAd_WithTimer(int value) = 0;
    /// A gameplay level started: the automatic interstitial's countdown starts over.
    virtual void setTimeGameplay() = 0;

    /// The banners, by screen position: 1 the menu screens, 2 the gameplay screens.
    virtual void ShowSmallBanner(int index) = 0;
    virtual void HideSmallBanner() = 0;
    virtual void ShowLargeBanner(int index) = 0;
    virtual void HideLargeBanner() = 0;
};

/// The ads controller, or null when the scene has none.
inline AdRequests* adRequests() { return AdRequests::current.get(); }

/// The request half of every watch-an-ad button: store the type, ask the ads controller when there is
/// one.
void requestRewardedAd(RewardType type);

}  // namespace rr::game

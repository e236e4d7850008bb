#pragma once
// The advertising controller as the rest of the game meets it: the reward protocol (a caller stores a
// reward type and asks for a rewarded ad; the grant of that type runs when the ad pays) and the flag
// that sends a level end back into the garage. The ad networks themselves are not in this build, so
// no scene creates the controller yet and every request through `requestRewardedAd` is dropped.
#include "engine/core/object.h"
#include "engine/core/reflect.h"
#include "engine/core/statics.h"

namespace rr::game {

class AdsManager : public Component {
    RR_COMPONENT(AdsManager)
public:
    static inline Published<AdsManager> instance;
    /// Which grant the next rewarded ad pays; callers write it, the dispatch reads it, nobody clears it.
    static inline Static<int> rewardType{0};

    /// Set when a level end's next-level button led back to the menu; the menu clears it and opens
    /// the garage.
    bool Nextadcheck = false;
    /// Whether an ad network has finished starting; without one no rewarded ad can be shown.
    bool IsInitialize = false;

    void awake() override;
    void onDestroy() override;

    /// Shows a rewarded ad and grants `rewardType`. With no network started there is nothing to show:
    /// the request is logged and grants nothing.
    void ShowRewardedAd();
    /// The reward dispatch: runs the grant that belongs to `rewardType`, at most once; other numbers
    /// grant nothing.
    void userEarnedReward();
};

/// The request half of every watch-an-ad button: store the type, ask the ads controller when there is
/// one.
void requestRewardedAd(int type);

}  // namespace rr::game

#pragma once
// The advertising controller: it answers the screens' ad requests (the reward protocol: a caller stores
// a reward type and asks for a rewarded ad; the grant of that type runs when the ad pays) and keeps the
// flag that sends a level end back into the garage. The ad networks themselves are not in this build,
// so no scene creates the controller yet and every request through `requestRewardedAd` is dropped.
#include "engine/core/reflect.h"
#include "game/core/ad_requests.h"

namespace rr::game {

class AdsManager : public AdRequests {
    RR_COMPONENT(AdsManager)
public:
    static inline Published<AdsManager> instance;

    /// Set when a level end's next-level button led back to the menu; the menu clears it and opens
    /// the garage.
    bool Nextadcheck = false;
    /// Whether an ad network has finished starting; without one no rewarded ad can be shown.
    bool IsInitialize = false;

    void awake() override;
    void onDestroy() override;

    /// Shows a rewarded ad and grants `rewardType`. With no network started there is nothing to show:
    /// the request is logged and grants nothing.
    void ShowRewardedAd() override;
    /// The reward dispatch: runs the grant that belongs to `rewardType`, at most once; other numbers
    /// grant nothing.
    void userEarnedReward();
};

}  // namespace rr::game

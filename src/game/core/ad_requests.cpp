/*
 * Sets the pending reward before the call, as ShowRewardedAd takes no argument.
 */
#include "game/core/ad_requests.h"

namespace rr::game {

void requestRewardedAd(RewardType type) {
    AdRequests::rewardType = int(type);
    if (AdRequests* ads = AdRequests::current.get()) ads->ShowRewardedAd();
}

}  // namespace rr::game

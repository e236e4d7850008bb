/*
 * Publishes the timed-rewards list and hooks small listeners to the claim events of both
 * calendars. Each listener adds its callback when enabled and removes it under the same `this` key
 * when disabled, so the two calls must stay paired. An event carries just a number, and the
 * listener looks the reward up through the calendar's published instance, doing nothing if there
 * is none.
 */
#include "game/menus/reward_listeners.h"

#include <fmt/format.h>

#include "engine/core/runtime.h"
#include "engine/ui/selectable.h"

namespace rr::game {

RR_DESCRIBE(TimedRewards, Component) {
    d.get("rewardCount", [](const TimedRewards& t) { return int(t.rewards.size()); });
}

void TimedRewards::awake() {
    instance.set(this);
}
void TimedRewards::onDestroy() {
    instance.clearIf(this);
}

DailyRewards::Reward TimedRewards::GetReward(int index) const {
    if (index < 0 || size_t(index) >= rewards.size()) return {};
    return rewards[size_t(index)];
}

RR_DESCRIBE(DailyRewardsManager, Component) {}

void DailyRewardsManager::onEnable() {
    DailyRewards::onClaimPrize.add(this, [this](int day) {
        DailyRewards* cal = DailyRewards::instance.get();
        // Days count from 1, so the last day equals the list's size: with 7 rewards, days 1 to 7
        // pass, while 0 and 8 are dropped before the lookup and log nothing.
        if (!cal || day < 1 || size_t(day) > cal->rewards.size()) return;
        const DailyRewards::Reward& r = cal->GetReward(day);
        runtime().log().info(r.unit);
        runtime().log().info(std::to_string(r.reward));
    });
}
void DailyRewardsManager::onDisable() {
    DailyRewards::onClaimPrize.remove(this);
}

RR_DESCRIBE(IntegrationDailyRewards, Component) {}

void IntegrationDailyRewards::onEnable() {
    DailyRewards::onClaimPrize.add(this, [](int day) {
        if (DailyRewards* cal = DailyRewards::instance.get(); cal && day >= 1 && size_t(day) <= cal->rewards.size())
            (void)cal->GetReward(day);
    });
}
void IntegrationDailyRewards::onDisable() {
    DailyRewards::onClaimPrize.remove(this);
}

RR_DESCRIBE(IntegrationTimedRewards, Component) {}

void IntegrationTimedRewards::onEnable() {
    TimedRewards::onClaimPrize.add(this, [](int index) {
        // The index needs no check here, since GetReward answers one outside the list with an
        // empty reward.
        if (TimedRewards* cal = TimedRewards::instance.get()) (void)cal->GetReward(index);
    });
}
void IntegrationTimedRewards::onDisable() {
    TimedRewards::onClaimPrize.remove(this);
}

RR_DESCRIBE(myClaim, Component) {
    d.ref("claimbtn", &myClaim::claimbtn).ref("AdvanceDay", &myClaim::AdvanceDay);
}

}  // namespace rr::game

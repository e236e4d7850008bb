#pragma once
// The small parts around the two reward calendars: the listeners of their claims, the timed-rewards
// calendar the menu listens to (it pays nothing), and the holder of the calendar's two buttons.
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/statics.h"
#include "game/menus/daily_rewards.h"

namespace rr::ui {
class Button;
}

namespace rr::game {

/// The companion calendar of timed rewards. The game credits nothing for it; it only tells its
/// listeners which reward (by index) was claimed.
class TimedRewards : public Component {
    RR_COMPONENT(TimedRewards)
  public:
    static inline Published<TimedRewards> instance;
    static inline StaticEvent<int> onClaimPrize;
    std::vector<DailyRewards::Reward> rewards;

    /// The reward at `index`, or an empty one for an index out of the list.
    DailyRewards::Reward GetReward(int index) const;

  protected:
    void awake() override;
    void onDestroy() override;
};

/// Writes each daily claim's unit and amount to the log.
class DailyRewardsManager : public Component {
    RR_COMPONENT(DailyRewardsManager)
  protected:
    void onEnable() override;
    void onDisable() override;
};

/// Listens to the daily calendar's claims and looks each reward up; the coins come through the calendar.
class IntegrationDailyRewards : public Component {
    RR_COMPONENT(IntegrationDailyRewards)
  protected:
    void onEnable() override;
    void onDisable() override;
};

/// The same for the timed-rewards calendar.
class IntegrationTimedRewards : public Component {
    RR_COMPONENT(IntegrationTimedRewards)
  protected:
    void onEnable() override;
    void onDisable() override;
};

/// Holds the calendar's claim button and its advance-a-day button.
class myClaim : public Component {
    RR_COMPONENT(myClaim)
  public:
    Ref<ui::Button> claimbtn, AdvanceDay;
};

}  // namespace rr::game

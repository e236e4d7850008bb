#pragma once
// The daily calendar on screen: a scrolling row of day tiles, the claim and close controls, the
// countdown to the next day and the panel that shows what a claim paid.
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/statics.h"

namespace rr::ui {
class Button;
class Image;
class ScrollRect;
class Text;
}  // namespace rr::ui

namespace rr::game {

class DailyRewards;

/// One day of the calendar's row.
class DailyRewardTile : public Component {
    RR_COMPONENT(DailyRewardTile)
  public:
    enum class State { UNCLAIMED_AVAILABLE, UNCLAIMED_UNAVAILABLE, CLAIMED, NEXT };
    /// The colour a claimed day's picture is dimmed with.
    static constexpr const char* kClaimedTint = "7E7979";

    int day = 1;
    State state = State::UNCLAIMED_UNAVAILABLE;
    Ref<ui::Image> background, imageReward, landscape;
    Ref<ui::Text> textDay, textReward, textTimeDue;
    Ref<GameObject> buttonWatchVideo, highlight;
    Color claimColor{0.98f, 0.75f, 0.18f, 1}, unclaimedColor{0.16f, 0.19f, 0.26f, 1};
    /// The picture's own colour, while the day is not claimed.
    Color landscapeColor = Color::white();

    void Refresh(const std::string& unit, int amount, const std::string& sprite, State s);
    /// The mark the claimable day carries: the second child of the tile's first child.
    GameObject* claimMarker() const;
};

class DailyRewardsInterface : public Component {
    RR_COMPONENT(DailyRewardsInterface)
  public:
    static inline Published<DailyRewardsInterface> instance;

    Ref<DailyRewards> dailyRewards;
    Ref<GameObject> canvas, panelReward;
    Ref<ui::Text> textReward, textTimeDue;
    Ref<ui::Image> imageReward;
    Ref<ui::Button> buttonClaim, buttonClose, buttonCloseReward;
    Ref<ui::ScrollRect> scrollRect;
    std::vector<Ref<DailyRewardTile>> tiles;
    /// A day is claimable: the countdown rests.
    bool readyToClaim = false;

    void OnInitialize();
    void UpdateUI();
    void OnClaimClick();
    void OnCloseClick();
    void OnCloseRewardClick();
    /// The next day's watch-video control: a rewarded ad that moves the calendar a day ahead.
    void OnWatchVideoClick();
    /// Moves the calendar's clock a day ahead (the grant of that ad, and the menu's advance).
    void _OnAdvanceDayClick();

  protected:
    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void update() override;
    void onDestroy() override;

  private:
    void onClaim(int day);
    /// The calendar may open by itself: not on the first start, nor on a return from a level end
    /// that leads into the garage. Both are taken when the menu comes up, before the menu itself
    /// clears them, so a calendar that waits for the world clock decides the same.
    bool mayOpenByItself() const { return !firstStart_ && !backToGarage_; }
    bool firstStart_ = false, backToGarage_ = false;
    bool initialized_ = false;
    void scrollTo(int day);
};

}  // namespace rr::game

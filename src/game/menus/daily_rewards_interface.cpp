/*
 * Draws the daily calendar as a row of tiles and passes the player's clicks on to it. The view
 * starts once the calendar reports itself initialized, either in awake or later from update, and
 * from then on UpdateUI has the calendar check its row and repaints the tiles from the result.
 * While nothing is claimable, update counts down to the next day and repaints when it opens. A
 * claim comes back through the calendar's event, which fills the reward panel before the tiles are
 * repainted.
 */
#include "game/menus/daily_rewards_interface.h"

#include <fmt/format.h>

#include "engine/core/runtime.h"
#include "engine/ui/graphic.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "game/ads/ads_manager.h"
#include "game/core/ad_requests.h"
#include "game/core/game_platform.h"
#include "game/core/player_prefs.h"
#include "game/core/pref_keys.h"
#include "game/core/show.h"
#include "game/menus/daily_rewards.h"

namespace rr::game {

namespace {
void setText(const Ref<ui::Text>& t, std::string s) {
    if (t) t->text = std::move(s);
}
const char* stateName(DailyRewardTile::State s) {
    switch (s) {
        case DailyRewardTile::State::UNCLAIMED_AVAILABLE: return "UNCLAIMED_AVAILABLE";
        case DailyRewardTile::State::UNCLAIMED_UNAVAILABLE: return "UNCLAIMED_UNAVAILABLE";
        case DailyRewardTile::State::CLAIMED: return "CLAIMED";
        case DailyRewardTile::State::NEXT: return "NEXT";
    }
    return "";
}
}  // namespace

RR_DESCRIBE(DailyRewardTile, Component) {
    d.field("day", &DailyRewardTile::day)
        .get("state", [](const DailyRewardTile& t) { return std::string(stateName(t.state)); })
        .ref("background", &DailyRewardTile::background)
        .ref("imageReward", &DailyRewardTile::imageReward)
        .ref("landscape", &DailyRewardTile::landscape)
        .ref("textDay", &DailyRewardTile::textDay)
        .ref("textReward", &DailyRewardTile::textReward)
        .ref("textTimeDue", &DailyRewardTile::textTimeDue)
        .ref("buttonWatchVideo", &DailyRewardTile::buttonWatchVideo)
        .ref("highlight", &DailyRewardTile::highlight);
}

// Sets each part for the given state, shown or hidden, so a tile can go from any state to any
// other without being reset first. The countdown and the video button belong to the NEXT tile
// alone.
void DailyRewardTile::Refresh(const std::string& unit, int amount, const std::string& sprite, State s) {
    state = s;
    setText(textDay, fmt::format("Day {}", day));
    // An amount below 1 marks a reward that isn't counted, so the unit stands alone: 50 and
    // "coins" give "50 coins", 0 gives "coins".
    setText(textReward, amount >= 1 ? fmt::format("{} {}", amount, unit) : unit);
    if (imageReward) imageReward->sprite = sprite;
    if (background) background->color = s == State::UNCLAIMED_AVAILABLE ? claimColor : unclaimedColor;
    show(highlight, s == State::UNCLAIMED_AVAILABLE);
    show(textTimeDue, s == State::NEXT);
    show(buttonWatchVideo, s == State::NEXT);
    if (landscape) {
        if (s == State::CLAIMED) {
            if (auto tint = ui::parseHtmlColor(std::string("#") + kClaimedTint)) landscape->color = *tint;
            else runtime().log().error("Invalid color format!");
        } else {
            landscape->color = landscapeColor;
        }
    }
}

// Finds the marker by position: the second child of the tile's first child. Reordering the tile's
// children changes what is returned; a tile with too few of them gives null.
GameObject* DailyRewardTile::claimMarker() const {
    const Transform& t = transform();
    if (t.childCount() < 1 || t.child(0).childCount() < 2) return nullptr;
    return &t.child(0).child(1).gameObject();
}

RR_DESCRIBE(DailyRewardsInterface, Component) {
    d.ref("dailyRewards", &DailyRewardsInterface::dailyRewards)
        .ref("canvas", &DailyRewardsInterface::canvas)
        .ref("panelReward", &DailyRewardsInterface::panelReward)
        .ref("textReward", &DailyRewardsInterface::textReward)
        .ref("textTimeDue", &DailyRewardsInterface::textTimeDue)
        .ref("imageReward", &DailyRewardsInterface::imageReward)
        .ref("buttonClaim", &DailyRewardsInterface::buttonClaim)
        .ref("buttonClose", &DailyRewardsInterface::buttonClose)
        .ref("buttonCloseReward", &DailyRewardsInterface::buttonCloseReward)
        .ref("scrollRect", &DailyRewardsInterface::scrollRect)
        .ref("tiles", &DailyRewardsInterface::tiles)
        .field("readyToClaim", &DailyRewardsInterface::readyToClaim);
    d.op("OnInitialize", &DailyRewardsInterface::OnInitialize)
        .op("UpdateUI", &DailyRewardsInterface::UpdateUI)
        .op("OnClaimClick", &DailyRewardsInterface::OnClaimClick)
        .op("OnCloseClick", &DailyRewardsInterface::OnCloseClick)
        .op("OnCloseRewardClick", &DailyRewardsInterface::OnCloseRewardClick)
        .op("OnWatchVideoClick", &DailyRewardsInterface::OnWatchVideoClick)
        .op("_OnAdvanceDayClick", &DailyRewardsInterface::_OnAdvanceDayClick);
}

void DailyRewardsInterface::awake() {
    instance.set(this);
    firstStart_ = PlayerPrefs::GetInt(keys::kFirstTime, 1) == 1;
    AdsManager* ads = AdsManager::instance.get();
    backToGarage_ = ads && ads->Nextadcheck;
    if (!dailyRewards) return;
    // The calendar's own awake may not have run yet. Asking here is harmless, since its initialize
    // works only once; if a world-clock answer is still due, update finishes the start.
    dailyRewards->initialize();
    if (dailyRewards->isInitialized) OnInitialize();
}

void DailyRewardsInterface::onDestroy() {
    instance.clearIf(this);
}

void DailyRewardsInterface::onEnable() {
    // The handler captures `this`, so it has to be removed under the same owner key before the
    // object goes; onDisable does that.
    DailyRewards::onClaimPrize.add(this, [this](int day) { onClaim(day); });
}

void DailyRewardsInterface::onDisable() {
    DailyRewards::onClaimPrize.remove(this);
}

// Needs `dailyRewards` set, which awake and update check before calling. UpdateUI comes first
// because it refreshes the `availableReward` that decides whether the canvas opens.
void DailyRewardsInterface::OnInitialize() {
    initialized_ = true;
    UpdateUI();
    if (mayOpenByItself()) show(canvas, dailyRewards->availableReward > 0 || dailyRewards->keepOpen);
}

void DailyRewardsInterface::UpdateUI() {
    if (!dailyRewards) return;
    DailyRewards& cal = *dailyRewards;
    cal.CheckRewards();
    const int available = cal.availableReward;
    readyToClaim = available > 0;
    for (const Ref<DailyRewardTile>& tile : tiles) {
        // GetReward throws for a day outside the row, so such tiles are left as they are.
        if (!tile || tile->day < 1 || size_t(tile->day) > cal.rewards.size()) continue;
        const int k = tile->day;
        using S = DailyRewardTile::State;
        // The order matters, as the claimable day is usually also `lastReward` + 1. With day 3
        // claimed and 4 open, tiles 1 to 3 are CLAIMED, 4 is available and 5 onward unavailable;
        // once 4 is claimed, nothing is available and 5 becomes NEXT. When the row restarts,
        // `lastReward` is 0 and no tile is CLAIMED.
        const S s = k == available           ? S::UNCLAIMED_AVAILABLE
                    : k <= cal.lastReward    ? S::CLAIMED
                    : k == cal.lastReward + 1 ? S::NEXT
                                             : S::UNCLAIMED_UNAVAILABLE;
        const DailyRewards::Reward& r = cal.GetReward(k);
        tile->Refresh(r.unit, r.reward, r.sprite, s);
    }
    show(buttonClaim, available > 0);
    show(buttonClose, available == 0);
    if (available > 0) {
        scrollTo(available);
        setText(textTimeDue, "You can claim your reward!: ");
        // onClaim hides the marker of a claimed day, so it is switched on again when that day
        // comes round.
        for (const Ref<DailyRewardTile>& tile : tiles)
            if (tile && tile->day == available)
                if (GameObject* marker = tile->claimMarker()) marker->setActive(true);
    }
}

void DailyRewardsInterface::update() {
    if (!dailyRewards) return;
    if (!initialized_) {
        if (dailyRewards->isInitialized) OnInitialize();
        return;
    }
    if (readyToClaim) return;
    const auto left = dailyRewards->timeToNext();
    if (left > Instant::duration::zero()) {
        const std::string due = twoDigitClock(clockParts(left));
        setText(textTimeDue, fmt::format("Come back in {} for your next reward", due));
        for (const Ref<DailyRewardTile>& tile : tiles)
            if (tile && tile->state == DailyRewardTile::State::NEXT) setText(tile->textTimeDue, due);
        return;
    }
    readyToClaim = true;
    // Reached when the period runs out or a day is advanced. With 20 hours gone, an advance makes
    // it 44: the time left is negative, and the check counts one day, so the row continues.
    UpdateUI();
}

// Maps the first tile to 0 and the last to 1: day 4 of 7 tiles gives 3 / 6 = 0.5. Fewer than two
// tiles would divide by zero.
void DailyRewardsInterface::scrollTo(int day) {
    if (!scrollRect || tiles.size() < 2) return;
    scrollRect->setHorizontalNormalizedPosition(float(day - 1) / float(tiles.size() - 1));
}

// Runs inside ClaimPrize, before the claim is stored, so it relies on the `day` passed in and
// leaves the tiles' states to the UpdateUI that follows in OnClaimClick.
void DailyRewardsInterface::onClaim(int day) {
    if (!dailyRewards || day < 1 || size_t(day) > dailyRewards->rewards.size()) return;
    const DailyRewards::Reward& r = dailyRewards->GetReward(day);
    show(panelReward, true);
    if (imageReward) imageReward->sprite = r.sprite;
    setText(textReward, r.reward >= 1 ? fmt::format("You got {} {}!", r.reward, r.unit) : fmt::format("You got {}!", r.unit));
    for (const Ref<DailyRewardTile>& tile : tiles)
        if (tile && tile->day == day)
            if (GameObject* marker = tile->claimMarker()) marker->setActive(false);
}

void DailyRewardsInterface::OnClaimClick() {
    if (!dailyRewards) return;
    // Read before the claim, because ClaimPrize ends with a check that brings `availableReward`
    // back to 0. Without a claimable day the call still goes through, to log its error, and the
    // view stays untouched.
    const bool claimable = dailyRewards->availableReward > 0;
    dailyRewards->ClaimPrize();
    if (!claimable) return;
    readyToClaim = false;
    UpdateUI();
}

void DailyRewardsInterface::OnCloseClick() {
    show(canvas, false);
}

void DailyRewardsInterface::OnCloseRewardClick() {
    show(panelReward, false);
    if (mayOpenByItself() && dailyRewards) show(canvas, dailyRewards->keepOpen);
}

void DailyRewardsInterface::OnWatchVideoClick() {
    if (GamePlatform::current().reachability().reachability() == platform::NetworkReachability::NotReachable)
        return;
    // This only asks for the ad; the calendar's clock doesn't move here.
    requestRewardedAd(RewardType::AdvanceDay);
}

void DailyRewardsInterface::_OnAdvanceDayClick() {
    // No repaint is needed here: the next update finds the time left used up and calls UpdateUI.
    if (dailyRewards) dailyRewards->AdvanceOneDay();
}

}  // namespace rr::game

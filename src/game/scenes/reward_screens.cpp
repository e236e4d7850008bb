/*
 * Builds the menu's reward screens: the daily calendar, the lucky wheel, the store's reward popup
 * and the main panel's buttons that lead to the first two. Each screen pairs a controller
 * component with a panel of widgets, and its buttons call controller methods by name, so those
 * strings must match the names the methods are bound under. The calendar and the popup are given
 * pointers to their parts as these are made, while most of the wheel's are left to
 * `wireReferences`. The ad manager is connected last, because it looks up finished panels on the
 * canvas.
 */
#include "game/scenes/reward_screens.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/wiring.h"
#include "engine/ui/graphic.h"
#include "engine/ui/scroll_rect.h"
#include "game/ads/ads_manager.h"
#include "game/core/palette.h"
#include "game/core/ui_build.h"
#include "game/menus/daily_rewards.h"
#include "game/menus/daily_rewards_interface.h"
#include "game/menus/fortune_wheel_manager.h"
#include "game/menus/main_manager.h"
#include "game/menus/panel_toggle.h"
#include "game/menus/reward_listeners.h"
#include "game/menus/reward_values.h"
#include "game/menus/store_rewarded_controller.h"

namespace rr::game {

namespace {

using build::button;
using build::element;
using build::image;
using build::stretched;
using build::text;
using palette::kAccent;
using palette::kCard;
using palette::kGold;
using palette::kHighlight;


/// The reward screens cover the menu: only a hint of it shows through.
constexpr Color kScreenBackdrop{0.05f, 0.06f, 0.09f, 0.97f};
constexpr Color kAdGreen{0.2f, 0.75f, 0.3f, 1};

// The button's own object must carry an Image, as the result is used without a check.
void tint(ui::Button& b, Color c) {
    b.gameObject().getComponent<ui::Image>()->color = c;
}

// ---- the wheel

constexpr float kWheelRadius = 230;
// Left of the middle, the wheel covers x -460 to 0, which leaves the right half to the controls,
// 460 wide around x 330.
constexpr Vec2 kWheelAt{-230, -20};
constexpr Color kSectorColors[] = {{0.86f, 0.25f, 0.22f, 1}, {0.98f, 0.66f, 0.16f, 1}, {0.22f, 0.62f, 0.9f, 1},
                                   {0.3f, 0.75f, 0.35f, 1}};

/// The wheel's face: sector k is drawn where the pointer stands once the wheel has turned to k's
/// landing angle, i.e. centred that many degrees clockwise of the top.
void buildWheelFace(Runtime& rt, GameObject& circle, FortuneWheelManager& wheel) {
    // The wheel's sectors must be filled in before this runs: their count sets the share of each
    // one, and each sector stores a pointer to the label made for it here. The images are stacked
    // in the order they are created, so the rim goes first and the hub last.
    const size_t n = wheel.Sectors.size();
    const float share = 360.f / float(n);
    image(rt, "Rim", circle, {}, {2 * kWheelRadius + 24, 2 * kWheelRadius + 24}, {0.95f, 0.9f, 0.8f, 1}).sprite =
        "circle";
    for (size_t k = 0; k < n; ++k) {
        // The colours repeat every four sectors. With an odd count the last sector moves on by
        // one, since it could otherwise match the first: of five sectors, index 4 would take
        // colour 0 again and takes colour 1 instead.
        const float centre = float(wheel.landingAngle(int(k)));
        ui::Image& sector = image(rt, fmt::format("Sector{}", k + 1), circle, {}, {2 * kWheelRadius, 2 * kWheelRadius},
                                  kSectorColors[(k + (n % 2 && k + 1 == n ? 1 : 0)) % std::size(kSectorColors)]);
        sector.sprite = "circle";
        sector.fillMethod = ui::FillMethod::Radial360;
        sector.fillOrigin = 2;  // from the top, clockwise
        // Each sector is a full-size disc of which one n-th is filled, so the discs can all share
        // the wheel's centre and differ just in their turn.
        sector.setFillAmount(1.f / float(n));
        sector.raycastTarget = false;
        // The fill starts at the top and runs clockwise, so the disc is turned to half a share
        // before the centre; a negative z angle turns clockwise. With eight sectors and a centre
        // of 90, the turn is 67.5 and the slice covers 67.5 to 112.5.
        sector.gameObject().transform().setLocalEulerAngles({0, 0, -(centre - share / 2)});

        // The angle counts clockwise from the top, which is why sine gives x and cosine gives y. A
        // centre of 90 puts the label at about {156, 0}, to the right of the hub.
        const float a = centre * float(M_PI) / 180.f;
        const float r = kWheelRadius * 0.68f;
        // The texts are drawn upright however their box is turned, so a square box holds one at any turn.
        ui::Text& label = text(rt, "Value", circle, {r * std::sin(a), r * std::cos(a)}, {96, 96}, "", 34);
        label.gameObject().transform().setLocalEulerAngles({0, 0, -centre});
        label.raycastTarget = false;
        wheel.Sectors[k].ValueTextObject = &label.gameObject();
    }
    // Made after the sectors so that it covers the point where their tips meet.
    ui::Image& hub = image(rt, "Hub", circle, {}, {90, 90}, {0.95f, 0.9f, 0.8f, 1});
    hub.sprite = "circle";
    image(rt, "HubCoin", circle, {}, {60, 60}, Color::white()).sprite = "coin";
}

// Builds the wheel's panel from the inside out: sectors first, then the face drawn from them, the
// controls and the two result panels, and at the end the wiring, which needs the finished tree.
void buildWheel(Runtime& rt, GameObject& canvas, const WheelValues& values) {
    GameObject& spin = build::shadedPanel(rt, "SpinPanel", canvas, kScreenBackdrop);
    GameObject& go = rt.createObject("FortuneWheelManager", &spin.transform());
    auto& wheel = go.addComponent<FortuneWheelManager>();
    wheel.TimerMaxHours = values.hours;
    wheel.TimerMaxMinutes = values.minutes;
    wheel.TimerMaxSeconds = values.seconds;
    for (const WheelSectorValue& v : values.sectors) {
        FortuneWheelSector s;
        s.RewardValue = v.coins;
        s.Probability = v.weight;
        // The coin amount is bound into the callback when the sector is made, so a later change to
        // RewardValue alone would not change what the callback passes to RewardCoins.
        s.RewardCallback.push_back(ui::Binding::to(wheel, "RewardCoins", Value(v.coins)));
        wheel.Sectors.push_back(s);
    }

    text(rt, "SpinTitle", spin, {0, 305}, {700, 70}, "LUCKY WHEEL", 56, kAccent);
    // An empty holder for everything that turns with the wheel. The pointer is a child of the
    // panel instead, so it stays still while this one rotates.
    GameObject& circle = element(rt, "Circle", spin, kWheelAt, {2 * kWheelRadius, 2 * kWheelRadius}).gameObject();
    buildWheelFace(rt, circle, wheel);
    // The pointer: a gold diamond pointing down onto the top of the wheel.
    ui::Image& pointer = image(rt, "Pointer", spin, {kWheelAt.x, kWheelAt.y + kWheelRadius + 8}, {44, 44}, kGold);
    // Turned by 45 degrees, the 44-wide square stands on a corner. Its centre is 8 above the
    // wheel's edge and its half diagonal about 31, so the tip reaches some 23 into the wheel.
    pointer.gameObject().transform().setLocalEulerAngles({0, 0, 45});
    pointer.raycastTarget = false;

    GameObject& side = element(rt, "SpinControls", spin, {330, -20}, {460, 560}).gameObject();
    GameObject& coins = image(rt, "WheelCoins", side, {0, 220}, {300, 64}, kCard).gameObject();
    image(rt, "CoinIcon", coins, {-110, 0}, {44, 44}, Color::white()).sprite = "coin";
    text(rt, "CurrentCoinsText", coins, {20, 0}, {220, 56}, "0", 36, kHighlight);
    text(rt, "DeltaCoinsText", side, {0, 160}, {300, 50}, "", 38, kGold);

    GameObject& timer = element(rt, "NextTurnTimerWrapper", side, {0, 90}, {420, 80}).gameObject();
    text(rt, "NextTurnLabel", timer, {0, 20}, {420, 36}, "NEXT FREE SPIN", 24);
    text(rt, "NextFreeTurnTimerText", timer, {0, -18}, {420, 44}, "Ready!", 38, kHighlight);

    // The wheel lights its turn buttons white when they can be pressed and dims them when not, so their
    // faces are white and their labels dark.
    for (auto [name, label] : {std::pair{"FreeTurnButton", "FREE SPIN"}, {"PaidTurnButton", "SPIN  500"}}) {
        // Both turn buttons take the same spot and call the same method. The 500 is fixed label
        // text, not read from the wheel, so it has to be kept in step with the price charged
        // there.
        ui::Button& b = button(rt, name, side, {0, -10}, {300, 90}, label, wheel, "TurnWheelButtonClick");
        b.gameObject().getComponent<ui::Image>()->sprite = "rounded";
        // Relies on `build::button` naming its text child "Label".
        b.gameObject().transform().find("Label")->gameObject().getComponent<ui::Text>()->color = palette::kDeepScreen;
    }
    tint(button(rt, "adBtn", side, {0, -120}, {300, 80}, "SPIN (AD)", wheel, "WatchAdToSpin"),
         kAdGreen);
    button(rt, "backBnt", spin, {-560, 300}, {130, 60}, "BACK", wheel, "BackSpin");

    // The result panels are made after the controls, and the doubled notice after the win panel,
    // so each one covers what was made before it.
    GameObject& win = build::shadedPanel(rt, "adPanel", spin, palette::kLockShade);
    GameObject& card = image(rt, "WinCard", win, {0, 0}, {700, 360}, kCard).gameObject();
    image(rt, "WinCoin", card, {0, 110}, {90, 90}, Color::white()).sprite = "coin";
    text(rt, "amountText", card, {0, 10}, {640, 100}, "", 34, kHighlight);
    tint(button(rt, "DoubleButton", card, {-160, -110}, {290, 80}, "DOUBLE (AD)", wheel, "DoubleONAd"),
         kAdGreen);
    // The toggle is added here, as the button's target, and told which panel it closes further
    // down.
    button(rt, "WinCloseButton", card, {160, -110}, {290, 80}, "COLLECT", win.addComponent<PanelToggle>(), "Close");
    GameObject& doubled = build::shadedPanel(rt, "claimPanel", spin, palette::kLockShade);
    GameObject& doubledCard = image(rt, "DoubledCard", doubled, {}, {600, 240}, kCard).gameObject();
    text(rt, "DoubledText", doubledCard, {0, 40}, {560, 60}, "REWARD DOUBLED!", 44, kGold);
    button(rt, "DoubledOk", doubledCard, {0, -60}, {200, 70}, "OK", doubled.addComponent<PanelToggle>(), "Close");
    // The double's notice closes the win panel beneath it too.
    win.getComponent<PanelToggle>()->panel = &win;
    doubled.getComponent<PanelToggle>()->panel = &doubled;
    doubledCard.transform().find("DoubledOk")->gameObject().getComponent<ui::Button>()->onClick.push_back(
        ui::Binding::to(*win.getComponent<PanelToggle>(), "Close"));

    wheel.SpinPanel = &spin;
    // The texts, buttons and panels above are not assigned to the wheel by hand, so this has to
    // follow the last of them. A problem is logged and the build carries on.
    for (const std::string& problem : wireReferences(wheel, spin)) rt.log().error(problem);
    win.setActive(false);
    doubled.setActive(false);
    // The panel stays active while closed, so the wheel's timer runs under the menu.
    spin.transform().setLocalScale({0, 0, 0});
}

// ---- the daily calendar

constexpr Vec2 kTileSize{190, 270};
// Tiles are 190 wide, so this step leaves 20 between neighbours.
constexpr float kTileStep = 210;

// Builds one day's tile at `x`, measured from the middle of the row, and stores pointers to its
// parts in the tile component. The texts start empty and the colours for the tile's states are
// just set here, not applied.
DailyRewardTile& buildTile(Runtime& rt, GameObject& row, DailyRewardsInterface& ui, int day, float x) {
    ui::Image& bg = image(rt, fmt::format("Day{}", day), row, {x, 0}, kTileSize, Color::white());
    bg.sprite = "rounded";
    GameObject& tileObject = bg.gameObject();
    auto& tile = tileObject.addComponent<DailyRewardTile>();
    tile.day = day;
    tile.background = &bg;
    // The first child holds the picture, then the claimable day's mark.
    GameObject& frame = stretched(rt, "Frame", tileObject).gameObject();
    tile.landscape = &image(rt, "Landscape", frame, {0, 20}, {160, 130}, Color::white());
    tile.landscape->sprite = "gradient";
    GameObject& marker = image(rt, "ClaimMarker", frame, {70, 120}, {44, 44}, palette::kFailRed).gameObject();
    marker.getComponent<ui::Image>()->sprite = "circle";
    text(rt, "Mark", marker, {}, {44, 44}, "!", 30);
    marker.setActive(false);
    // Created after the frame, so it lies over the picture as a faint white sheet; it ignores
    // raycasts to let presses through.
    ui::Image& glow = image(rt, "Highlight", tileObject, {}, kTileSize, {1, 1, 1, 0.18f});
    glow.sprite = "rounded";
    glow.raycastTarget = false;
    tile.highlight = &glow.gameObject();
    tile.textDay = &text(rt, "DayText", tileObject, {0, 108}, {180, 40}, "", 30);
    tile.imageReward = &image(rt, "RewardImage", tileObject, {0, 20}, {80, 80}, Color::white());
    tile.textReward = &text(rt, "AmountText", tileObject, {0, -58}, {180, 40}, "", 28, kHighlight);
    tile.textTimeDue = &text(rt, "CountdownText", tileObject, {0, -86}, {180, 26}, "", 22);
    // The video button of each tile calls the same method on the shared interface and passes no
    // day with it.
    tile.buttonWatchVideo =
        &button(rt, "WatchVideoButton", tileObject, {0, -114}, {170, 34}, "UNLOCK (AD)", ui, "OnWatchVideoClick")
             .gameObject();
    tint(*tile.buttonWatchVideo->getComponent<ui::Button>(), kAdGreen);
    tile.claimColor = {0.85f, 0.42f, 0.06f, 1};
    tile.landscapeColor = {0.55f, 0.8f, 1, 1};
    tile.unclaimedColor = {0.22f, 0.26f, 0.36f, 1};
    return tile;
}

void buildCalendar(Runtime& rt, GameObject& canvas, MainManager& mm, const DailyRewardValues& values) {
    GameObject& calendarObject = rt.createObject("DailyRewards", &canvas.transform());
    auto& calendar = calendarObject.addComponent<DailyRewards>();
    calendar.worldClockUrl = worldClockAddress(rt);
    // The order of the values is the order of the days: entry i belongs to the tile built below
    // with day i + 1.
    for (const DailyRewardValue& v : values.days) calendar.rewards.push_back({v.unit, v.amount, v.sprite});

    GameObject& host = rt.createObject("DailyRewardsInterface", &canvas.transform());
    auto& ui = host.addComponent<DailyRewardsInterface>();
    ui.dailyRewards = &calendar;
    for (const char* listener : {"DailyRewardsManager", "IntegrationDailyRewards", "IntegrationTimedRewards"})
        rt.createObject(listener, &canvas.transform());
    // The objects are found again by the names they were just created under, so these strings must
    // match the list above.
    rt.find("DailyRewardsManager")->addComponent<DailyRewardsManager>();
    rt.find("IntegrationDailyRewards")->addComponent<IntegrationDailyRewards>();
    rt.find("IntegrationTimedRewards")->addComponent<IntegrationTimedRewards>();
    rt.createObject("TimedRewards", &canvas.transform()).addComponent<TimedRewards>();

    GameObject& daily = build::shadedPanel(rt, "DailyRewardCanvas", canvas, kScreenBackdrop);
    ui.canvas = &daily;
    text(rt, "DailyTitle", daily, {0, 290}, {700, 70}, "DAILY REWARDS", 56, kAccent);
    ui::RectTransform& viewport = element(rt, "Viewport", daily, {0, 30}, {1160, 320});
    viewport.gameObject().addComponent<ui::Image>().color = {0, 0, 0, 0.2f};
    // Hides the tiles that lie outside the 1160-wide viewport while the row is scrolled.
    viewport.gameObject().addComponent<ui::Mask>();
    // One step per day plus 20, so the margin at both ends equals the gap between tiles. Seven
    // days give 1490, wider than the viewport, and the row can then be scrolled.
    const float width = kTileStep * float(values.days.size()) + 20;
    ui::RectTransform& content = element(rt, "Content", viewport.gameObject(), {0, 0}, {width, 320}, {0, 0.5f});
    // With anchor and pivot on the left edge, the row starts flush with the viewport's left side,
    // showing day 1 first.
    content.pivot = {0, 0.5f};
    auto& scroll = daily.addComponent<ui::ScrollRect>();
    scroll.viewport = &viewport;
    scroll.content = &content;
    scroll.vertical = false;
    ui.scrollRect = &scroll;
    // Tile positions count from the row's middle, hence the half width taken off. With seven days
    // the centres run from -630 to 630, and the first tile's left edge at -725 is 20 inside the
    // row's edge at -745.
    for (size_t i = 0; i < values.days.size(); ++i)
        ui.tiles.push_back(&buildTile(rt, content.gameObject(), ui, int(i) + 1,
                                      kTileStep * (float(i) + 0.5f) + 10 - width / 2));

    ui.textTimeDue = &text(rt, "TimeDueText", daily, {0, -170}, {1000, 44}, "", 30, kHighlight);
    // CLAIM and CLOSE occupy the same spot, and the interface holds both so that it can choose
    // between them.
    ui.buttonClaim = &button(rt, "ClaimButton", daily, {0, -250}, {260, 80}, "CLAIM", ui, "OnClaimClick");
    tint(*ui.buttonClaim, kAccent);
    ui.buttonClose = &button(rt, "CloseButton", daily, {0, -250}, {260, 80}, "CLOSE", ui, "OnCloseClick");
    button(rt, "DailyBack", daily, {-560, 290}, {130, 60}, "BACK", ui, "OnCloseClick");
    auto& buttons = daily.addComponent<myClaim>();
    buttons.claimbtn = ui.buttonClaim;

    // Made last on the calendar so that it covers the tiles and buttons. Its two buttons go to
    // different objects: doubling to the main manager, OK to the calendar's interface.
    GameObject& reward = build::shadedPanel(rt, "RewardPanel", daily, palette::kLockShade);
    GameObject& card = image(rt, "RewardCard", reward, {}, {640, 380}, kCard).gameObject();
    ui.imageReward = &image(rt, "RewardImage", card, {0, 100}, {110, 110}, Color::white());
    ui.textReward = &text(rt, "RewardText", card, {0, -5}, {600, 60}, "", 40, kGold);
    tint(button(rt, "DoubleDailyButton", card, {-160, -115}, {290, 80}, "DOUBLE (AD)", mm, "Get2xDailyReward"),
         kAdGreen);
    ui.buttonCloseReward = &button(rt, "RewardOk", card, {160, -115}, {290, 80}, "OK", ui, "OnCloseRewardClick");
    ui.panelReward = &reward;
    // Switched off separately from the calendar, or it would appear together with it the first
    // time the calendar is activated.
    reward.setActive(false);
    daily.setActive(false);
    mm.dailyrewardInterface = &ui;
}

/// The main panel's doors to the calendar and the wheel. The calendar's button rests off screen until
/// the menu's entrance brings it in.
void buildMenuButtons(Runtime& rt, GameObject& main, MainManager& mm) {
    GameObject& landscape = stretched(rt, "DailyRewardLandscape", main).gameObject();
    // The slot marks the place in the layout and the button sits 800 to its left, at -1360 from
    // the middle. Moving the button to x 0 within the slot brings it into place.
    GameObject& place = element(rt, "CheckdailyRewardButtonSlot", landscape, {-560, 30}, {150, 70}).gameObject();
    tint(button(rt, "CheckdailyRewardButton", place, {-800, 0}, {150, 70}, "DAILY", mm, "CheckDailyReward"), kAccent);
    tint(button(rt, "DailySpinButton", landscape, {-560, -60}, {150, 70}, "WHEEL", mm, "CheckDailySpin"), kAccent);
}

void buildStorePopup(Runtime& rt, GameObject& canvas) {
    GameObject& host = rt.createObject("StoreRewardedController", &canvas.transform());
    auto& store = host.addComponent<StoreRewardedController>();
    GameObject& popup = build::shadedPanel(rt, "RewardedPopup", canvas, palette::kLockShade);
    GameObject& card = image(rt, "PopupCard", popup, {}, {640, 400}, kCard).gameObject();
    image(rt, "PopupCoin", card, {0, 120}, {90, 90}, Color::white()).sprite = "coin";
    store.RewardedPopupText = &text(rt, "RewardedPopupText", card, {0, 35}, {600, 60}, "", 36, kGold);
    ui::Button& claim = button(rt, "RewardedPopupButton", card, {0, -55}, {240, 76}, "", store, "closePopup");
    tint(claim, kAccent);
    // The claim button gets a text of its own that the controller can reach by pointer, and the
    // standard label is switched off below so that the two don't overlap.
    store.RewardedPopupButtonText = &text(rt, "RewardedPopupButtonText", claim.gameObject(), {}, {240, 76}, "", 30);
    claim.gameObject().transform().find("Label")->gameObject().setActive(false);
    ui::Button& again = button(rt, "WatchAgainBtn", card, {0, -145}, {240, 60}, "AGAIN (AD)", store, "watchAgian");
    tint(again, kAdGreen);
    store.WatchAgainBtn = &again.gameObject();
    store.RewardedPopup = &popup;
    // Hidden once its parts have been handed to the controller, which sits on a separate object
    // and so stays active.
    popup.setActive(false);
}

}  // namespace

void buildRewardScreens(Runtime& rt, GameObject& canvas, MainManager& mm) {
    // Without a main panel just the two menu buttons are left out; the screens themselves are
    // still built.
    if (GameObject* main = findDescendant(canvas, "MainPanel")) buildMenuButtons(rt, *main, mm);
    buildCalendar(rt, canvas, mm, loadDailyRewardValues(rt));
    buildWheel(rt, canvas, loadWheelValues(rt));
    buildStorePopup(rt, canvas);
    // The ad manager outlives the menu: each visit hands it this visit's panels, and leaving the
    // calendar goes through its timed interstitial.
    if (AdsManager* ads = AdsManager::instance.get()) {
        // These lookups depend on the calendar and the wheel having been built above. Without an
        // ad manager this block is skipped, and the close buttons keep just their own action.
        ads->dailyrewardspanel = findDescendant(canvas, "DailyRewardCanvas");
        ads->dailyspinpanel = findDescendant(canvas, "SpinPanel");
        // The ad manager's call is added to the close action already bound to each button. The
        // lookup searches the whole canvas and its result is used unchecked, so both names must
        // exist there and belong to the calendar.
        for (const char* close : {"CloseButton", "DailyBack"})
            findDescendant(canvas, close)->getComponent<ui::Button>()->onClick.push_back(
                ui::Binding::to(*ads, "Dailyrewards_back"));
    }
    // The double of a daily reward is announced over the calendar.
    if (GameObject* doubled = findDescendant(canvas, "DoubleReceivedPanel")) doubled->transform().setAsLastSibling();
}

}  // namespace rr::game

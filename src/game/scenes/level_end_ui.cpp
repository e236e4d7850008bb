#include "game/scenes/level_end_ui.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <tuple>

#include "engine/anim/animator.h"
#include "engine/core/wiring.h"
#include "engine/ui/ui_tween.h"
#include "game/core/banner_clearance.h"
#include "game/core/palette.h"
#include "game/core/ui_build.h"
#include "game/menus/garage_values.h"
#include "game/race/animation_manager.h"
#include "game/race/countdown.h"
#include "game/race/fail_reason.h"
#include "game/race/gift_bike_name.h"
#include "game/race/level_manager.h"
#include "game/race/reward_index.h"
#include "game/riding/bike_rig.h"
#include "game/riding/bike_tuning.h"
#include "game/world/bike_turntable.h"

namespace rr::game::build {

namespace {

using palette::kAccent;
using palette::kGold;

// Resting places off screen, as anchored offsets from where each part settles.
constexpr Vec2 kAbove{0, 900};
constexpr Vec2 kLeft{-1500, 0};
constexpr Vec2 kRight{1500, 0};
constexpr Vec2 kBelow{0, -700};

ui::RectTransform& anchoredAt(ui::RectTransform& r, Vec2 anchor) {
    r.setAnchors(anchor);
    return r;
}

ui::RectTransform& rectOf(Component& c) {
    return *c.gameObject().getComponent<ui::RectTransform>();
}

/// A statistic row: a bar that slides in from `from` to its anchor, with the level manager's text on it.
ui::Text& statRow(Runtime& rt, GameObject& parent, const std::string& row, const std::string& textName,
                  float anchorY, Vec2 from, const std::string& placeholder) {
    auto& r = anchoredAt(element(rt, row, parent, from, {640, 56}), {0.5f, anchorY});
    r.gameObject().addComponent<ui::Image>().color = palette::kEndRow;
    return text(rt, textName, r.gameObject(), {}, {620, 56}, placeholder, type::kSmall);
}

ui::Button& bottomButton(Runtime& rt, const std::string& name, GameObject& parent, float anchorX,
                         const std::string& label, Component& target, const std::string& op) {
    ui::Button& b = button(rt, name, parent, kBelow, {200, 70}, label, target, op);
    anchoredAt(rectOf(b), {anchorX, 0.1f});
    return b;
}

ui::RectTransform& overscan(ui::RectTransform& backdrop) {
    backdrop.sizeDelta = {2000, 2000};
    return backdrop;
}

/// A level-end screen whose panel the medium rectangle would cover moves left of it, whole; the panel's
/// own entrance is left alone.
void keepClearOfBanners(GameObject& root, ui::RectTransform& panel) {
    auto& clear = root.addComponent<BannerClearance>();
    clear.away = BannerClearance::Away::Left;
    clear.bounds = &panel;
}

void buildClearPanel(Runtime& rt, GameObject& canvas, LevelManager& lm, LevelEndUi& out) {
    GameObject& root = stretched(rt, "ClearPanel", canvas).gameObject();
    out.clearPanel = &root;
    lm.ClearPanel = &root;

    // The backdrops reach well past the screen, so they still cover it when the screen steps aside from a
    // banner.
    ui::Image& backdrop = overscan(stretched(rt, "LevelClearPanelBG", root)).gameObject().addComponent<ui::Image>();
    backdrop.color = palette::kClearShade;

    auto& panel = element(rt, "LevelClearPanel", root, kAbove, {760, 620});
    panel.gameObject().addComponent<ui::Image>().color = palette::kEndPanel;
    keepClearOfBanners(root, panel);
    GameObject& p = panel.gameObject();

    auto& heading = anchoredAt(element(rt, "MissionSuccess", p, kRight, {700, 80}), {0.5f, 0.88f});
    text(rt, "Heading", heading.gameObject(), {}, {700, 80}, "MISSION SUCCESS", type::kTitle, kGold);

    GameObject& stars = anchoredAt(element(rt, "Stars", p, {}, {300, 70}), {0.5f, 0.74f}).gameObject();
    lm.Stars.clear();
    for (int i = 0; i < 3; ++i) {
        // Each star lights up over its dark place.
        const Vec2 at{float(i - 1) * 90, 0};
        image(rt, "StarPlace" + std::to_string(i + 1), stars, at, {64, 64}, palette::kTrack).sprite =
            "icon_star";
        ui::Image& lit = image(rt, "Star" + std::to_string(i + 1), stars, at, {64, 64}, kGold);
        lit.sprite = "icon_star";
        GameObject& star = lit.gameObject();
        star.setActive(false);
        lm.Stars.push_back(&star);
    }

    GameObject& props = stretched(rt, "LevelClearPropertiesPanel", p).gameObject();
    lm.AirTimeAmount = &statRow(rt, props, "AirTime", "AirTimeAmount", 0.6f, kLeft, "Air time: 0.00 seconds");
    lm.WheelieAmount =
        &statRow(rt, props, "WheelieTime", "WheelieAmount", 0.5f, kRight, "Wheelie time: 0.00 seconds");
    lm.FlipsAmount = &statRow(rt, props, "Flips", "FlipsAmount", 0.4f, kLeft, "Flips: 00");
    ui::Text& reward =
        statRow(rt, props, "TotalReward", "RewardAmount", 0.29f, kRight, "Total Reward: 0 Coins");
    reward.color = kGold;
    lm.RewardAmount = &reward;
    // The total grows to full size once it has slid in.
    reward.transform().parent()->setLocalScale({0.8f, 0.8f, 1});

    ui::Button& twice =
        button(rt, "GetDoubleRewardButton", props, {}, {260, 50}, "2X REWARD", lm, "GiveDoubleAward");
    anchoredAt(rectOf(twice), {0.5f, 0.2f});
    lm.GetDoubleRewardButton = &twice;
    lm.doubleAward = &twice;
    auto receivedPanel = [&](const std::string& name, const std::string& textName,
                             Ref<GameObject>& panelField, Ref<ui::Text>& textField) {
        ui::Image& received = image(rt, name, props, {}, {300, 50}, palette::kEndRow);
        anchoredAt(rectOf(received), {0.85f, 0.29f});
        textField = &text(rt, textName, received.gameObject(), {}, {300, 50}, "+0", type::kBody, kGold);
        received.gameObject().setActive(false);
        panelField = &received.gameObject();
    };
    receivedPanel("DoubleRewardReceivedPanel", "doubleRewardPanelText", lm.DoubleRewardReceivedPanel,
                  lm.doubleRewardPanelText);
    receivedPanel("DoubleRewardReceivedPanel2", "doubleRewardPanelText2", lm.DoubleRewardReceivedPanel2,
                  lm.doubleRewardPanelText2);

    ui::Button& rate = button(rt, "RateButton", p, {}, {150, 50}, "RATE US", lm, "OpenRateUsLink");
    anchoredAt(rectOf(rate), {0.86f, 0.74f});

    bottomButton(rt, "HomeButton", p, 0.2f, "HOME", lm, "Home");
    bottomButton(rt, "RestartButton", p, 0.5f, "RESTART", lm, "Restart");
    bottomButton(rt, "NextButton", p, 0.8f, "NEXT", lm, "Next");
    // The tournament shows this one in place of Next and binds it to its own next race.
    auto& nextTournament =
        anchoredAt(element(rt, "NextTournamentButton", p, kBelow, {200, 70}), {0.8f, 0.1f});
    nextTournament.gameObject().addComponent<ui::Image>().color = kAccent;
    nextTournament.gameObject().addComponent<ui::Button>();
    text(rt, "Label", nextTournament.gameObject(), {}, {200, 70}, "NEXT RACE", type::kBody);
    nextTournament.gameObject().setActive(false);

    root.setActive(false);
}

void buildFailedPanel(Runtime& rt, GameObject& canvas, LevelManager& lm, LevelEndUi& out) {
    GameObject& root = stretched(rt, "FailedPanel", canvas).gameObject();
    out.failedPanel = &root;
    lm.FailedPanel = &root;

    // Unlike the clear screen, the failed screen rests in view: a crash or a time-out shows it as it
    // stands, and only a lost steel ball slides it in (from beyond the screen's edges).
    overscan(stretched(rt, "LevelFailPanelBG", root)).gameObject().addComponent<ui::Image>().color = palette::kFailShade;
    auto& panel = element(rt, "LevelFailPanel", root, {}, {700, 420});
    panel.gameObject().addComponent<ui::Image>().color = palette::kEndPanel;
    keepClearOfBanners(root, panel);
    text(rt, "Heading", panel.gameObject(), {0, 110}, {660, 90}, "LEVEL FAILED", type::kTitle,
         palette::kFailRed);
    auto& reason = panel.gameObject().addComponent<FailReasonText>();
    reason.label = &text(rt, "FailReason", panel.gameObject(), {0, 30}, {660, 50}, "", type::kLabel);

    // The buttons slide in on their own, to a row along the panel's foot and inside its edges: they
    // rest in a frame of the panel's size, so the row stays on the panel on a screen of any shape.
    GameObject& row = element(rt, "LevelFailButtons", root, {}, {700, 420}).gameObject();
    for (auto [name, label, op, x] : {std::tuple{"FailedSkipButton", "SKIP", "SkipLevel", 0.17f},
                                      std::tuple{"FailedHomeButton", "HOME", "Home", 0.5f},
                                      std::tuple{"FailedRestartButton", "RESTART", "Restart", 0.83f}}) {
        ui::Button& b = button(rt, name, row, {}, {200, 70}, label, lm, op);
        anchoredAt(rectOf(b), {x, 0.17f});
    }
    root.setActive(false);
}

// The offered bike on a turntable of its own, far below the course, seen by a camera of its own while
// the gift panel is up (the level manager switches the main camera off for it).
void buildGiftView(Runtime& rt, Transform* sceneRoot, LevelManager& lm, const BikeTuning& tuning) {
    BikeTurntable view = buildBikeTurntable(rt, sceneRoot, "CarRewardParent", {0, -500, 0}, "CarRewardPanelCamera",
                                            palette::kDeepScreen);
    lm.CarRewardParent = view.root;
    lm.CarRewardPanelCamera = view.camera;
    lm.CarReward.clear();
    for (int n = 1; n <= 6; ++n) {
        GameObject& look = buildBikeLook(rt, &view.turntable->transform(), "Bike" + std::to_string(n), n, tuning, 1, 0);
        look.setActive(false);
        lm.CarReward.push_back(&look);
    }
    view.camera->setActive(false);
    view.root->setActive(false);
}

void buildGiftPanel(Runtime& rt, GameObject& canvas, LevelManager& lm, const BikeTuning& tuning, LevelEndUi& out) {
    buildGiftView(rt, canvas.transform().parent(), lm, tuning);
    GameObject& root = stretched(rt, "CarRewardPanel", canvas).gameObject();
    out.giftPanel = &root;
    lm.CarRewardPanel = &root;
    // Clear, so the bike's own view shows through; it still takes the taps meant for what lies behind.
    root.addComponent<ui::Image>().color = Color{0, 0, 0, 0};
    text(rt, "Heading", root, {0, 280}, {900, 90}, "FREE BIKE!", type::kTitle, kGold);

    // The caption names the bike as the garage does, in the bike's colour.
    auto& caption = root.addComponent<GiftBikeName>();
    caption.label = &text(rt, "BikeName", root, {0, 200}, {700, 70}, "", type::kHeading, kAccent);
    const GarageValues garage = loadGarageValues(rt);
    for (size_t i = 0; i < lm.CarReward.size(); ++i) {
        caption.bikes.push_back(lm.CarReward[i]);
        caption.names.push_back(garage.bikes[i].name);
        caption.colors.push_back(garage.bikes[i].color);
    }
    button(rt, "ClaimBikeButton", root, {140, -200}, {240, 80}, "CLAIM", lm, "GiveCarReward");
    button(rt, "NoThanksButton", root, {-140, -200}, {240, 80}, "NO THANKS", lm, "GiveCarRewardNO");

    // Five seconds ticking down beside the offer; the panel's entrance starts it each time it opens.
    text(rt, "OfferEndsText", root, {-40, -300}, {400, 50}, "OFFER ENDS IN", type::kSmall);
    auto& timer = root.addComponent<TimeCounter>();
    timer.timerText = &text(rt, "OfferTimerText", root, {150, -300}, {80, 50}, "5", type::kBody, kGold);
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "GiftIn";
    clip->length = 0.3f;
    clip->track(TrackProperty::LocalScale, "BikeName", {{0, {0.6f, 0.6f, 1}}, {0.3f, {1, 1, 1}}});
    clip->event(0, "StartTimer");
    auto ctl = std::make_shared<AnimatorController>();
    ctl->state("GiftIn", clip);
    root.addComponent<Animator>().setController(ctl);
    root.setActive(false);
}

/// The double-reward offer: a marker sweeps across x2, x3, x4, x3, x2 and tells the offer which
/// multiplier it is over; the button asks for the ad that pays the one it stopped on.
void buildOfferPanel(Runtime& rt, GameObject& canvas, LevelEndUi& out) {
    GameObject& root = stretched(rt, "Reward2xPanel", canvas).gameObject();
    out.offerPanel = &root;
    root.addComponent<ui::Image>().color = Color{0.02f, 0.02f, 0.04f, 0.7f};
    auto& offer = root.addComponent<RewardIndex>();
    out.rewardIndex = &offer;

    GameObject& bar = image(rt, "MultiplierBar", root, {0, 60}, {600, 60}, palette::kEndRow).gameObject();
    static constexpr int kZones[] = {2, 3, 4, 3, 2};
    for (int i = 0; i < 5; ++i)
        text(rt, "x" + std::to_string(kZones[i]) + "_" + std::to_string(i), bar, {float(i - 2) * 120, 0},
             {120, 60}, "x" + std::to_string(kZones[i]), type::kBody, kGold);

    ui::RectTransform& marker = rectOf(image(rt, "Indicator", bar, {-290, 45}, {16, 40}, kAccent));
    Ref<RewardIndex> target(&offer);
    ui::RectTransform* m = &marker;
    auto lastZone = std::make_shared<int>(-1);
    ui::doAnchorPosX(marker, 290, 1.2f)
        .setEase(Ease::Linear)
        .setLoops(-1, LoopType::Yoyo)
        .onUpdate([target, m, lastZone] {
            if (!target || !target->isActiveAndEnabled()) return;
            const int zone = std::clamp(int(std::floor((m->anchoredPosition.x + 300) / 120)), 0, 4);
            if (zone == *lastZone) return;
            *lastZone = zone;
            switch (kZones[zone]) {
                case 2:
                    target->Index2();
                    break;
                case 3:
                    target->Index3();
                    break;
                default:
                    target->Index4();
                    break;
            }
        });

    ui::Button& get = button(rt, "GetRewardButton", root, {0, -60}, {420, 80}, "", offer, "updateReward");
    ui::Text* caption = get.gameObject().transform().child(0).gameObject().getComponent<ui::Text>();
    caption->text = RewardIndex::caption(0);
    offer.RewardText = caption;
    button(rt, "SkipRewardButton", root, {0, -170}, {200, 60}, "SKIP", offer, "skipReward2xPanel");
    root.setActive(false);
}

}  // namespace

LevelEndUi levelEndUi(Runtime& rt, GameObject& canvas, LevelManager& lm, const BikeTuning& tuning) {
    LevelEndUi out;
    rt.batch([&] {
        buildClearPanel(rt, canvas, lm, out);
        buildFailedPanel(rt, canvas, lm, out);
        buildGiftPanel(rt, canvas, lm, tuning, out);
        buildOfferPanel(rt, canvas, out);
        out.animation =
            &rt.createObject("AnimationManager", &canvas.transform()).addComponent<AnimationManager>();
        // Wired from the two screens alone: the riding display has parts of the same names.
        out.animation->wireLevelEnd(*out.clearPanel);
        out.problems = out.animation->wireLevelEnd(*out.failedPanel);
    });
    return out;
}

}  // namespace rr::game::build

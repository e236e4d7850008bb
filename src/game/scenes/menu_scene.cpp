#include "game/scenes/menu_scene.h"

#include <array>
#include <string>

#include <fmt/format.h>

#include "engine/core/wiring.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/scroll_rect.h"
#include "game/core/modes.h"
#include "game/core/palette.h"
#include "game/core/ui_build.h"
#include "game/menus/garage_manager.h"
#include "game/menus/garage_values.h"
#include "game/menus/main_manager.h"
#include "game/menus/fill_effects.h"
#include "game/menus/menu_camera_aim.h"
#include "game/menus/screen_fit.h"
#include "game/menus/self_hiding.h"
#include "game/menus/share_network.h"
#include "game/menus/swipe_detector.h"
#include "game/menus/text_animation.h"
#include "game/menus/ui_slide_in.h"
#include "game/race/animation_manager.h"
#include "game/riding/bike_rig.h"
#include "game/riding/bike_tuning.h"
#include "game/scenes/game_scenes.h"
#include "game/scenes/reward_screens.h"
#include "game/scenes/settings_setup.h"
#include "game/scenes/sound_setup.h"
#include "game/scenes/world_build.h"
#include "game/world/bike_turntable.h"
#include "game/world/motion_props.h"
#include "game/world/showroom_camera.h"

namespace rr::game {

namespace {

namespace type = build::type;

using palette::kAccent;
using palette::kCard;
using palette::kHighlight;
using palette::kLevelButton;
using palette::kLockCover;
using palette::kLockShade;

/// Where the bike's stand is: between the menu camera's main and garage places, in front of both.
constexpr Vec3 kStandPosition{1190.6f, 676.6f, -190.4f};

using build::button;
using build::element;
using build::image;
using build::stretched;
using build::text;


GameObject& group(Runtime& rt, const std::string& name, GameObject& parent) {
    return stretched(rt, name, parent).gameObject();
}

/// A group the size of the 16:9 layout hung near its parent's top: of a squarer screen's extra height,
/// most opens below what it holds, clear of the bike on its stand, and a little above, where the small
/// banner comes down over the top of the screen.
GameObject& topBand(Runtime& rt, const std::string& name, GameObject& parent) {
    constexpr float kHung = 0.8f;
    ui::RectTransform& r = element(rt, name, parent, {}, build::kReferenceResolution, {0.5f, kHung});
    r.pivot = {0.5f, kHung};
    return r.gameObject();
}

/// A padlock over a lock's face.
void lockIcon(Runtime& rt, GameObject& lock, Vec2 pos, float size) {
    ui::Image& icon = image(rt, "LockIcon", lock, pos, {size, size}, kHighlight);
    icon.sprite = "icon_lock";
    icon.raycastTarget = false;
}

/// A square button that shows an arrow icon instead of a label.
ui::Button& arrowButton(Runtime& rt, const std::string& name, GameObject& parent, Vec2 pos,
                        const std::string& sprite, Component& target, const std::string& op) {
    ui::Button& b = button(rt, name, parent, pos, {90, 90}, "", target, op);
    ui::Image& icon = image(rt, "Icon", b.gameObject(), {}, {54, 54}, Color::white());
    icon.sprite = sprite;
    icon.raycastTarget = false;
    return b;
}

void addClick(ui::Button& b, Component& target, const std::string& op,
              std::optional<Value> arg = std::nullopt) {
    b.onClick.push_back(ui::Binding::to(target, op, std::move(arg)));
}

// ---- the showroom

struct Showroom {
    GameObject* stand = nullptr;
    GameObject* pivot = nullptr;
    FollowPlayer* follow = nullptr;
    LeftRightMove* showcase = nullptr;
    GameObject* sparks = nullptr;
    GameObject* camera = nullptr;
};

Showroom buildShowroom(Runtime& rt, const GarageValues& values, GarageManager& garage) {
    Showroom s;
    GameObject& world = rt.createObject("Showroom");
    world.transform().setPosition(kStandPosition);

    s.stand = &buildBikeStand(rt, &world.transform(), "Stand");
    build::shape(rt, "Floor", PrimitiveType::Plane, makeMaterial("Floor", ShaderKind::Lit, {0.12f, 0.13f, 0.16f, 1}),
                 {0, -0.12f, 0}, {4, 1, 4}, {}, &world.transform());

    // The bike sways gently on its stand, facing the places the menu camera stops at.
    GameObject& showcase = rt.createObject("LeftRightMove", &world.transform());
    // Turned a little off the garage camera's line, so the bike shows its side as well as its nose.
    showcase.transform().setLocalEulerAngles({0, 245, 0});
    auto& sway = showcase.addComponent<LeftRightMove>();
    sway.delta = 0.08f;
    sway.Xspeed = 0.7f;
    GameObject& bodies = rt.createObject("BikeBodies", &showcase.transform());
    GameObject& transitions = rt.createObject("BikeTransitionBodies", &showcase.transform());
    // The bikes on show are the looks the player rides.
    const BikeTuning tuning = loadBikeTuning(rt);
    for (size_t i = 0; i < GarageValues::kBikes; ++i) {
        const GarageBike& b = values.bikes[i];
        int n = int(i) + 1;
        GameObject& body = buildBikeLook(rt, &bodies.transform(), fmt::format("Bike{}", n), n, tuning, 1, 0);
        garage.BikeBodies.push_back(&body);
        // The reveal copy sits just outside the body: as the cutting plane sweeps across it, the bike
        // seems to be drawn into place.
        MaterialRef reveal = makeMaterial(fmt::format("BikeReveal{}", n), ShaderKind::Reveal,
                                          lerp(b.color, Color::white(), 0.5f));
        reveal->setVector("_PlaneDir", GarageManager::kHiddenPlane);
        garage.BikeTransitionMaterials.push_back(reveal);
        GameObject& t =
            buildBikeLook(rt, &transitions.transform(), fmt::format("BikeTransition{}", n), n, tuning, 1, 0, reveal);
        t.transform().setLocalScale({1.03f, 1.03f, 1.03f});
        garage.BikeTransitionBodies.push_back(&t);
    }
    s.showcase = &sway;

    // The orbit: the pivot follows the bike and turns, and the camera rides on it, so the view circles
    // the bike; a one-finger drag turns it by hand.
    s.pivot = &rt.createObject("followPlayer");
    s.pivot->transform().setPosition(kStandPosition);
    s.pivot->transform().setEulerAngles({0, 180, 0});
    s.follow = &s.pivot->addComponent<FollowPlayer>();
    s.follow->player = &showcase;
    s.pivot->addComponent<CameraFollowScript>();

    s.sparks = &rt.createObject("SparkParticles", &world.transform());
    s.sparks->transform().setLocalEulerAngles({-90, 0, 0});
    build::burst(*s.sparks, {.count = 40,
                             .duration = 0.6f,
                             .lifetime = 0.6f,
                             .speed = 3,
                             .size = 0.06f,
                             .cone = 60,
                             .gravity = 0.5f})
        .startColor = {1, 0.8f, 0.3f, 1};

    s.camera = &rt.createObject("MainCamera", &s.pivot->transform());
    s.camera->transform().setPosition(MainManager::kMainCameraPosition);
    auto& cam = s.camera->addComponent<Camera>();
    cam.clearFlags = CameraClear::SolidColor;
    cam.backgroundColor = {0.1f, 0.12f, 0.17f, 1};
    cam.fieldOfView = 50;
    auto& aim = s.camera->addComponent<MenuCameraAim>();
    aim.target = s.stand;
    aim.offset = {0, 0.7f, 0};
    s.camera->transform().lookAt(kStandPosition + aim.offset);

    GameObject& sun = rt.createObject("Light");
    sun.transform().setEulerAngles({50, -30, 0});
    sun.addComponent<Light>();
    return s;
}

// ---- the canvas

/// A horizontally scrolling grid of level buttons, `rows` high, each opening its level through `op`.
/// It reads like a page of text: pages of `kPageColumns` levels a row side by side, each filled row
/// by row, so the next level is to the right or at the start of the next row.
ui::ScrollRect& levelGrid(Runtime& rt, GameObject& parent, MainManager& mm, int levels, int rows,
                          const std::string& op, std::vector<Ref<ui::Text>>& numbers,
                          std::vector<Ref<ui::Image>>& images, std::vector<Ref<ui::Image>>& locks,
                          std::vector<Ref<GameObject>>& circles) {
    constexpr float kCell = 130, kViewWidth = 1160;
    constexpr int kPageColumns = 8;
    const int perPage = kPageColumns * rows;
    const int pages = (levels + perPage - 1) / perPage;
    // A page fills the view, its columns in the middle of it.
    const float margin = (kViewWidth - kCell * float(kPageColumns)) / 2;
    ui::RectTransform& viewport =
        element(rt, "Viewport", parent, {0, -10}, {kViewWidth, kCell * float(rows) + 20});
    viewport.gameObject().addComponent<ui::Image>().color = {0, 0, 0, 0.2f};
    viewport.gameObject().addComponent<ui::Mask>();
    ui::RectTransform& content = element(rt, "Content", viewport.gameObject(), {0, 0},
                                         {kViewWidth * float(pages), kCell * float(rows) + 20}, {0, 0.5f});
    content.pivot = {0, 0.5f};
    auto& scroll = parent.addComponent<ui::ScrollRect>();
    scroll.viewport = &viewport;
    scroll.content = &content;
    scroll.vertical = false;
    for (int i = 0; i < levels; ++i) {
        int n = i + 1;
        const int page = i / perPage, row = i % perPage / kPageColumns, column = i % kPageColumns;
        Vec2 pos{kViewWidth * float(page) + margin + kCell * (float(column) + 0.5f) - content.sizeDelta.x / 2,
                 kCell * (float(rows - 1) / 2 - float(row))};
        ui::Button& b = button(rt, fmt::format("Level{}", n), content.gameObject(), pos, {110, 110}, "", mm,
                               op, Value(n));
        auto* img = b.gameObject().getComponent<ui::Image>();
        img->color = kLevelButton;
        img->sprite = mm.normalLevelSprite;
        images.push_back(img);
        // The button's own label is replaced by the number the grid colours.
        b.gameObject().transform().find("Label")->gameObject().setActive(false);
        numbers.push_back(
            &text(rt, "Number", b.gameObject(), {}, {110, 110}, std::to_string(n), type::kHeading));
        ui::Image& lock = image(rt, "Lock", b.gameObject(), {}, {110, 110}, Color::white());
        lock.sprite = "level_lock";
        locks.push_back(&lock);
        ui::Image& circle = image(rt, "Highlight", b.gameObject(), {40, 40}, {34, 34}, kHighlight);
        circle.sprite = "circle";
        circle.raycastTarget = false;
        circles.push_back(&circle.gameObject());
    }
    return scroll;
}

ui::Button& unlockNextButton(Runtime& rt, const std::string& name, GameObject& parent, MainManager& mm,
                             const std::string& op) {
    ui::Button& b = button(rt, name, parent, {0, 0}, {96, 40}, "AD +1", mm, op);
    b.gameObject().getComponent<ui::Image>()->color = {0.2f, 0.75f, 0.3f, 1};
    return b;
}

/// A place on the main panel that its button slides into: the button rests `away` from it (beyond the
/// screen's edge) until the entrance brings it to anchored (0, 0).
GameObject& slot(Runtime& rt, const std::string& name, GameObject& parent, Vec2 pos, Vec2 size) {
    return element(rt, name + "Slot", parent, pos, size).gameObject();
}

ui::Button& slidingButton(Runtime& rt, const std::string& name, GameObject& parent, Vec2 pos, Vec2 size,
                          Vec2 away, const std::string& label, Component& target, const std::string& op) {
    return button(rt, name, slot(rt, name, parent, pos, size), away, size, label, target, op);
}

// Where the main panel's parts wait before the entrance: beyond the nearest edge of the 1280 x 720 canvas.
constexpr Vec2 kAboveScreen{0, 500}, kBelowScreen{0, -500}, kLeftOfScreen{-800, 0}, kRightOfScreen{800, 0};

/// A caption of a captions' window: in view at (0, 0), waiting below the window until its turn.
GameObject& caption(Runtime& rt, const std::string& name, GameObject& window, Vec2 size, bool inView) {
    return element(rt, name, window, inView ? Vec2{} : Vec2{0, -70}, size).gameObject();
}

void buildMainPanel(Runtime& rt, GameObject& canvas, MainManager& mm) {
    GameObject& main = group(rt, "MainPanel", canvas);
    GameObject& top = topBand(rt, "MainMenuTopBar", main);
    top.getComponent<ui::RectTransform>()->anchoredPosition = kAboveScreen;
    text(rt, "Title", top, {0, 270}, {900, 110}, "RAMP RIDER", type::kDisplay, kAccent);
    GameObject& level = image(rt, "PlayerLevelBadge", top, {-560, 300}, {120, 80}, kCard).gameObject();
    text(rt, "PlayerLevelLabel", level, {0, 20}, {120, 30}, "LEVEL", type::kCaption);
    text(rt, "playerLevel", level, {0, -12}, {120, 40}, "1", type::kLabel, kAccent);

    ui::Image& bar = image(rt, "ProgressBar", main, {-400, -170}, {360, 20}, kCard);
    ui::Image& fill = image(rt, "CampaignPercentageFillImage", bar.gameObject(), {}, {360, 20}, kAccent);
    fill.fillMethod = ui::FillMethod::Horizontal;
    // The rider's badge rides the bar's edge as the progress grows.
    ui::Image& edge = image(rt, "ProgressEdgeIcon", bar.gameObject(), {}, {28, 28}, kHighlight);
    edge.sprite = "circle";
    edge.raycastTarget = false;
    auto& follow = bar.gameObject().addComponent<ProgressFollowIcon>();
    follow.fillAmountImage = &fill;
    follow.edgeRect = edge.gameObject().getComponent<ui::RectTransform>();

    // The two captions take turns in their windows: the tap-to-play line, then the progress.
    GameObject& progressWindow = element(rt, "ProgressCaption", main, {-400, -135}, {360, 50}).gameObject();
    progressWindow.addComponent<ui::Mask>();
    text(rt, "PercentageCompleteText2",
         caption(rt, "PercentageCompleteTextRT2", progressWindow, {360, 40}, false), {}, {360, 40},
         "0% COMPLETED", type::kSmall);
    GameObject& captions = element(rt, "Captions", main, {0, -200}, {560, 56}).gameObject();
    captions.addComponent<ui::Mask>();
    text(rt, "TapToPlayText", caption(rt, "TapToPlayTextRT", captions, {560, 50}, true), {}, {560, 50},
         "TAP PLAY TO RIDE", type::kLabel, kHighlight);
    text(rt, "PercentageCompleteText", caption(rt, "PercentageCompleteTextRT", captions, {560, 50}, false),
         {}, {560, 50}, "0% COMPLETED", type::kLabel);

    GameObject& bottom = element(rt, "MainPanelBottom", main, {0, -290}, {1280, 120}).gameObject();
    slidingButton(rt, "PlayButton", bottom, {0, 0}, {260, 90}, kBelowScreen, "PLAY", mm, "_On_Play");
    slidingButton(rt, "SettingsButton", bottom, {-330, 0}, {200, 70}, kBelowScreen, "SETTINGS", mm, "_On_Settings");
    // The store's handler only tidies up behind it; the button itself brings the store in.
    addClick(button(rt, "StoreButton", bottom, {330, 0}, {200, 70}, "STORE", mm, "_On_Store"), mm,
             "ShowStorePanel", Value(true));
    button(rt, "ExitButton", bottom, {-560, 0}, {130, 60}, "EXIT", mm, "_On_Exit");
    slidingButton(rt, "GarageButton", bottom, {560, 0}, {130, 60}, kBelowScreen, "GARAGE", mm, "_On_Garage");

    slidingButton(rt, "RateUsButton", main, {560, 120}, {150, 50}, kRightOfScreen, "RATE US", mm, "OpenRateUsPanel");
    slidingButton(rt, "MoreGamesButton", main, {560, 60}, {150, 50}, kRightOfScreen, "MORE GAMES", mm, "MoreGames");
    slidingButton(rt, "PrivacyPolicyButton", main, {560, 0}, {150, 50}, kRightOfScreen, "PRIVACY", mm,
                  "PrivacyPolicy");
    GameObject& share = rt.createObject("ShareNetwork", &main.transform());
    auto& sharing = share.addComponent<ShareNetwork>();
    sharing.link = fmt::format("Ride the ramps with me in RAMP RIDER: {}/store/apps/details?id={}", links::kStoreBase,
                               kPackageId);
    slidingButton(rt, "ShareButton", main, {560, -60}, {150, 50}, kRightOfScreen, "SHARE", sharing, "shareText");

    GameObject& noAdsPlace = stretched(rt, "RemoveAdsButton", main).gameObject();
    noAdsPlace.getComponent<ui::RectTransform>()->anchoredPosition = kLeftOfScreen;
    ui::Button& noAds =
        button(rt, "removeadsbtn", noAdsPlace, {-560, 120}, {150, 70}, "NO ADS", mm, "RemoveAdsFor10Reward");
    noAds.gameObject()
        .transform()
        .find("Label")
        ->gameObject()
        .getComponent<ui::RectTransform>()
        ->anchoredPosition = {0, 12};
    text(rt, "AdsUnlockText", noAds.gameObject(), {0, -18}, {150, 30}, "0/10", type::kCaption);

    GameObject& firstTime = topBand(rt, "FirstTimePanels", main);
    firstTime.addComponent<FirstTimeDisable>();
    // Under the title's letters, above the bike on its stand.
    GameObject& hint = image(rt, "FirstTimeHint", firstTime, {0, 220}, {520, 44}, kCard).gameObject();
    hint.getComponent<ui::Image>()->raycastTarget = false;
    text(rt, "HintText", hint, {}, {520, 44}, "Tap PLAY to pick your bike", type::kSmall, kHighlight);
    hint.addComponent<TextAnimation>();
}

void buildGaragePanel(Runtime& rt, GameObject& canvas, MainManager& mm, GarageManager& garage,
                      const GarageValues& values) {
    GameObject& gp = group(rt, "GaragePanel", canvas);
    gp.addComponent<onenablegarage>();
    text(rt, "GarageTitle", gp, {0, 300}, {600, 70}, "GARAGE", type::kTitle, kAccent);
    button(rt, "GarageBack", gp, {-560, 300}, {130, 60}, "BACK", mm, "_On_Garage_Back");

    GameObject& panels = group(rt, "BikePanels", gp);
    for (size_t i = 0; i < GarageValues::kBikes; ++i) {
        const GarageBike& b = values.bikes[i];
        int n = int(i) + 1;
        GameObject& card =
            image(rt, fmt::format("BikePanel{}", n), panels, {430, -20}, {360, 440}, kCard).gameObject();
        text(rt, "BikeName", card, {0, 180}, {340, 50}, b.name, type::kLabel, b.color);
        int row = 0;
        for (auto [label, value] : {std::pair{"SPEED", b.speed}, {"GRIP", b.grip}, {"STUNTS", b.stunts}}) {
            float y = 110 - 55 * float(row++);
            text(rt, std::string(label) + "Label", card, {-100, y}, {140, 30}, label, type::kCaption);
            ui::Image& track =
                image(rt, std::string(label) + "Bar", card, {70, y}, {180, 14}, {0.25f, 0.27f, 0.33f, 1});
            ui::Image& f = image(rt, "Fill", track.gameObject(), {}, {180, 14}, b.color);
            f.fillMethod = ui::FillMethod::Horizontal;
            f.setFillAmount(float(value) / 10.f);
            // The bars fill afresh each time the bike's card comes up.
            f.gameObject().addComponent<Fillbar>().orignalFillBar = float(value) / 10.f;
        }
        button(rt, "SelectButton", card, {0, -160}, {220, 70}, "SELECT", garage, "SelectBike", Value(n));

        // The lock covers the select button, so a bike must be owned before it can be ridden; the
        // first bike's lock place holds only its starter badge.
        if (n == 1) {
            GameObject& badge =
                image(rt, "BikeLock", card, {0, -80}, {220, 36}, {0.2f, 0.6f, 0.3f, 1}).gameObject();
            badge.getComponent<ui::Image>()->raycastTarget = false;
            text(rt, "Badge", badge, {}, {220, 36}, "STARTER BIKE", type::kCaption);
            garage.BikeLocks.push_back(&badge);
        } else {
            GameObject& lock = image(rt, "BikeLock", card, {0, -120}, {340, 170}, kLockCover).gameObject();
            lockIcon(rt, lock, {-120, 55}, 36);
            text(rt, "Price", lock, {15, 55}, {250, 40}, fmt::format("{} COINS", b.price), type::kBody,
                 kHighlight);
            button(rt, "BuyButton", lock, {n == 2 ? -80.f : 0.f, -20}, {150, 60}, "BUY", garage, "BuyBike",
                   Value(n));
            if (n == 2)
                button(rt, "AdButton", lock, {80, -20}, {150, 60}, "FREE (AD)", garage,
                       "Buy_Second_Bike_With_Ad");
            garage.BikeLocks.push_back(&lock);
        }
        garage.BikePanels.push_back(&card);
        garage.BikePrices.push_back(b.price);
    }

    // The arrows sit in full-size holders that slide off and back while the next bike is revealed.
    ui::RectTransform& next = stretched(rt, "NextBikeButton", gp);
    // They flank the stand below the bike, clear of its outline and of the card beside it.
    arrowButton(rt, "Next", next.gameObject(), {110, -250}, "icon_arrow_right", garage, "NextBike");
    ui::RectTransform& prev = stretched(rt, "PreviousBikeButton", gp);
    arrowButton(rt, "Previous", prev.gameObject(), {-330, -250}, "icon_arrow_left", garage, "PreviousBike");
    garage.NextBikeButton = &next;
    garage.PreviousBikeButton = &prev;
}

void modeCard(Runtime& rt, GameObject& parent, MainManager& mm, int mode, const char* title, float x,
              const std::string& stars, const std::string& count, const std::string& lock,
              const std::string& unlockOp, modesLock& locks) {
    ui::Button& b = button(rt, fmt::format("Mode{}", mode), parent, {x, -10}, {270, 380}, "", mm,
                           "SelectMode", Value(mode));
    b.gameObject().getComponent<ui::Image>()->color = kCard;
    GameObject& card = b.gameObject();
    card.transform().find("Label")->gameObject().setActive(false);
    text(rt, "Title", card, {0, 140}, {260, 50}, title, type::kBody, kAccent);
    text(rt, stars, card, {0, 40}, {260, 40}, "0/120", type::kBody, kHighlight);
    text(rt, "StarsLabel", card, {0, 5}, {260, 30}, "STARS", type::kCaption);
    text(rt, count, card, {0, -60}, {260, 40}, "0/40", type::kBody);
    text(rt, "LevelsLabel", card, {0, -95}, {260, 30}, "LEVELS OPEN", type::kCaption);
    if (lock.empty()) return;
    // The lock covers the card's figures and leaves its title in view.
    GameObject& shade = image(rt, lock, card, {0, -35}, {270, 310}, kLockCover).gameObject();
    lockIcon(rt, shade, {0, 75}, 64);
    text(rt, "Locked", shade, {0, 10}, {260, 40}, "LOCKED", type::kBody);
    button(rt, "UnlockButton", shade, {0, -80}, {200, 60}, "UNLOCK (AD)", locks, unlockOp);
}

void buildModesPanel(Runtime& rt, GameObject& canvas, MainManager& mm, AnimationManager& am) {
    GameObject& modes = group(rt, "ModesPanel", canvas);
    auto& locks = modes.addComponent<modesLock>();
    // The backdrop fades in as the panel opens; the list of modes then grows out of a line.
    ui::Image& backdrop = stretched(rt, "ModesBGImage", modes).gameObject().addComponent<ui::Image>();
    backdrop.color = palette::kPanel;
    backdrop.setAlpha(0);
    text(rt, "ModesTitle", modes, {0, 300}, {600, 70}, "SELECT MODE", type::kTitle, kAccent);
    button(rt, "ModesBack", modes, {-560, 300}, {130, 60}, "BACK", mm, "_On_Modes_Back");
    button(rt, "ModesHome", modes, {560, 300}, {130, 60}, "HOME", am, "ModesToMainMenuanimation",
           Value(Ref<GameObject>(&modes)));

    ui::RectTransform& list = element(rt, "ModesScrollView", modes, {0, -10}, {1240, 400});
    list.transform().setLocalScale({0, 1, 1});
    ui::RectTransform& viewport = element(rt, "Viewport", list.gameObject(), {}, {1240, 400});
    viewport.gameObject().addComponent<ui::Image>().color = {0, 0, 0, 0};
    viewport.gameObject().addComponent<ui::Mask>();
    ui::RectTransform& content = element(rt, "Content", viewport.gameObject(), {}, {1280, 400});
    auto& scroll = list.gameObject().addComponent<ui::ScrollRect>();
    scroll.viewport = &viewport;
    scroll.content = &content;
    scroll.vertical = false;
    ui::Image& track = image(rt, "modesScrollBar", modes, {0, -225}, {1160, 12}, kCard);
    auto& bar = track.gameObject().addComponent<ui::Scrollbar>();
    bar.handleRect =
        image(rt, "Handle", track.gameObject(), {}, {0, 0}, kAccent).gameObject().getComponent<ui::RectTransform>();
    scroll.horizontalScrollbar = &bar;

    GameObject& cards = content.gameObject();
    modeCard(rt, cards, mm, 1, "CLASSIC", -450, "campaignModeProgressText", "ComapingnModeleveltext", "", "",
             locks);
    // Opening the classic levels scrolls their list to the player's progress.
    addClick(*cards.transform().find("Mode1")->gameObject().getComponent<ui::Button>(), am, "SetScrollsBarValue");
    modeCard(rt, cards, mm, 2, "TIME", -150, "timeModeProgressText", "timmeModeLevelText", "TimeLock",
             "unlockTime", locks);
    modeCard(rt, cards, mm, 3, "TOURNAMENT", 150, "tournamentModeProgressText", "Tournamnentleveltext",
             "TournamentLock", "unlockTournament", locks);
    modeCard(rt, cards, mm, 4, "DIFFICULT", 450, "difficultModeProgressText", "BallOFBALANCELEVELTEXT",
             "StellOFBallLcok", "unlocksteelball", locks);
    for (const std::string& problem : wireReferences(locks, modes)) rt.log().error(problem);
}

void buildLevelsPanel(Runtime& rt, GameObject& canvas, MainManager& mm) {
    GameObject& levels = build::shadedPanel(rt, "LevelsPanel", canvas);
    levels.addComponent<levelhandler>();
    text(rt, "LevelsTitle", levels, {0, 300}, {600, 70}, "SELECT LEVEL", type::kTitle, kAccent);
    button(rt, "LevelsBack", levels, {-560, 300}, {130, 60}, "BACK", mm, "_On_Levels_Back");

    GameObject& campaign = group(rt, "CampaignLevels", levels);
    campaign.addComponent<scrollpos>();
    ui::ScrollRect& cs = levelGrid(rt, campaign, mm, 40, 2, "OpenLevel", mm.levelNumbersText, mm.levelsImages,
                                   mm.LevelLocks, mm.currentLevelYellowCircle);
    campaign.getComponent<scrollpos>()->scrollRect = &cs;
    mm.levelsScrollRect = &cs;
    ui::Image& track = image(rt, "levelsScrollBar", campaign, {0, -200}, {1160, 18}, kCard);
    auto& bar = track.gameObject().addComponent<ui::Scrollbar>();
    // The bar spans the handle between its anchors; the handle adds nothing to that span.
    bar.handleRect = image(rt, "Handle", track.gameObject(), {}, {0, 0}, kAccent)
                         .gameObject()
                         .getComponent<ui::RectTransform>();
    cs.horizontalScrollbar = &bar;
    unlockNextButton(rt, "UnlockNextLockedLevelButton", cs.content->gameObject(), mm,
                     "UnlockNextLockedLevel");

    GameObject& time = group(rt, "TimeLevels", levels);
    auto& tsp = time.addComponent<scrollpos>();
    tsp.scrollRect = &levelGrid(rt, time, mm, 40, 2, "OpenTimeLevel", mm.timeNumbersText, mm.timesImages,
                                mm.timeLocks, mm.currentTimeLevelYellowCircle);
    unlockNextButton(rt, "UnlockNextLockedTimeLevelButton", tsp.scrollRect->content->gameObject(), mm,
                     "UnlockNextTimeLockedLevel");

    GameObject& difficult = group(rt, "DifficultLevels", levels);
    auto& dsp = difficult.addComponent<scrollpos>();
    dsp.scrollRect = &levelGrid(rt, difficult, mm, 20, 2, "OpenDifficultLevel", mm.difficultNumbersText,
                                mm.difficultsImages, mm.difficultLocks, mm.currentDifficultLevelYellowCircle);

    GameObject& tournament = group(rt, "TournamentLevels", levels);
    for (int n = 1; n <= 3; ++n) {
        ui::Button& b = button(rt, fmt::format("Tournament{}", n), tournament, {float(n - 2) * 330, -10},
                               {280, 300}, "", mm, "Opentournament", Value(n));
        b.gameObject().getComponent<ui::Image>()->color = kCard;
        b.gameObject().transform().find("Label")->gameObject().setActive(false);
        text(rt, "Title", b.gameObject(), {0, 90}, {260, 50}, "TOURNAMENT", type::kBody, kAccent);
        text(rt, "Number", b.gameObject(), {0, 0}, {260, 110}, std::to_string(n), type::kHuge);
        // The tournament locks are only a sign of progress: any tournament can be opened.
        GameObject& lock = image(rt, "Lock", b.gameObject(), {0, -100}, {160, 50}, kLockShade).gameObject();
        text(rt, "Locked", lock, {}, {160, 50}, "LOCKED", type::kSmall);
        lock.getComponent<ui::Image>()->raycastTarget = false;
        mm.TournamentLocks.push_back(&lock);
    }
    image(rt, "TournamentButtonLock", tournament, {0, -220}, {60, 60}, kLockShade);
}

void buildOverlayPanels(Runtime& rt, GameObject& canvas, MainManager& mm, SoundManager& sound) {
    // The windows over the main panel glide in from an edge each time they open. They are solid: the
    // main panel stays up behind them, and its texts and buttons must not read through.
    constexpr Color kWindow = palette::kDeepScreen;
    GameObject& settings = build::shadedPanel(rt, "SettingsPanel", canvas, kWindow);
    settings.addComponent<UI_SlideIn>().slideType = UI_SlideIn::FromAbove;
    text(rt, "SettingsTitle", settings, {0, 250}, {600, 70}, "SETTINGS", type::kTitle, kAccent);
    build::settingsPages(rt, settings, sound).back = ui::Binding::to(mm, "_On_Settings_Back");
    button(rt, "SettingsBack", settings, {0, -265}, {200, 60}, "BACK", mm, "_On_Settings_Back");

    GameObject& store = build::shadedPanel(rt, "StorePanel", canvas, kWindow);
    store.addComponent<UI_SlideIn>().slideType = UI_SlideIn::FromBelow;
    text(rt, "StoreTitle", store, {0, 250}, {600, 70}, "STORE", type::kTitle, kAccent);
    text(rt, "CoinsAmountStorePannel", store, {0, 170}, {400, 50}, "0/-", type::kLabel, kHighlight);
    button(rt, "Get500CoinsButton", store, {-180, 0}, {300, 120}, "500 COINS (AD)", mm, "Get500Coins");
    button(rt, "StoreRemoveAdsButton", store, {180, 0}, {300, 120}, "NO ADS (AD)", mm, "RemoveAdsFor10Reward");
    button(rt, "StoreBack", store, {0, -250}, {200, 70}, "BACK", mm, "_On_Store_Back");

    GameObject& exit = build::shadedPanel(rt, "ExitPanel", canvas, kWindow);
    exit.addComponent<UI_SlideIn>().slideType = UI_SlideIn::FromLeft;
    // High enough that the medium banner the panel brings up in the bottom right corner stays off NO,
    // on a 4:3 screen too.
    text(rt, "ExitQuestion", exit, {0, 120}, {700, 70}, "LEAVE THE GAME?", type::kHeading);
    button(rt, "ExitYes", exit, {-150, -20}, {220, 80}, "YES", mm, "QuitQame");
    // The exit handler only settles the ads behind the panel; the button closes it and brings the menu back.
    ui::Button& no = button(rt, "ExitNo", exit, {150, -20}, {220, 80}, "NO", mm, "_On_Exit_Back");
    addClick(no, mm, "ShowExitPanel", Value(false));
    addClick(no, mm, "ShowMainPanel", Value(true));

    GameObject& rate = build::shadedPanel(rt, "CustomRateUsPanel", canvas, kWindow);
    text(rt, "RateQuestion", rate, {0, 80}, {800, 70}, "ENJOYING RAMP RIDER?", type::kHeading);
    button(rt, "RateNow", rate, {0, -60}, {260, 80}, "RATE US", mm, "_RateUs");

    GameObject& poor = build::shadedPanel(rt, "NotEnoughCoinsPanel", canvas, kWindow);
    text(rt, "NotEnoughText", poor, {0, 60}, {700, 70}, "Not enough Coins", type::kHeading, kHighlight);
    button(rt, "NotEnoughOk", poor, {0, -60}, {200, 70}, "OK", mm, "ShowNotEnougCoinsPanel", Value(false));

    // The coin display stays up over every panel; it comes down with the main panel's entrance.
    GameObject& coinsBar = stretched(rt, "ShowcoinsTopBar", canvas).gameObject();
    coinsBar.getComponent<ui::RectTransform>()->anchoredPosition = kAboveScreen;
    GameObject& coins = image(rt, "ShowCoins", coinsBar, {500, 310}, {240, 60}, kCard).gameObject();
    image(rt, "CoinIcon", coins, {-85, 0}, {40, 40}, Color::white()).sprite = "coin";
    text(rt, "coinsAmount", coins, {20, 0}, {180, 50}, "0/-", type::kBody, kHighlight);

    GameObject& loading = build::shadedPanel(rt, "LoadingPanel", canvas, palette::kDeepScreen);
    text(rt, "LoadingText", loading, {}, {600, 80}, "LOADING...", type::kTitle, kAccent);
    // The dots play on real time for the second the level takes to start loading.
    text(rt, "LoadingDots", loading, {0, -70}, {200, 60}, "...", type::kTitle, kAccent)
        .gameObject()
        .addComponent<OnEnableKillThis>();

    GameObject& doubled = build::shadedPanel(rt, "DoubleReceivedPanel", canvas);
    text(rt, "DoubleReceivedText", doubled, {}, {800, 70}, "DAILY REWARD DOUBLED", type::kHeading,
         kHighlight);
    auto& hide = doubled.addComponent<DisableMe>();
    hide.panel = &doubled;
}

/// The notice that the share text was copied, on a canvas of its own laid out in the screen's pixels.
void buildShareNotice(Runtime& rt, ShareNetwork& share) {
    GameObject& canvas = build::canvas(rt, "NoticeCanvas", 10);
    canvas.addComponent<SetCanvasSize>().CanvasScalar = canvas.getComponent<ui::CanvasScaler>();
    GameObject& notice = image(rt, "ShareNotice", canvas, {0, 170}, {520, 60}, kCard).gameObject();
    notice.getComponent<ui::Image>()->raycastTarget = false;
    text(rt, "ShareNoticeText", notice, {}, {520, 60}, "Copied to the clipboard", type::kSmall, kHighlight);
    notice.addComponent<DisableMe>().panel = &notice;
    share.notice = &notice;
    notice.setActive(false);
}

}  // namespace

void buildMenuScene(Runtime& rt) {
    GarageValues values = loadGarageValues(rt);
    SoundManager& sound = build::soundManager(rt);

    GameObject& mmObject = rt.createObject("MainManager");
    auto& mm = mmObject.addComponent<MainManager>();
    auto& garage = rt.createObject("GarageManager").addComponent<GarageManager>();

    Showroom showroom = buildShowroom(rt, values, garage);
    mm.MainCamera = showroom.camera;
    mm.SparkParticles = showroom.sparks;
    mm.followPlayer = showroom.follow;
    mm.LeftRightMove = showroom.showcase;

    GameObject& canvas = build::canvas(rt, "Canvas");
    auto& am = rt.createObject("AnimationManager", &canvas.transform()).addComponent<AnimationManager>();
    am.campaignProgress = [&mm] { return mm.GetCurrentCampaignProgress(); };
    mm.AnimationManagerInstance = &am;
    buildMainPanel(rt, canvas, mm);
    buildGaragePanel(rt, canvas, mm, garage, values);
    buildModesPanel(rt, canvas, mm, am);
    buildLevelsPanel(rt, canvas, mm);
    buildOverlayPanels(rt, canvas, mm, sound);
    buildRewardScreens(rt, canvas, mm);
    buildShareNotice(rt, *findDescendant(canvas, "ShareNetwork")->getComponent<ShareNetwork>());

    for (const std::string& problem : wireReferences(mm, canvas)) rt.log().error(problem);
    for (const std::string& problem : am.wireMenu(canvas)) rt.log().error(problem);

    if (!ScreenResolution::instance) rt.createObject("ScreenResolution").addComponent<ScreenResolution>();
    // The showroom's floor keeps a slow sheen going.
    if (auto* floor = rt.find("Floor")) {
        if (auto* r = floor->getComponent<MeshRenderer>()) floor->addComponent<GlossTimeScript>().glossMaterial = r->material;
    }
    GameObject& swipes = rt.createObject("SwipeDetector");
    auto& swipe = swipes.addComponent<SwipeDetector>();
    swipe.Camera = showroom.camera;
    swipe.MoveValue = 0.25f;
    swipe.SWIPE_THRESHOLD = 80;
    swipe.detectSwipeOnlyAfterRelease = true;

    // Panels other than the main one wait for their buttons.
    for (const char* name : {"GaragePanel", "ModesPanel", "LevelsPanel", "SettingsPanel", "StorePanel",
                             "ExitPanel", "CustomRateUsPanel", "NotEnoughCoinsPanel", "LoadingPanel",
                             "DailyRewardCanvas", "DoubleReceivedPanel"})
        findDescendant(canvas, name)->setActive(false);
}

}  // namespace rr::game

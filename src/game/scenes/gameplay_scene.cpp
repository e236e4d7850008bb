#include "game/scenes/gameplay_scene.h"

#include <algorithm>
#include <tuple>

#include <fmt/format.h>

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator.h"
#include "engine/core/wiring.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_world.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/ads/ads_manager.h"
#include "game/content/course.h"
#include "game/core/banner_clearance.h"
#include "game/content/data_file.h"
#include "game/core/modes.h"
#include "game/core/palette.h"
#include "game/core/player_prefs.h"
#include "game/core/ui_build.h"
#include "game/race/achievement_manager.h"
#include "game/race/checkpoint_manager.h"
#include "game/race/countdown.h"
#include "game/race/course_slot.h"
#include "game/race/course_triggers.h"
#include "game/race/gameplay_hud.h"
#include "game/race/ghost_manager.h"
#include "game/race/level_manager.h"
#include "game/race/replay_recorder.h"
#include "game/race/tournament_manager.h"
#include "game/riding/bike_controller.h"
#include "game/riding/bike_rig.h"
#include "game/riding/bike_tuning.h"
#include "game/riding/controls_manager.h"
#include "game/riding/rider_ik.h"
#include "game/scenes/course_builder.h"
#include "game/scenes/level_end_ui.h"
#include "game/scenes/replay_ui.h"
#include "game/scenes/settings_setup.h"
#include "game/scenes/sound_setup.h"
#include "game/scenes/tutorials_ui.h"
#include "game/scenes/world_build.h"
#include "game/world/camera_follow_prototype.h"
#include "game/world/environment.h"
#include "game/world/steel_ball.h"

namespace rr::game {

namespace {

namespace type = build::type;

using palette::kAccent;
using palette::kDim;
using palette::kGold;
using palette::kPanel;

ui::RectTransform& rect(Runtime& rt, const std::string& name, GameObject& parent, Vec2 pos, Vec2 size,
                        Vec2 anchor = {0.5f, 0.5f}) {
    return build::element(rt, name, parent, pos, size, anchor);
}

GameObject& panel(Runtime& rt, const std::string& name, GameObject& parent, bool visible) {
    GameObject& p = build::stretched(rt, name, parent).gameObject();
    p.setActive(visible);
    return p;
}

void anchorAt(GameObject& go, Vec2 anchor) {
    if (auto* r = go.getComponent<ui::RectTransform>()) r->anchorMin = r->anchorMax = anchor;
}

/// An icon over the middle of `parent`, which takes no taps of its own.
ui::Image& icon(Runtime& rt, GameObject& parent, const std::string& sprite, Vec2 pos, float size,
                Color color = Color::white()) {
    ui::Image& i = build::image(rt, "Icon", parent, pos, {size, size}, color);
    i.sprite = sprite;
    i.raycastTarget = false;
    return i;
}

/// A control held down while pressed: the bike's operation gets true on press and false on release.
/// It shows its label, or the icon `sprite` when it has one.
GameObject& holdButton(Runtime& rt, const std::string& name, GameObject& parent, Vec2 pos, Vec2 size,
                       Vec2 anchor, const std::string& label, BikeController& bike, const std::string& op,
                       const std::string& sprite = {}) {
    ui::RectTransform& r = rect(rt, name, parent, pos, size, anchor);
    ui::Image& face = r.gameObject().addComponent<ui::Image>();
    face.color = kDim;
    face.sprite = "rounded";
    auto& trig = r.gameObject().addComponent<ui::EventTrigger>();
    trig.pointerDown.push_back(ui::Binding::to(bike, op, Value(true)));
    trig.pointerUp.push_back(ui::Binding::to(bike, op, Value(false)));
    if (sprite.empty())
        build::text(rt, "Label", r.gameObject(), {}, size, label, type::kBody);
    else
        icon(rt, r.gameObject(), sprite, {}, size.y * 0.6f);
    return r.gameObject();
}

/// One of the two on-screen layouts: throttle and brake on one side, the leans on the other.
struct ControlsLayout {
    GameObject* layout = nullptr;
    TutorialControls buttons;
};

ControlsLayout controlsLayout(Runtime& rt, const std::string& name, GameObject& parent, BikeController& bike,
                              bool right) {
    GameObject& layout = build::stretched(rt, name, parent).gameObject();
    Vec2 pedals = right ? Vec2{1, 0} : Vec2{0, 0};
    Vec2 leans = right ? Vec2{0, 0} : Vec2{1, 0};
    float ps = right ? -1.f : 1.f;
    GameObject& race = holdButton(rt, "RaceButton", layout, {ps * 100, 110}, {150, 150}, pedals, "GAS", bike, "Race");
    GameObject& brake = holdButton(rt, "BrakeButton", layout, {ps * 260, 90}, {120, 120}, pedals, "BRAKE", bike, "Brake");
    GameObject& tiltLeft = holdButton(rt, "TiltLeft", layout, {-ps * 90, 90}, {120, 120}, leans, "", bike,
                                      "TiltBack", "icon_arrow_left");
    GameObject& tiltRight = holdButton(rt, "TiltRight", layout, {-ps * 230, 90}, {120, 120}, leans, "", bike,
                                       "TiltFront", "icon_arrow_right");
    // The jump acts on the press, as the Space key does.
    ui::RectTransform& jump = rect(rt, "JumpButton", layout, {ps * 180, 250}, {110, 110}, pedals);
    ui::Image& jumpFace = jump.gameObject().addComponent<ui::Image>();
    jumpFace.color = kDim;
    jumpFace.sprite = "rounded";
    jump.gameObject().addComponent<ui::EventTrigger>().pointerDown.push_back(ui::Binding::to(bike, "Jump"));
    build::text(rt, "Label", jump.gameObject(), {}, {110, 110}, "JUMP", type::kSmall);
    if (right) {
        bike.RaceButton = &race;
        bike.BrakeButton = &brake;
        bike.TiltLeft = &tiltLeft;
        bike.TiltRight = &tiltRight;
    }
    return {&layout,
            {.race = &race, .brake = &brake, .tiltRight = &tiltRight, .tiltLeft = &tiltLeft, .jump = &jump.gameObject()}};
}

/// A stunt meter: a ring that fills while the stunt lasts and a counter beside it.
void stuntMeter(Runtime& rt, GameObject& parent, const std::string& name, const std::string& fill,
                const std::string& counter, Vec2 pos) {
    ui::RectTransform& r = rect(rt, name, parent, pos, {220, 60}, {0.5f, 0.75f});
    ui::Image& ring = build::image(rt, fill, r.gameObject(), {-80, 0}, {50, 50}, kAccent);
    ring.sprite = "circle";
    ring.fillMethod = ui::FillMethod::Radial360;
    ring.setFillAmount(0);
    build::text(rt, counter, r.gameObject(), {30, 0}, {160, 50}, "0.0", type::kBody);
    r.transform().setLocalScale({0, 0, 0});
}

/// Numbers that pop up one after another, each with a beep, then the start.
AnimClipPtr countdownClip() {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "Countdown";
    clip->length = 4;
    auto onBetween = [](float from, float to) {
        return std::vector<Keyframe>{{0, {from <= 0 ? 1.f : 0.f, 0, 0}}, {from, {1, 0, 0}}, {to, {0, 0, 0}}};
    };
    clip->track(TrackProperty::Active, "Three", onBetween(0, 1));
    clip->track(TrackProperty::Active, "Two", onBetween(1, 2));
    clip->track(TrackProperty::Active, "One", onBetween(2, 3));
    clip->track(TrackProperty::Active, "Go", onBetween(3, 4));
    for (const char* n : {"Three", "Two", "One", "Go"})
        clip->track(TrackProperty::LocalScale, n, {{0, {1.4f, 1.4f, 1}}, {0.3f, {1, 1, 1}}});
    clip->event(0, "Play3Sound").event(1, "Play2Sound").event(2, "Play1Sound").event(3, "PlayGoSound").event(3, "StartGame");
    return clip;
}

/// A banner that pops in, stays a moment and puts itself away; showing it again replays it.
void addPopUp(GameObject& banner, const std::string& name, float length) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = name;
    clip->length = length;
    clip->track(TrackProperty::LocalScale, "", {{0, {0.6f, 0.6f, 1}}, {0.15f, {1.1f, 1.1f, 1}}, {0.3f, {1, 1, 1}}});
    clip->track(TrackProperty::Active, "", {{0, {1, 0, 0}}, {length, {0, 0, 0}}});
    auto ctl = std::make_shared<AnimatorController>();
    ctl->state(name, clip);
    banner.addComponent<Animator>().setController(ctl);
    banner.setActive(false);
}

/// A ghost rider under `parent`, replaying `path` on a see-through copy of bike look `look`, hidden until
/// it plays. A rival carries a trigger named after it and tagged "Enemy", which the finish line ranks;
/// the body is kinematic because playback sets its pose each physics step.
GhostManager& ghostRider(Runtime& rt, Transform& parent, GameObject* playerBike, const BikeTuning& tuning, int look,
                         std::vector<GhostTransform> path, const std::string& rivalName) {
    GameObject& holder = rt.createObject("GhostManager", &parent);
    auto& ghost = holder.addComponent<GhostManager>();
    ghost.Bike = playerBike;
    GameObject& bike = buildBikeLook(rt, &holder.transform(), "GhostBike", look, tuning, 0.45f, kGhostLayer);
    if (!path.empty()) bike.transform().setPositionAndRotation(path.front().position, path.front().rotation);
    if (!rivalName.empty()) {
        auto& body = bike.addComponent<Rigidbody>();
        body.useGravity = false;
        body.setIsKinematic(true);
        GameObject& hit = rt.createObject(rivalName, &bike.transform());
        hit.tag = "Enemy";
        hit.layer = kGhostLayer;
        auto& box = hit.addComponent<BoxCollider>();
        box.size = {0.4f, 1.2f, 1.9f};
        box.center = {0, 0.3f, 0};
        box.setIsTrigger(true);
    }
    bike.setActive(false);
    ghost.GhostBike = &bike;
    ghost.recordedGhostTransform = std::move(path);
    return ghost;
}

struct BoardRow {
    ui::Image* background;
    ui::Text *position, *name, *time;
    ui::Image* line;
};

// The board's rows and its panel: the player's row grows by a fifth when the result comes in, and
// still fits inside.
constexpr float kBoardWidth = 560, kBoardRowWidth = 440;

/// One row of the result board: the place, the rider and the time, and the line that strikes it out.
/// The line runs under the texts, so a struck-out rider still reads.
BoardRow boardRow(Runtime& rt, GameObject& rows, int index, float y) {
    ui::Image& bg =
        build::image(rt, fmt::format("Row{}", index + 1), rows, {0, y}, {kBoardRowWidth, 48}, kDim);
    GameObject& r = bg.gameObject();
    ui::Image& line =
        build::image(rt, "eliminationLine", r, {}, {kBoardRowWidth - 20, 4}, palette::kStrikeOut);
    line.fillMethod = ui::FillMethod::Horizontal;
    line.setFillAmount(0);
    line.raycastTarget = false;
    ui::Text& pos = build::text(rt, "racerPosition", r, {-185, 0}, {50, 44}, std::to_string(index + 1),
                                type::kBody, kGold);
    pos.gameObject().addComponent<ui::Shadow>().effectDistance = {2, -2};
    ui::Text& name = build::text(rt, "racerNames", r, {-35, 0}, {210, 44}, "-", type::kSmall);
    ui::Text& time = build::text(rt, "racerCompletionTime", r, {140, 0}, {130, 44}, "--", type::kSmall);
    return {&bg, &pos, &name, &time, &line};
}

/// The course index in `coursesDir`; without one every slot stays empty, and the reason is a problem.
CourseIndex loadCourseIndex(const std::filesystem::path& coursesDir, std::vector<std::string>& problems) {
    std::filesystem::path file = coursesDir / "index.json";
    auto text = readDataFile(file);
    CourseError err;
    if (!text) {
        problems.push_back(file.string() + ": cannot be read");
    } else if (auto parsed = parseCourseIndex(*text, file.string(), err)) {
        return std::move(*parsed);
    } else {
        problems.push_back(err.message());
    }
    return {};
}

/// The sun, and the red and green flood lights at the start.
GameObject& buildLights(Runtime& rt, Transform* R) {
    GameObject& sun = rt.createObject("DirectionalLight", R);
    sun.addComponent<Light>().transform().setEulerAngles({50, -30, 0});
    for (auto [name, color] : {std::pair{"RedFloodLight", Color{1, 0.15f, 0.1f, 1}},
                               std::pair{"GreenFloodLight", Color{0.2f, 1, 0.3f, 1}}}) {
        GameObject& l = rt.createObject(name, R);
        l.transform().setPosition({-3, 4, 2});
        auto& light = l.addComponent<Light>();
        light.color = color;
        light.intensity = 0.4f;
    }
    return sun;
}

/// The bike and its rider, handed to the level manager, and the flames of the start.
BikeRig buildRider(Runtime& rt, Transform* R, const BikeTuning& tuning, LevelManager& lm) {
    BikeRig rig = buildBikeRig(rt, R, {0, 0, 0}, tuning);
    lm.characterRigidBodies.assign(rig.ragdoll.begin(), rig.ragdoll.end());
    lm.characterAnimator = rig.animator;
    lm.fullBodyBipedIKScript = rig.ik;
    lm.bikeControllerScript = rig.controller;
    lm.MainRigidBody = rig.mainBody;
    auto& stuntHud = lm.gameObject().addComponent<GameplayHud>();
    stuntHud.levelManager = &lm;
    stuntHud.bike = rig.controller;
    GameObject& startFlames = rt.createObject("StartFlames", R);
    startFlames.transform().setPosition({0, 0.3f, 1});
    auto& flames = startFlames.addComponent<ParticleSystem>();
    flames.texture = "flame";
    flames.emissionRate = 40;
    flames.startLifetime = 0.5f;
    flames.looping = false;
    flames.duration = 1;
    return rig;
}

/// The difficult mode's ball carrier rides on the main body; the ball lives at the scene root.
void buildSteelBall(Runtime& rt, Transform* R, const BikeRig& rig, LevelManager& lm) {
    SteelBallRig ball = buildSteelBallRig(rt, *rig.body, R, true);
    lm.Steelball = ball.Steelball;
    lm.MetalBall = ball.MetalBall;
    lm.SteelBall_Camera = ball.SteelBall_Camera;
}

/// The chase camera, and the environment manager that greys the world through it.
void buildCamera(Runtime& rt, Transform* R, const BikeRig& rig, GameObject& sun, LevelManager& lm) {
    RenderWorld& world = rt.service<RenderWorld>();
    GameObject& camObj = rt.createObject("Main_Camera", R);
    camObj.tag = "MainCamera";
    Camera& cam = camObj.addComponent<Camera>();
    cam.fieldOfView = 55;
    cam.backgroundColor = world.settings.fogColor;
    auto& follow = camObj.addComponent<CameraFollowPrototype>();
    follow.target = rig.body;
    follow.mainCamera = &cam;
    follow.offset = {11, 3.5f, -3};
    follow.LookAtOffset = {0, 1, 4};
    camObj.transform().setPosition(rig.body->transform().position() + follow.offset);
    lm.MainCamera = &cam;
    lm.cameraFollowScript = &follow;
    // Classic level 8 starts in a grey world; its course's colour-return zone asks the manager for
    // the colours back.
    auto& grey = camObj.addComponent<Greyscale>();
    grey.mat = world.createMaterial("GreyscaleMaterial", ShaderKind::Greyscale);
    auto& environment = rt.createObject("EnvironmentManager", R).addComponent<EnvironmentManager>();
    environment.greyscale = &grey;
    environment.MainCamera = &cam;
    environment.DirectionalLight = &sun;
}

/// What follows the rider along the course: the midpoint, the checkpoints and the coins' burst.
void buildRideTracking(Runtime& rt, Transform* R, const BikeRig& rig) {
    GameObject& mid = rt.createObject("MidPoint", R);
    mid.addComponent<MidPoint>().PlayerPosition = rig.body;
    rt.createObject("CheckpointManager", R).addComponent<CheckpointManager>();
    GameObject& coins = rt.createObject("CoinsParticleSystem", rig.body ? &rig.body->transform() : R);
    // A handful of coins springs up from the bike and falls away.
    coins.transform().setLocalEulerAngles({-90, 0, 0});
    auto& coinFx = build::burst(coins, {.count = 12,
                                        .duration = 1,
                                        .lifetime = 0.9f,
                                        .speed = 5,
                                        .size = 0.35f,
                                        .cone = 35,
                                        .gravity = 1.5f});
    coinFx.texture = "coin";
    coinFx.additive = false;
    coinFx.endColor = {1, 1, 1, 0.6f};
}

/// The medal bar outlives the heads-up display at a clear: the scene dims behind it while its panel
/// drops in from above and fills.
GameObject& buildMedalBar(Runtime& rt, GameObject& canvas) {
    GameObject& medal = build::stretched(rt, "MedalBar", canvas).gameObject();
    medal.addComponent<ui::Image>().color = Color{0, 0, 0, 0.6f};
    // Its place is high on the screen, clear of the bike the camera turns to.
    GameObject& medalSmall = rect(rt, "MedalBarSmall", medal, {0, 300}, {520, 130}, {0.5f, 0.8f}).gameObject();
    medalSmall.addComponent<ui::Image>().color = kPanel;
    build::text(rt, "Label", medalSmall, {0, 30}, {500, 50}, "LEVEL COMPLETE", type::kLabel, kGold);
    build::image(rt, "MedalBarTrack", medalSmall, {0, -28}, {440, 26}, kDim);
    ui::Image& medalFill = build::image(rt, "MedalBarFillBar", medalSmall, {0, -28}, {440, 26}, kGold);
    medalFill.fillMethod = ui::FillMethod::Horizontal;
    medalFill.setFillAmount(0);
    medal.setActive(false);
    return medal;
}

/// The riding display: pause, stopwatch, distance, level, the tournament's condition, the stunt meters
/// and banners, the coins and the skip offer, which it returns.
GameObject& buildHud(Runtime& rt, GameObject& hud, LevelManager& lm, TournamentManager& tm) {
    ui::Button& pause = build::button(rt, "PauseButton", hud, {-60, -50}, {80, 80}, "", lm, "Pause");
    anchorAt(pause.gameObject(), {1, 1});
    // The small banner sits at the top right: the pause button, and the skip below it, go under it.
    pause.gameObject().addComponent<BannerClearance>();
    icon(rt, pause.gameObject(), "icon_pause", {}, 44);
    anchorAt(build::text(rt, "StopWatchText", hud, {0, -40}, {300, 60}, "00:00", type::kHeading).gameObject(),
             {0.5f, 1});
    ui::RectTransform& track = rect(rt, "DistanceTrack", hud, {0, -90}, {500, 14}, {0.5f, 1});
    track.gameObject().addComponent<ui::Image>().color = kDim;
    ui::Image& dist = build::image(rt, "DistanceBar", track.gameObject(), {}, {500, 14}, kAccent);
    dist.fillMethod = ui::FillMethod::Horizontal;
    dist.setFillAmount(0);
    ui::RectTransform& levelRect = rect(rt, "CurrentLevelRect", hud, {130, -45}, {240, 60}, {0, 1});
    levelRect.gameObject().addComponent<ui::Image>().color = kPanel;
    build::text(rt, "CurrentLevelText", levelRect.gameObject(), {}, {240, 60}, "Level : 1", type::kBody);
    GameObject& tc = rect(rt, "TournamentCondition", hud, {170, -45}, {320, 60}, {0, 1}).gameObject();
    tm.TournamentConditionText =
        &build::text(rt, "TournamentConditionText", tc, {}, {320, 60}, "", type::kSmall);
    // The place as it stands, beside the goal.
    GameObject& place = build::image(rt, "TournamentPosition", tc, {240, 0}, {140, 60}, kPanel).gameObject();
    tm.TournamentPositionText =
        &build::text(rt, "TournamentPositionText", place, {}, {140, 60}, "1 / 1", type::kLabel, kGold);
    tc.setActive(false);
    // Out to the sides, so the banners over the middle (a flip, a checkpoint) never cover them.
    stuntMeter(rt, hud, "AirTime", "AirTime2", "AirTimeCounter", {-420, 0});
    stuntMeter(rt, hud, "WheelieTime", "WheelieTime2", "WheelieTimeCounter", {420, 0});
    for (const char* n : {"frontFlip", "backFlip"}) {
        const bool front = n == std::string("frontFlip");
        GameObject& f = build::text(rt, n, hud, {30, 80}, {440, 80}, front ? "FRONT FLIP!" : "BACK FLIP!",
                                    type::kTitle, kGold)
                            .gameObject();
        // The turn the bike made, beside the words: a back flip's arrow turns the other way.
        icon(rt, f, "icon_flip", {-190, 0}, 64, kGold).transform().setLocalScale({front ? 1.f : -1.f, 1, 1});
        addPopUp(f, front ? "FrontFlipPopUp" : "BackFlipPopUp", 1.2f);
    }
    GameObject& cpBanner = build::image(rt, "CheckPointImage", hud, {0, 160}, {460, 70}, kPanel).gameObject();
    build::text(rt, "Label", cpBanner, {}, {460, 70}, "CHECKPOINT", type::kHeading, kAccent);
    addPopUp(cpBanner, "CheckPointBanner", 1.8f);
    // Above the throttle of each layout, clear of the jump button and of the read-outs at the top.
    for (auto [name, x, corner] :
         {std::tuple{"PressRacePanelLeft", 170.f, 0.f}, std::tuple{"PressRacePanelRight", -170.f, 1.f}}) {
        GameObject& hint = build::image(rt, name, hud, {x, 380}, {300, 70}, kPanel).gameObject();
        anchorAt(hint, {corner, 0});
        build::text(rt, "Label", hint, {}, {300, 70}, "HOLD GAS!", type::kLabel, kAccent);
        hint.setActive(false);
    }
    // The coins under the level label, the skip offer under the pause button: both clear of the bike.
    GameObject& coins = rect(rt, "GameplayCoins", hud, {110, -110}, {200, 50}, {0, 1}).gameObject();
    icon(rt, coins, "coin", {-75, 0}, 40);
    build::text(rt, "GameplayCoinsText", coins, {30, 0}, {140, 50}, "0", type::kLabel, kGold).alignment =
        ui::TextAlign::MiddleLeft;
    GameObject& raceSkip =
        build::button(rt, "skipbtn1", hud, {-100, -130}, {160, 60}, "SKIP", lm, "SkipLevel").gameObject();
    anchorAt(raceSkip, {1, 1});
    raceSkip.addComponent<BannerClearance>().after = {pause.gameObject().getComponent<ui::RectTransform>()};
    return raceSkip;
}

/// Both on-screen layouts and the controls manager that shows the one the player chose; returns the
/// right-hand layout's buttons, which the first level's prompts walk a new player through.
TutorialControls buildControls(Runtime& rt, Transform* R, GameObject& hud, BikeController& bike) {
    GameObject& controls = build::stretched(rt, "Controls", hud).gameObject();
    // A replay rides itself: its viewer shows the ride's controls as pedals of its own.
    if (rt.service<ReplayDesk>().toPlay) controls.setActive(false);
    ControlsLayout right = controlsLayout(rt, "RightOrientation", controls, bike, true);
    ControlsLayout left = controlsLayout(rt, "LeftOrientation", controls, bike, false);
    auto& cm = rt.createObject("ControlsManager", R).addComponent<ControlsManager>();
    cm.RightOrientation = right.layout;
    cm.LeftOrientation = left.layout;
    return right.buttons;
}

void buildPausePanel(Runtime& rt, GameObject& canvas, LevelManager& lm, SoundManager& sound) {
    GameObject& pause = panel(rt, "PausePanel", canvas, false);
    pause.addComponent<ui::Image>().color = kPanel;
    build::text(rt, "Title", pause, {0, 220}, {600, 90}, "PAUSED", type::kDisplay, kAccent);
    build::text(rt, "ControllerNotice", pause, {0, 155}, {700, 44}, "Controller disconnected", type::kBody,
                palette::kHighlight)
        .gameObject()
        .setActive(false);
    build::button(rt, "ResumeButton", pause, {0, 80}, {320, 80}, "RESUME", lm, "Resume");
    build::button(rt, "RestartButton", pause, {0, -20}, {320, 80}, "RESTART", lm, "Restart");
    build::button(rt, "HomeButton", pause, {0, -120}, {320, 80}, "HOME", lm, "Home");
    build::button(rt, "skipbtn2", pause, {0, -220}, {320, 80}, "SKIP LEVEL", lm, "SkipLevel");

    // The settings over the paused ride; back returns to the pause panel.
    GameObject& settings = panel(rt, "PauseSettingsPanel", canvas, false);
    settings.addComponent<ui::Image>().color = kPanel;
    build::text(rt, "SettingsTitle", settings, {0, 250}, {600, 70}, "SETTINGS", 52, kAccent);
    SettingsPages& pages = build::settingsPages(rt, settings, sound);
    pages.returnTo = &pause;
    pages.back = ui::Binding::to(pages, "Close");
    build::button(rt, "SettingsBack", settings, {0, -265}, {200, 60}, "BACK", pages, "Close");
    build::button(rt, "PauseSettingsButton", pause, {0, -310}, {320, 70}, "SETTINGS", pages, "Open");
}

void buildCountdown(Runtime& rt, GameObject& canvas) {
    GameObject& countdown = panel(rt, "StartingCountdownPanel", canvas, false);
    countdown.addComponent<StartingCountdown>();
    for (auto [name, label] : {std::pair{"Three", "3"}, std::pair{"Two", "2"}, std::pair{"One", "1"}, std::pair{"Go", "GO!"}})
        build::text(rt, name, countdown, {0, 60}, {400, 200}, label, type::kCountdown, kAccent)
            .gameObject()
            .setActive(false);
    auto ctl = std::make_shared<AnimatorController>();
    ctl->state("Countdown", countdownClip());
    countdown.addComponent<Animator>().setController(ctl);
}

/// The screens between runs: loading, the taps to go on after a run, the race's win and loss texts, and
/// the first-time hints.
void buildRunOverlays(Runtime& rt, GameObject& canvas, LevelManager& lm) {
    GameObject& loading = panel(rt, "loadingPanel", canvas, false);
    loading.addComponent<ui::Image>().color = palette::kScreen;
    build::text(rt, "Label", loading, {}, {600, 90}, "LOADING...", type::kTitle, kAccent);
    for (auto [name, op] : {std::pair{"TapToContinueNext", "TapToContinue_Next"},
                            std::pair{"TapToContinueHome", "TapToContinue_Home"},
                            std::pair{"TapToContinueRestart", "TapToContinue_Restart"}}) {
        GameObject& tap = panel(rt, name, canvas, false);
        tap.addComponent<ui::Image>().color = Color{0, 0, 0, 0.6f};
        tap.addComponent<ui::Button>().onClick.push_back(ui::Binding::to(lm, op));
        build::text(rt, "Label", tap, {0, -250}, {800, 60}, "TAP TO CONTINUE", type::kLabel);
    }
    rect(rt, "RaceWinText", canvas, {0, 1000}, {700, 120});
    rect(rt, "RaceLostText", canvas, {0, 1000}, {700, 120});
    GameObject& ftue = build::stretched(rt, "FTUE_Panels", canvas).gameObject();
    for (const char* hint : {"Hold GAS to ride", "Lean back in the air to flip", "Lean forward to land"}) {
        GameObject& p = build::text(rt, "FTUE", ftue, {0, 200}, {900, 60}, hint, type::kLabel).gameObject();
        p.setActive(false);
    }
}

/// The stunt achievements and their banner, which rests below the screen and rises over the ride when
/// a badge is earned. It never takes a tap: the controls under it stay live.
void buildAchievements(Runtime& rt, Transform* R, GameObject& canvas) {
    auto& am = rt.createObject("AchievementManager", R).addComponent<AchievementManager>();
    GameObject& holder = build::stretched(rt, "ACMPanel", canvas).gameObject();
    am.ACMPanel = &holder;
    // Low between the lean and the brake controls, clear of the rider the camera frames above it.
    ui::RectTransform& list = rect(rt, "AchievemntsList", holder, {0, -500}, {560, 110}, {0.5f, 0.13f});
    am.AchievemntsList = &list;
    for (auto [name, title] : {std::pair{"FrontFlipACM", "10 FRONT FLIPS"}, std::pair{"BackFlipACM", "10 BACK FLIPS"}}) {
        ui::Image& badge = build::image(rt, name, list.gameObject(), {}, {560, 110}, kPanel);
        badge.raycastTarget = false;
        build::text(rt, "Title", badge.gameObject(), {0, 20}, {540, 56}, title, type::kHeading, kGold)
            .raycastTarget = false;
        build::text(rt, "Reward", badge.gameObject(), {0, -28}, {540, 40},
                    fmt::format("ACHIEVEMENT  +{} COINS", AchievementManager::kAwardCoins), type::kSmall)
            .raycastTarget = false;
        am.AllACM.push_back(&badge.gameObject());
    }
    am.FrontFlipACM = am.AllACM[0];
    am.BackFlipACM = am.AllACM[1];
}

/// The clear, failed, gift and double-reward screens; the level manager's next-level button is the
/// clear screen's.
LevelEndUi buildLevelEnd(Runtime& rt, GameObject& root, GameObject& canvas, LevelManager& lm,
                         const BikeTuning& tuning, std::vector<std::string>& problems) {
    LevelEndUi end = build::levelEndUi(rt, canvas, lm, tuning);
    for (auto& p : end.problems) problems.push_back(p);
    if (GameObject* next = findDescendant(*end.clearPanel, "NextButton")) lm.NextLevelButtons.push_back(next);
    // The ads manager outlives the scene; the offer it shows at a clear is this scene's.
    if (AdsManager* ads = AdsManager::instance.get()) ads->Reward2xPanel = end.offerPanel;
    for (const char* n : {"CarRewardParent", "CarRewardPanelCamera", "CarRewardPanelCanvas"})
        if (!findDescendant(root, n)) rt.createObject(n, &root.transform()).setActive(false);
    return end;
}

/// A refused or missing course shows this instead of the run.
struct CourseErrorView {
    GameObject* panel = nullptr;
    ui::Text* text = nullptr;
};

CourseErrorView buildCourseErrorPanel(Runtime& rt, GameObject& canvas) {
    GameObject& errorPanel = panel(rt, "CourseErrorPanel", canvas, false);
    errorPanel.addComponent<ui::Image>().color = kPanel;
    auto& errorOps = errorPanel.addComponent<CourseErrorPanel>();
    build::text(rt, "Title", errorPanel, {0, 150}, {900, 80}, "THIS COURSE CANNOT BE PLAYED", type::kHeading,
                kAccent);
    ui::Text& errorText = build::text(rt, "ErrorText", errorPanel, {0, 20}, {1100, 160}, "", type::kSmall);
    build::button(rt, "BackButton", errorPanel, {0, -150}, {320, 80}, "BACK", errorOps, "BackToMenu");
    return {&errorPanel, &errorText};
}

void buildFades(Runtime& rt, GameObject& canvas) {
    build::image(rt, "FadeWhitecolor", canvas, {}, {4000, 4000}, Color{1, 1, 1, 0}).raycastTarget = false;
    ui::Image& fade = build::image(rt, "BlackFade", canvas, {}, {4000, 4000}, Color{0, 0, 0, 1});
    fade.raycastTarget = false;
}

/// A course slot that shows `error` when its course cannot be played.
CourseSlot& courseSlot(GameObject& slotObj, const std::string& label, const CourseErrorView& error) {
    auto& slot = slotObj.addComponent<CourseSlot>();
    slot.label = label;
    slot.build = buildCourse;
    slot.errorPanel = error.panel;
    slot.errorText = error.text;
    return slot;
}

/// One mode's list of `count` course slots under `listName`, each with its finish point under `endName`;
/// returns the list.
GameObject& buildCourseSlots(Runtime& rt, Transform* R, const std::filesystem::path& coursesDir,
                             const char* listName, const char* endName, const std::vector<CourseSlotEntry>& entries,
                             int count, const char* label, const CourseErrorView& error,
                             std::vector<CourseSlot*>& outSlots) {
    GameObject& list = rt.createObject(listName, R);
    GameObject& ends = rt.createObject(endName, R);
    for (int i = 0; i < count; ++i) {
        GameObject& end = rt.createObject(fmt::format("LevelEndPoint{}", i + 1), &ends.transform());
        GameObject& slotObj = rt.createObject(fmt::format("Level{}", i + 1), &list.transform());
        slotObj.setActive(false);
        CourseSlot& slot = courseSlot(slotObj, fmt::format("{} level {}", label, i + 1), error);
        if (size_t(i) < entries.size() && !entries[size_t(i)].file.empty())
            slot.file = (coursesDir / entries[size_t(i)].file).string();
        slot.endPoint = &end;
        outSlots.push_back(&slot);
    }
    return list;
}

/// The time mode's limits: those the course check measured beside the index win over the index's own.
void setTimeLimits(const std::filesystem::path& coursesDir, const CourseIndex& index, LevelManager& lm,
                   std::vector<std::string>& problems) {
    std::vector<float> measured, indexLimits;
    for (const CourseSlotEntry& e : index.classic) indexLimits.push_back(e.timeLimit);
    if (std::filesystem::path file = coursesDir / "time_limits.json"; std::filesystem::exists(file)) {
        auto text = readDataFile(file);
        CourseError err;
        if (!text) {
            problems.push_back(file.string() + ": cannot be read");
        } else if (auto limits = parseTimeLimits(*text, file.string(), err)) {
            measured = std::move(*limits);
        } else {
            problems.push_back(err.message());
        }
    }
    lm.Time_Levels_Time.clear();
    for (int level = 1; level <= mode::kTimeLevels; ++level)
        lm.Time_Levels_Time.push_back(timeLimitFor(measured, indexLimits, level));
}

/// Tournaments: one track slot each, built when first shown, and the rules of the index.
void buildTournamentSlots(Runtime& rt, Transform* R, const std::filesystem::path& coursesDir,
                          const CourseIndex& index, const CourseErrorView& error, TournamentManager& tm,
                          std::vector<CourseSlot*>& outSlots) {
    // Hidden until a tournament shows it, so the chosen track is built only when it is raced.
    GameObject& all = rt.createObject("AllTournamentLevels", R);
    all.setActive(false);
    const int tracks = std::max(int(index.tournament.size()), mode::kTournaments);
    for (int i = 0; i < tracks; ++i) {
        GameObject& slotObj = rt.createObject(fmt::format("TournamentLevel{}", i + 1), &all.transform());
        slotObj.setActive(false);
        CourseSlot& slot = courseSlot(slotObj, fmt::format("tournament {}", i + 1), error);
        if (size_t(i) < index.tournament.size()) slot.file = (coursesDir / index.tournament[size_t(i)].file).string();
        tm.TournamentLevels.push_back(&slotObj);
        outSlots.push_back(&slot);
    }
    tm.AllTournamentLevels = &all;
    for (size_t i = 0; i < index.tournament.size(); ++i)
        tm.eliminationCriteria.push_back({int(i + 1), index.tournament[i].finishingCriteria});
}

/// The result board slides in when the player crosses the line. It has a row for every place the
/// largest field can finish in, and at least twice the largest qualifying position.
void buildResultBoard(Runtime& rt, GameObject& canvas, const CourseIndex& index, TournamentManager& tm,
                      GameObject& errorPanel) {
    int rows = 0;
    for (const TournamentEntry& t : index.tournament)
        rows = std::max({rows, 2 * t.finishingCriteria, int(t.rivals.size()) + 1});
    GameObject& board = panel(rt, "ResultBoard", canvas, false);
    // Below the screen's middle, so the medal bar's panel above it stays in view.
    ui::RectTransform& boardRect =
        rect(rt, "ResultBoardRect", board, {1100, 0}, {kBoardWidth, 120 + 52.f * float(rows)}, {0.5f, 0.4f});
    boardRect.gameObject().addComponent<ui::Image>().color = kPanel;
    const float top = boardRect.sizeDelta.y * 0.5f;
    build::text(rt, "Title", boardRect.gameObject(), {0, top - 30}, {kBoardRowWidth, 50}, "RESULTS",
                type::kLabel, kAccent);
    GameObject& list = build::stretched(rt, "raceResult", boardRect.gameObject()).gameObject();
    for (int i = 0; i < rows; ++i) {
        BoardRow r = boardRow(rt, list, i, top - 80 - 52.f * float(i));
        tm.raceResult.push_back(r.background);
        tm.racerPosition.push_back(r.position);
        tm.racerNames.push_back(r.name);
        tm.racerCompletionTime.push_back(r.time);
        tm.eliminationLine.push_back(r.line);
    }
    build::button(rt, "FinishRaceButton", boardRect.gameObject(), {0, -top + 30}, {260, 50}, "CONTINUE", tm,
                  "FinishRace");
    tm.ResultBoard = &board;
    tm.ResultBoardRect = &boardRect;
    // Drawn under the fades, the error panel and the level-end screens' gift.
    board.transform().setSiblingIndex(errorPanel.transform().siblingIndex());
}

/// The riders raced: the current tournament's rivals in a tournament, and the opponent on level 5.
/// A rider whose path is missing or refused stays out, with the reason in the log.
void buildRivals(Runtime& rt, Transform* R, const std::filesystem::path& coursesDir, const CourseIndex& index,
                 const BikeRig& rig, const BikeTuning& tuning, TournamentManager& tm, GameplayScene& out) {
    PhysicsWorld& physics = PhysicsWorld::of(rt);
    for (int layer : {kBikeLayer, kRiderLayer, kGroundLayer}) physics.ignoreLayerCollision(kGhostLayer, layer);
    const std::filesystem::path ghostsDir = ghostsBeside(coursesDir);
    GameObject& rivals = rt.createObject("ghostManagers", R);
    tm.playerBike = rig.body;
    const int tournament = PlayerPrefs::GetInt(TournamentManager::_CURRENT_TOURNAMENT_PP, 1);
    if (PlayerPrefs::GetInt(TournamentManager::_TOURNAMENT_MODE_PP, 0) > 0 && tournament >= 1 &&
        size_t(tournament) <= index.tournament.size()) {
        const auto& entries = index.tournament[size_t(tournament - 1)].rivals;
        for (size_t i = 0; i < entries.size(); ++i) {
            auto path = loadGhostPath(rt, ghostsDir / entries[i].ghost, "rival " + entries[i].name);
            if (!path) continue;
            GhostManager& g = ghostRider(rt, rivals.transform(), rig.body, tuning, int(i % 5) + 2,
                                         std::move(*path), entries[i].name);
            tm.ghostManagers.push_back(&g);
        }
    }
    const int storedMode = PlayerPrefs::GetInt(LevelManager::_CURRENT_MODE_PP, mode::kClassic);
    const bool levelFive = (storedMode == mode::kClassic || storedMode == mode::kTime ||
                            storedMode == mode::kDifficult) &&
                           PlayerPrefs::GetInt(mode::currentLevelKey(storedMode), 1) == 5;
    // Created last: the level manager reaches the opponent as the last ghost published.
    if (levelFive && index.opponent)
        if (auto path = loadGhostPath(rt, ghostsDir / index.opponent->ghost, "opponent " + index.opponent->name))
            out.opponent = &ghostRider(rt, *R, rig.body, tuning, 6, std::move(*path), "");
}

/// A mode the game does not know gets the same clear refusal as an empty slot instead of an empty world.
void refuseUnknownMode(Runtime& rt, Transform* R, const CourseErrorView& error) {
    int storedMode = PlayerPrefs::GetInt(LevelManager::_CURRENT_MODE_PP, mode::kClassic);
    if (storedMode < mode::kClassic || storedMode > mode::kDifficult)
        courseSlot(rt.createObject("UnknownModeTrack", R), fmt::format("mode {}", storedMode), error);
}

}  // namespace

GameplayScene buildGameplay(Runtime& rt, const std::filesystem::path& coursesDir) {
    GameplayScene out;
    RenderWorld& world = rt.service<RenderWorld>();
    world.settings.fogColor = {0.62f, 0.7f, 0.8f, 1};
    world.settings.fogDensity = 0.008f;

    GameObject& root = rt.createObject("Gameplay");
    out.root = &root;
    Transform* R = &root.transform();
    const CourseIndex index = loadCourseIndex(coursesDir, out.problems);

    // The tournament controller starts before the level manager, which then hides the medal bar the
    // controller shows outside tournaments until the clear brings it up.
    TournamentManager& tm = rt.createObject("TournamentManager", R).addComponent<TournamentManager>();
    out.tournamentManager = &tm;
    LevelManager& lm = rt.createObject("LevelManager", R).addComponent<LevelManager>();
    out.levelManager = &lm;
    SoundManager& sound = build::soundManager(rt);
    sound.transform().setParent(R, false);

    GameObject& sun = buildLights(rt, R);
    const BikeTuning tuning = loadBikeTuning(rt);
    const BikeRig rig = buildRider(rt, R, tuning, lm);
    buildSteelBall(rt, R, rig, lm);
    buildCamera(rt, R, rig, sun, lm);
    buildRideTracking(rt, R, rig);

    GameObject& canvas = build::canvas(rt, "Canvas");
    canvas.transform().setParent(R, false);
    GameObject& hud = panel(rt, "GameplayPanel", canvas, false);
    GameObject& medal = buildMedalBar(rt, canvas);
    GameObject& raceSkip = buildHud(rt, hud, lm, tm);
    build::tutorials(rt, canvas, hud, lm, buildControls(rt, R, hud, *rig.controller));
    buildPausePanel(rt, canvas, lm, sound);
    buildCountdown(rt, canvas);
    buildRunOverlays(rt, canvas, lm);
    buildAchievements(rt, R, canvas);
    const LevelEndUi end = buildLevelEnd(rt, root, canvas, lm, tuning, out.problems);
    const CourseErrorView error = buildCourseErrorPanel(rt, canvas);
    out.errorPanel = error.panel;
    buildFades(rt, canvas);

    // Course slots: 40 shared by classic and time, 20 difficult; each with its finish point.
    GameObject& classic = buildCourseSlots(rt, R, coursesDir, "Levels", "LevelEndPoints", index.classic,
                                           mode::kClassicLevels, "classic", error, out.classicSlots);
    buildCourseSlots(rt, R, coursesDir, "Difficult_Levels", "DifficultLevelEndPoints", index.difficult,
                     mode::kDifficultLevels, "difficult", error, out.difficultSlots);
    setTimeLimits(coursesDir, index, lm, out.problems);
    buildTournamentSlots(rt, R, coursesDir, index, error, tm, out.tournamentSlots);

    // The tournament takes over the medal bar and the clear screen's next button, and hides the skip
    // offer on the screen during the race: a tournament is raced, not skipped.
    tm.AllLevels = &classic;
    tm.MedalBar = medal.getComponent<ui::Image>();
    tm.SkipLevelButton = &raceSkip;
    if (GameObject* next = findDescendant(*end.clearPanel, "NextTournamentButton")) {
        tm.NextTournamentButton = next;
        if (auto* b = next->getComponent<ui::Button>()) b->onClick.push_back(ui::Binding::to(tm, "NextTournament"));
    }
    buildResultBoard(rt, canvas, index, tm, *error.panel);
    buildRivals(rt, R, coursesDir, index, rig, tuning, tm, out);
    refuseUnknownMode(rt, R, error);

    std::vector<CourseSlot*> slots = out.classicSlots;
    slots.insert(slots.end(), out.difficultSlots.begin(), out.difficultSlots.end());
    slots.insert(slots.end(), out.tournamentSlots.begin(), out.tournamentSlots.end());
    buildReplayRecorder(rt, R, rig, slots, end);
    buildOwnBestGhost(rt, R, hud, tuning);

    for (const std::string& p : wireReferences(lm, root)) out.problems.push_back("LevelManager: " + p);
    return out;
}

void buildGameplayScene(Runtime& rt) {
    GameplayScene s = buildGameplay(rt, courseDataDir());
    for (const std::string& p : s.problems) rt.log().error(p);
}

}  // namespace rr::game

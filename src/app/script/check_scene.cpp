/*
 * Builds a small scene for checking the engine and the script runner, and implements the
 * components in it. The descriptions give fields and operations the names by which they are
 * reached from outside, and the Add button uses the same route to call the controller. Input and
 * physics callbacks change the fields, a routine changes the canvas after a delay, and the ad
 * component records what a network reports. Ad callbacks can arrive after their component is gone,
 * so they share a flag that onDestroy() clears.
 */
#include "app/script/check_scene.h"

#include <fmt/format.h>

#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "game/core/game_platform.h"

namespace rr::app {

// The strings are the names used to look members up, so renaming one breaks its users without a
// compile error; the button in the scene below binds to "Add" this way.
RR_DESCRIBE(CheckController, Component) {
    d.field("counter", &CheckController::counter);
    d.field("ratio", &CheckController::ratio);
    d.field("running", &CheckController::running);
    d.field("label", &CheckController::label);
    d.field("jumps", &CheckController::jumps);
    d.field("throttle", &CheckController::throttle);
    d.field("touches", &CheckController::touches);
    d.field("touchX", &CheckController::touchX);
    d.field("focused", &CheckController::focused);
    d.field("roll", &CheckController::roll);
    // The three getters ask the runtime on each read, so they have no stored copy that could go
    // stale.
    d.get("screenWidth", [](const CheckController& c) { return c.runtime().device().screenWidth; });
    d.get("memoryMb", [](const CheckController& c) { return c.runtime().device().memoryMb; });
    d.get("wallClock", [](const CheckController& c) { return WallClock::formatIso8601(c.runtime().clock().now()); });
    d.op("Add", &CheckController::Add);
    d.op("Reset", &CheckController::Reset);
    d.op("Begin", &CheckController::Begin);
    d.op("Pause", &CheckController::Pause);
    d.op("Resume", &CheckController::Resume);
    d.op("SetLabel", &CheckController::SetLabel);
    d.op("Complain", &CheckController::Complain);
    d.op("Reload", &CheckController::Reload);
}

RR_DESCRIBE(CheckAds, Component) {
    d.field("events", &CheckAds::events);
    d.field("rewards", &CheckAds::rewards);
    d.op("WatchRewarded", &CheckAds::WatchRewarded);
}

RR_DESCRIBE(CheckZone, Component) {
    d.field("entered", &CheckZone::entered);
    d.field("exited", &CheckZone::exited);
    d.field("lastEntered", &CheckZone::lastEntered);
}

// Keeps only the name of the latest object, while the count covers every entry.
void CheckZone::onTriggerEnter(Collider& other) {
    ++entered;
    lastEntered = other.gameObject().name;
}

// Publishes this controller for static access; on destruction clearIf(this) is given the object
// itself, so that it withdraws its own entry and not that of a successor.
void CheckController::awake() { instance.set(this); }
void CheckController::onDestroy() { instance.clearIf(this); }

void CheckController::start() { roll = runtime().random().range(0, 1000); }

// throttle follows the key and drops back when W is let go, whereas jumps counts presses, so
// holding Space adds one. touchX is written only while a finger is down and keeps the last
// position afterwards.
void CheckController::update() {
    const Input& in = runtime().input();
    throttle = in.held(Key::W);
    if (in.pressed(Key::Space)) ++jumps;
    touches = in.touchCount();
    if (touches > 0) touchX = in.touches().front().position.x;
}

// Writes the text each frame after update(), so it follows the counter without Add() or Reset()
// having to touch the canvas. A missing object is skipped, but one that exists must carry a
// ui::Text.
void CheckController::lateUpdate() {
    if (GameObject* status = runtime().find("Canvas/StatusText"))
        status->getComponent<ui::Text>()->text = fmt::format("Counter: {}", counter);
}

// Puts back only these three fields; jumps, roll and the input fields stay. It does not stop a
// routine: a begin() still waiting goes on and sets running later.
void CheckController::Reset() {
    counter = 0;
    running = false;
    label = "idle";
}

void CheckController::Begin() { startRoutine(begin()); }

// The wait runs on scaled time, so after Pause() it stands still until Resume(). Each scene object
// is looked up after the wait and skipped when absent, so the closing log line is still reached.
Routine CheckController::begin() {
    label = "waiting";
    runtime().log().info("CheckController: begin");
    co_await waitSeconds(2);
    running = true;
    label = "running";
    if (GameObject* panel = runtime().find("Canvas/ResultPanel")) panel->setActive(true);
    if (GameObject* text = runtime().find("Canvas/ResultPanel/ResultText")) text->getComponent<ui::Text>()->text = "Done";
    // Starts the slide to x = 10 over one second and does not wait for it; the log line below
    // comes while the marker is still moving.
    if (GameObject* marker = runtime().find("Marker")) doMoveX(marker->transform(), 10, 1);
    runtime().log().info("CheckController: running");
}

void CheckController::Pause() { runtime().setTimeScale(0); }
void CheckController::Resume() { runtime().setTimeScale(1); }
void CheckController::Complain() { runtime().log().error("CheckController: something went wrong on purpose"); }
// Loads the active scene again by its index, which builds new objects, so the new controller
// starts from its default field values.
void CheckController::Reload() { runtime().scenes().loadScene(runtime().scenes().activeBuildIndex()); }

namespace {

const std::string kMaxRewardedUnit = "5a7c9e1b3d5f7092";
const std::string kAdMobRewardedUnit = "ca-app-pub-7310000000000000/4100000009";

}  // namespace

// Puts a space only between entries, so "displayed" and then "reward" give "displayed reward" with
// no space at either end.
void CheckAds::note(const char* event) {
    if (!events.empty()) events += ' ';
    events += event;
}

// Clears the event list first, even for an unknown network, so old events cannot be taken for new
// ones. rewards is left alone and adds up over several calls.
void CheckAds::WatchRewarded(std::string network) {
    events.clear();
    if (network == "max") watchMax();
    else if (network == "admob") watchAdMob();
    else runtime().log().error(fmt::format("CheckAds: '{}' is no ad network (max or admob)", network));
}

// MAX reports through events shared by all its rewarded ads, so the handlers are subscribed once
// and filter by unit id. The load comes last, so that the handlers are in place before its result
// can arrive.
void CheckAds::watchMax() {
    platform::MaxSdk* max = game::GamePlatform::current().max();
    if (!max) return runtime().log().error("CheckAds: the session has no MAX");
    // A filled list means that an earlier call has subscribed; doing so again would note every
    // event twice.
    if (unsubscribe_.empty()) {
        auto& ev = max->rewarded;
        // Wraps a handler with the checks that all of them need and stores how to undo the
        // subscription. The event is kept by reference, so the SDK object must outlive the stored
        // functions.
        auto on = [this, alive = alive_](auto& event, auto handler) {
            // The flag is held by its own shared pointer and tested first, because the handler may
            // use a component that no longer exists.
            auto token = event.subscribe([alive, handler](const std::string& id, const auto&... rest) {
                if (*alive && id == kMaxRewardedUnit) handler(rest...);
            });
            unsubscribe_.push_back([&event, token] { event.unsubscribe(token); });
        };
        // Shows the ad as soon as it has loaded and notes nothing, so a load that works leaves no
        // word of its own in the list.
        on(ev.loaded, [max](const platform::MaxAdInfo&) { max->showRewardedAd(kMaxRewardedUnit, "check"); });
        on(ev.loadFailed, [this](const platform::MaxErrorInfo&) { note("load-failed"); });
        on(ev.displayed, [this](const platform::MaxAdInfo&) { note("displayed"); });
        on(ev.displayFailed,
           [this](const platform::MaxErrorInfo&, const platform::MaxAdInfo&) { note("display-failed"); });
        on(ev.hidden, [this](const platform::MaxAdInfo&) { note("hidden"); });
        on(ev.receivedReward, [this](const platform::MaxReward&, const platform::MaxAdInfo&) {
            note("reward");
            ++rewards;
        });
    }
    max->loadRewardedAd(kMaxRewardedUnit);
}

// AdMob hands over a new ad object per load, so the handlers are attached to that object each time
// and no list for undoing them is kept; the alive flag alone guards them.
void CheckAds::watchAdMob() {
    platform::AdMobSdk* admob = game::GamePlatform::current().admob();
    if (!admob) return runtime().log().error("CheckAds: the session has no AdMob");
    admob->loadRewarded(kAdMobRewardedUnit, {}, [this, alive = alive_](auto ad, const platform::AdMobLoadAdError*) {
        if (!*alive) return;
        // A null ad means that the load failed; the error itself is not used.
        if (!ad) return note("load-failed");
        // Holds a share of the ad after this callback returns; the next ad to load takes its
        // place.
        admobAd_ = ad;
        ad->onAdFullScreenContentOpened.subscribe([this, alive] {
            if (*alive) note("opened");
        });
        ad->onAdFullScreenContentFailed.subscribe([this, alive](const platform::AdMobAdError&) {
            if (*alive) note("display-failed");
        });
        ad->onAdFullScreenContentClosed.subscribe([this, alive] {
            if (*alive) note("closed");
        });
        // Called after the subscriptions, so that an early "opened" or "display-failed" is not
        // missed. The reward comes through this callback and not through an event.
        ad->show([this, alive](const platform::AdMobReward&) {
            if (!*alive) return;
            note("reward");
            ++rewards;
        });
    });
}

// The flag goes down first, which silences callbacks of both networks. The loop then removes the
// MAX subscriptions, the only ones stored.
void CheckAds::onDestroy() {
    *alive_ = false;
    for (auto& off : unsubscribe_) off();
    unsubscribe_.clear();
}

namespace {

// Creates the object under its parent, so the name becomes the next part of a path such as
// "Canvas/StatusText".
ui::RectTransform& uiObject(Runtime& r, const char* name, GameObject& parent, Vec2 position, Vec2 size) {
    auto& rect = r.createObject(name, &parent.transform()).addComponent<ui::RectTransform>();
    rect.anchoredPosition = position;
    rect.sizeDelta = size;
    return rect;
}

ui::Text& label(Runtime& r, const char* name, GameObject& parent, Vec2 position, Vec2 size, const char* text) {
    auto& t = uiObject(r, name, parent, position, size).gameObject().addComponent<ui::Text>();
    t.text = text;
    t.fontSize = 24;
    t.alignment = ui::TextAlign::MiddleCenter;
    return t;
}

// The image gives the button its colour and the child label its text. The label is no raycast
// target, so a click in the middle reaches the button's own object instead of the text over it.
ui::Button& button(Runtime& r, const char* name, GameObject& parent, Vec2 position, Color color, const char* text) {
    GameObject& go = uiObject(r, name, parent, position, {200, 80}).gameObject();
    go.addComponent<ui::Image>().color = color;
    label(r, "Label", go, {0, 0}, {200, 80}, text).raycastTarget = false;
    return go.addComponent<ui::Button>();
}

// The scale goes on a child that holds only the mesh. The root keeps scale 1, so a collider added
// to it is sized on its own, as the ground does with the same 20 x 1 x 20.
GameObject& box(Runtime& r, const char* name, Vec3 position, Vec3 scale, const MaterialRef& material) {
    GameObject& go = r.createObject(name);
    go.transform().setPosition(position);
    GameObject& look = r.createObject("Mesh", &go.transform());
    look.transform().setLocalScale(scale);
    look.addComponent<MeshRenderer>(Mesh::primitiveMesh(PrimitiveType::Box), material);
    return go;
}

}  // namespace

// Only stores the builder under the index; the objects are made when the scene is loaded, and made
// anew on each load.
void registerEngineCheckScene(Runtime& rt, int buildIndex) {
    rt.scenes().registerScene(buildIndex, "EngineCheck", [](Runtime& r) {
        // Created before the canvas because the Add button's binding needs a reference to it.
        auto& controller = r.createObject("CheckController").addComponent<CheckController>();
        r.createObject("Marker");
        r.createObject("CheckAds").addComponent<CheckAds>();
        GameObject& canvas = r.createObject("Canvas");
        canvas.addComponent<ui::Canvas>();
        label(r, "StatusText", canvas, {0, 300}, {400, 60}, "Counter: 0");
        // Calls the described operation by name with the argument 1, so one click raises the
        // counter by 1.
        button(r, "AddButton", canvas, {0, 0}, {0.2f, 0.45f, 0.9f, 1}, "Add 1")
            .onClick.push_back(ui::Binding::to(controller, "Add", Value(1)));
        button(r, "LockedButton", canvas, {0, -200}, {0.5f, 0.5f, 0.5f, 1}, "Locked").interactable = false;
        GameObject& panel = uiObject(r, "ResultPanel", canvas, {0, 150}, {600, 100}).gameObject();
        panel.addComponent<ui::Image>().color = {0.15f, 0.55f, 0.3f, 1};
        label(r, "ResultText", panel, {0, 0}, {500, 60}, "Waiting");
        // Hidden once its text is in place; begin() shows it again and changes "Waiting" to
        // "Done".
        panel.setActive(false);

        // A view of the physics for runs in a window.
        GameObject& cam = r.createObject("Camera");
        cam.transform().setPosition({0, 3, -12});
        cam.transform().lookAt(Vec3{-4, 2, 0});  // the crate falls right of the buttons
        cam.addComponent<Camera>();
        r.createObject("Sun").addComponent<Light>();
        r.find("Sun")->transform().setEulerAngles({50, -30, 0});
        RenderWorld& world = r.service<RenderWorld>();
        // The centre at y = -0.5 and a height of 1 put the top face at -0.5 + 0.5 = 0. It gets no
        // rigid body, so it stays where it is.
        GameObject& ground = box(r, "Ground", {0, -0.5f, 0}, {20, 1, 20},
                                 world.createMaterial("CheckGround", ShaderKind::Lit, {0.45f, 0.5f, 0.4f, 1}));
        ground.addComponent<BoxCollider>().size = {20, 1, 20};
        GameObject& zone = r.createObject("Zone");
        zone.transform().setPosition({0, 2, 0});
        // As a trigger the box reports the crate and lets it pass instead of stopping it.
        zone.addComponent<BoxCollider>().setIsTrigger(true);
        zone.addComponent<CheckZone>();
        // The 1 m crate falls from a centre height of 5 to rest near 0.5 on the ground, passing
        // the zone's centre at y = 2 on the way.
        GameObject& crate = box(r, "Crate", {0, 5, 0}, {1, 1, 1},
                                world.createMaterial("CheckCrate", ShaderKind::Lit, {0.9f, 0.6f, 0.3f, 1}));
        crate.addComponent<Rigidbody>();
        crate.addComponent<BoxCollider>();
    });
}

}  // namespace rr::app

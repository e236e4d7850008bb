#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/core/statics.h"
#include "platform/ads/admob_sdk.h"

namespace rr::app {

/// The controller of the engine check scene. Its fields mirror what the engine hands the game (input,
/// focus, device facts, the wall clock, seeded randomness) and its operations start a routine, a tween
/// and the time-scale changes, so scripts can check the runner and the engine end to end.
class CheckController : public Component {
    RR_COMPONENT(CheckController)
public:
    static inline Published<CheckController> instance;

    int counter = 0;
    float ratio = 0.7f;
    bool running = false;
    std::string label = "idle";
    int jumps = 0;        // Space presses seen
    bool throttle = false;  // W held this frame
    int touches = 0;
    float touchX = 0;
    bool focused = true;
    int roll = 0;  // drawn from the seeded randomness at start

    void Add(int n) { counter += n; }
    void Reset();
    /// After two seconds of scaled time: `running`, the result panel shows and the marker slides.
    void Begin();
    void Pause();
    void Resume();
    void SetLabel(std::string text) { label = std::move(text); }
    void Complain();
    void Reload();

protected:
    void awake() override;
    void start() override;
    void update() override;
    void lateUpdate() override;
    void onDestroy() override;
    void onApplicationFocus(bool f) override { focused = f; }

private:
    Routine begin();
};

/// A trigger volume of the check scene that counts what passes into and out of it.
class CheckZone : public Component {
    RR_COMPONENT(CheckZone)
public:
    int entered = 0;
    int exited = 0;
    std::string lastEntered;
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider&) override { ++exited; }
};

/// Shows rewarded ads of the session's networks with no ad manager, so scripts can watch what each
/// network reports and when. `WatchRewarded max|admob` loads a rewarded ad and shows it once it has
/// loaded; `events` lists what the network has reported of it since, in order ("displayed reward hidden"
/// for MAX, "opened reward closed" for AdMob, "display-failed", "load-failed"), and `rewards` counts the
/// rewards.
class CheckAds : public Component {
    RR_COMPONENT(CheckAds)
public:
    std::string events;
    int rewards = 0;

    void WatchRewarded(std::string network);

protected:
    void onDestroy() override;

private:
    void note(const char* event);
    void watchMax();
    void watchAdMob();

    std::vector<std::function<void()>> unsubscribe_;
    std::shared_ptr<platform::AdMobRewardedAd> admobAd_;
    /// Cleared when the object goes: what a network still has under way for it must not reach it.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

/// Registers the engine check scene under `buildIndex`, one the game never uses. Besides the controller,
/// a "Marker" and "CheckAds" it has a full-screen "Canvas" with "StatusText", an "AddButton" in the middle
/// of the screen (200 x 80, calls Add 1), a "LockedButton" below it that is not interactable, and a hidden
/// "ResultPanel" holding "ResultText". For physics: a static "Ground" (top face at y = 0), a 1 m "Crate"
/// on a rigid body dropped from y = 5, and a trigger "Zone" (a CheckZone) it falls through on the way.
void registerEngineCheckScene(Runtime& rt, int buildIndex);

}  // namespace rr::app

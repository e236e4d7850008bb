#pragma once
// The gameplay scene as the game builds it, on the shipped courses and an in-memory store, driven
// headless at 60 frames a second with keys held the way a player holds them.
#include <string>

#include "engine/core/host.h"
#include "engine/core/input.h"
#include "engine/core/runtime.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/ui_system.h"
#include "game/content/course.h"
#include "game/core/game_platform.h"
#include "game/core/modes.h"
#include "game/race/level_manager.h"
#include "game/riding/bike_controller.h"
#include "game/scenes/gameplay_scene.h"
#include "platform/prefs/memory_store.h"

namespace rr::game::test {

struct GameplayRun {
    Runtime rt;
    HeadlessHost host{rt};
    platform::MemoryPreferenceStore store;
    GameplayScene scene;

    explicit GameplayRun(int m = 1, int level = 1, std::filesystem::path courses = courseDataDir()) {
        GamePlatform::current().setPrefs(&store);
        store.setInt("CurrentMode", m);
        store.setInt(std::string(mode::currentLevelKey(m)), level);
        rt.batch([&] { scene = buildGameplay(rt, courses); });
    }

    LevelManager& lm() { return *scene.levelManager; }
    BikeController& bike() { return *lm().bikeControllerScript; }
    int prefs(const std::string& key, int def = 0) const { return store.getInt(key, def); }
    void frame() { host.frame(); }
    void key(Key k, bool down) { rt.input().setKey(k, down); }

    /// One frame of the scripted rider: full throttle, and in the air a lean toward level, against
    /// the spin, so the bike lands on both wheels.
    void rideFrame() {
        BikeController& b = bike();
        key(Key::W, true);
        bool air = !b.isBackGround && !b.isFrontGround;
        bool back = false, front = false;
        if (air && lm().MainRigidBody) {
            Rigidbody& body = *lm().MainRigidBody;
            // Nose height of the bike's forward axis, and where the spin takes it a moment from now.
            float nose = body.transform().forward().y - 0.25f * body.angularVelocity().x;
            back = nose < -0.05f;
            front = nose > 0.05f;
        }
        key(Key::A, back);
        key(Key::D, front);
        answerPrompt();
        frame();
    }

    /// The first level's prompts freeze the ride until the player taps them.
    void answerPrompt() {
        if (GameObject* p = rt.find("TutorialsPanel"); p && p->activeInHierarchy()) rt.service<ui::UiSystem>().click(p);
    }
};

}  // namespace rr::game::test

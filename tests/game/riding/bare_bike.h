#pragma once
// The bike controller on three plain bodies without gravity or joints, so that each physics step's
// forces show in the velocities unmixed. The level manager, when a test wants one, carries only the
// stunt indicators and the HUD that draws the bike's meters on them; it is disabled so that its own
// start-up stays out of the way.
#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/input.h"
#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particle_system.h"
#include "engine/ui/graphic.h"
#include "game/core/game_platform.h"
#include "game/race/gameplay_hud.h"
#include "game/race/level_manager.h"
#include "game/riding/bike_controller.h"
#include "game/riding/bike_rig.h"
#include "platform/prefs/memory_store.h"

namespace rr::game::test {

/// A disabled level manager carrying the stunt indicators, with the level clearable, and the HUD that
/// shows `bike`'s meters on them.
inline LevelManager* addStuntLevelManager(Runtime& rt, BikeController* bike) {
    GameObject& go = rt.createObject("LevelManager");
    LevelManager* lm = &go.addComponent<LevelManager>();
    lm->setEnabled(false);
    auto fill = [&](const char* name) {
        auto& img = rt.createObject(name, &go.transform()).addComponent<ui::Image>();
        img.setFillAmount(0);
        return &img;
    };
    auto text = [&](const char* name) { return &rt.createObject(name, &go.transform()).addComponent<ui::Text>(); };
    lm->AirTime = &rt.createObject("AirTime", &go.transform());
    lm->WheelieTime = &rt.createObject("WheelieTime", &go.transform());
    lm->frontFlip = &rt.createObject("frontFlip", &go.transform());
    lm->backFlip = &rt.createObject("backFlip", &go.transform());
    lm->AirTime2 = fill("AirTime2");
    lm->WheelieTime2 = fill("WheelieTime2");
    lm->AirTimeCounter = text("AirTimeCounter");
    lm->WheelieTimeCounter = text("WheelieTimeCounter");
    lm->canClear = true;
    auto& hud = go.addComponent<GameplayHud>();
    hud.levelManager = lm;
    hud.bike = bike;
    return lm;
}

struct BareBike {
    Runtime rt;
    platform::MemoryPreferenceStore store;
    BikeController* bc = nullptr;
    Rigidbody *main = nullptr, *back = nullptr, *front = nullptr;
    ParticleSystem *flames = nullptr, *flames2 = nullptr;
    AudioSource* engine = nullptr;
    LevelManager* lm = nullptr;

    static constexpr float kSpeed = 35, kTorque = 3, kAirTorque = 13;

    explicit BareBike(bool withLevelManager = false) {
        GamePlatform::current().setPrefs(&store);
        rt.batch([&] {
            auto body = [&](const char* name, Vec3 pos, float mass) -> Rigidbody& {
                GameObject& go = rt.createObject(name);
                go.layer = kBikeLayer;
                go.transform().setPosition(pos);
                go.addComponent<SphereCollider>().radius = 0.3f;
                auto& rb = go.addComponent<Rigidbody>();
                rb.setMass(mass);
                rb.useGravity = false;
                rb.drag = rb.angularDrag = 0;
                return rb;
            };
            main = &body("Main", {0, 1, 0}, 40);
            back = &body("Back", {0, 0.3f, -0.7f}, 6);
            front = &body("Front", {0, 0.3f, 0.7f}, 6);
            GameObject& go = main->gameObject();
            flames = &rt.createObject("EngineFlames", &go.transform()).addComponent<ParticleSystem>();
            flames2 = &rt.createObject("EngineFlames2", &go.transform()).addComponent<ParticleSystem>();
            engine = &rt.createObject("EngineSound", &go.transform()).addComponent<AudioSource>();
            bc = &go.addComponent<BikeController>();
            bc->MainRigidbody = main;
            bc->BackWheel = back;
            bc->FrontWheel = front;
            bc->maxSpeed = 20;
            bc->speed = kSpeed;
            bc->rotatingTorque = kTorque;
            bc->frontRotatingTorque = kAirTorque;
            bc->sphereRadius = 0.35f;
            bc->mask = groundMask();
            bc->EngineFlames = flames;
            bc->EngineFlames2 = flames2;
            bc->engineSound = engine;
            bc->isPlayer = true;
            bc->FlipParticles = &rt.createObject("FlipParticles", &go.transform());
            if (withLevelManager) addLevelManager();
        });
    }

    void addLevelManager() { lm = addStuntLevelManager(rt, bc); }

    /// A ground strip under the back wheel only, so the bike stands in a wheelie.
    void groundUnderBackWheel() {
        rt.batch([&] {
            GameObject& g = rt.createObject("Ground");
            g.layer = kGroundLayer;
            g.transform().setPosition({0, -0.5f, -2.5f});
            g.addComponent<BoxCollider>().size = {4, 1, 5};
        });
    }

    void key(Key k, bool down = true) { rt.input().setKey(k, down); }

    /// Exactly one physics step at the current time scale.
    void step() {
        int64_t before = rt.time().physicsStepCount;
        // A hair over one step's real time, so rounding never leaves the step for the next frame.
        rt.frame(Time::kFixedDeltaTime / rt.time().timeScale + 1e-9);
        EXPECT_EQ(rt.time().physicsStepCount, before + 1);
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) step();
    }
};

}  // namespace rr::game::test

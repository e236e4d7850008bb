#pragma once
// A headless bike on a small course: a flat ground strip on the ground layer, optional ramps, and the
// full bike rig, ridden at the riding time scale with keys held like a player would.
#include <cmath>
#include <optional>

#include "engine/core/input.h"
#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "game/riding/bike_controller.h"
#include "game/riding/bike_rig.h"
#include "game/riding/bike_tuning.h"
#include "bare_bike.h"

namespace rr::game::test {

struct RideScene {
    Runtime rt;
    BikeTuning tuning;
    BikeRig rig;
    platform::MemoryPreferenceStore store;
    LevelManager* lm = nullptr;

    /// Rides the shipped tuning unless given another.
    explicit RideScene(std::optional<BikeTuning> t = std::nullopt, bool withGround = true)
        : tuning(t ? *t : loadBikeTuning(rt)) {
        GamePlatform::current().setPrefs(&store);
        rt.batch([&] {
            if (withGround) box("Ground", {0, -0.5f, 150}, {20, 1, 400});
            rig = buildBikeRig(rt, nullptr, {0, 0, 0}, tuning);
        });
        rt.setTimeScale(1.2);
    }

    /// A static box on the ground layer; `pitchDeg` < 0 tilts its top to climb along +z.
    GameObject& box(const char* name, Vec3 pos, Vec3 size, float pitchDeg = 0) {
        GameObject& go = rt.createObject(name);
        go.layer = kGroundLayer;
        go.transform().setPosition(pos);
        go.transform().setRotation(Quat::euler(pitchDeg, 0, 0));
        go.addComponent<BoxCollider>().size = size;
        return go;
    }

    /// A ramp of `length` along z rising `height`, its foot at z = `startZ`.
    void ramp(float startZ, float length, float height) {
        float angle = std::atan2(height, length);
        float slope = std::sqrt(length * length + height * height);
        // The box's top face runs from the foot to the lip; its centre sits half a thickness below.
        Vec3 mid{0, height * 0.5f, startZ + length * 0.5f};
        Vec3 down{0, -std::cos(angle) * 0.5f, std::sin(angle) * 0.5f};
        box("Ramp", mid + down, {4, 1, slope}, -angle * 180.f / 3.14159265f);
    }

    /// A level manager whose stunt meters count and whose failures show: the rider may crash now.
    void addLevelManager() {
        rt.batch([&] {
            lm = addStuntLevelManager(rt, rig.controller);
            lm->canFail = true;
        });
    }

    BikeController& bike() { return *rig.controller; }
    Rigidbody& body() { return *rig.mainBody; }
    void key(Key k, bool down) { rt.input().setKey(k, down); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) rt.frame(1.0 / 60.0);
    }
    /// Runs frames until `done` or `maxFrames`; the frames run.
    template <class F>
    int until(F&& done, int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return i;
            rt.frame(1.0 / 60.0);
        }
        return maxFrames;
    }
};

}  // namespace rr::game::test

#pragma once
// How the bike rides: controller strengths, lean targets and the rig's masses and suspension, kept in
// data/tuning/ so the feel can be tuned without a rebuild. A file that does not parse, misses a value
// or holds one of the wrong kind is refused whole with the file, the place in it and the reason.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/math.h"

namespace rr {
class Runtime;
}

namespace rr::game {

struct BikeTuning {
    // The controller.
    float maxSpeed = 20;
    float speed = 35;
    float rotatingTorque = 2.8f;
    float frontRotatingTorque = 13;
    float gravity = 4;
    float sphereRadius = 0.42f;
    float leanSpeed = 6;
    float YbodyOffset = 0.1f;
    float jumpPower = 30;
    bool useHip = true;
    Vec3 noLeanMainBodyTargetPosition{0, 0.7f, -0.4f};
    Vec3 leanBackwardMainBodyTargetPosition{0, 0.6f, -1.0f};
    Vec3 leanForwardMainBodyTargetPosition{0, 0.8f, 0.1f};
    Vec3 JumpOffSet{0, 0, 0};

    // The rig.
    float mainMass = 40;
    float wheelMass = 6;
    float riderPartMass = 4;
    float mainDrag = 0.05f;
    float mainAngularDrag = 1.5f;
    float wheelRadius = 0.38f;
    float wheelBase = 1.45f;   // between the wheel centres
    float wheelFriction = 1.2f;
    Vec3 centerOfMass{0, -0.7f, 0};
    float suspensionSpring = 9000;  // N/m per wheel
    float suspensionDamper = 500;   // N s/m per wheel
    float suspensionTravel = 0.12f; // metres each way
};

/// The tuning file the game rides on.
std::filesystem::path bikeTuningFile();

/// Parses tuning from `text` (the contents of `file`); nullopt with `error` set to
/// "file:line:column: reason" or "file: /key: reason" when the text is refused.
std::optional<BikeTuning> parseBikeTuning(std::string_view text, const std::string& file, std::string& error);

/// Reads tuning from `file`; a missing or refused file logs one error and gives the built-in tuning.
BikeTuning loadBikeTuning(Runtime& rt, const std::filesystem::path& file = bikeTuningFile());

}  // namespace rr::game

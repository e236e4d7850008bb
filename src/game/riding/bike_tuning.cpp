/*
 * Turns JSON text into a BikeTuning, or refuses the whole text at the first problem found. Two
 * tables pair each key with a pointer to the member it fills, so one loop over the entries can
 * look a key up, check its value and write it through the pointer; useHip, the lone boolean, is
 * handled apart. A second pass over the same tables then looks for keys the text lacked.
 * loadBikeTuning hands this parser to the shared data file loader along with the message for
 * falling back to the built-in values.
 */
#include "game/riding/bike_tuning.h"

#include <array>
#include <cmath>
#include <set>

#include <fmt/format.h>

#include "game/content/data_file.h"
#include <nlohmann/json.hpp>

#include "engine/core/runtime.h"

namespace rr::game {

std::filesystem::path bikeTuningFile() {
    return std::filesystem::path(RAMPRIDER_DATA_DIR_DEFAULT) / "tuning" / "bike.json";
}

namespace {

// Positive shuts out zero as well, as for masses, radii and the spring; NotNegative lets a
// strength, drag or damper be switched off with 0.
enum class Range { Positive, NotNegative, Any };

struct FloatKey {
    const char* name;
    // A pointer to member, so one loop can write whichever field the matching row names.
    float BikeTuning::*member;
    Range range;
};

// A new float in BikeTuning needs a row here, or its key is refused as unknown. The row also makes
// the key required, so the data file has to gain it in the same change.
constexpr std::array kFloats{
    FloatKey{"maxSpeed", &BikeTuning::maxSpeed, Range::Positive},
    FloatKey{"speed", &BikeTuning::speed, Range::NotNegative},
    FloatKey{"rotatingTorque", &BikeTuning::rotatingTorque, Range::NotNegative},
    FloatKey{"frontRotatingTorque", &BikeTuning::frontRotatingTorque, Range::NotNegative},
    FloatKey{"gravity", &BikeTuning::gravity, Range::NotNegative},
    FloatKey{"sphereRadius", &BikeTuning::sphereRadius, Range::Positive},
    FloatKey{"leanSpeed", &BikeTuning::leanSpeed, Range::NotNegative},
    FloatKey{"YbodyOffset", &BikeTuning::YbodyOffset, Range::Any},
    FloatKey{"jumpPower", &BikeTuning::jumpPower, Range::NotNegative},
    FloatKey{"mainMass", &BikeTuning::mainMass, Range::Positive},
    FloatKey{"wheelMass", &BikeTuning::wheelMass, Range::Positive},
    FloatKey{"riderPartMass", &BikeTuning::riderPartMass, Range::Positive},
    FloatKey{"mainDrag", &BikeTuning::mainDrag, Range::NotNegative},
    FloatKey{"mainAngularDrag", &BikeTuning::mainAngularDrag, Range::NotNegative},
    FloatKey{"wheelRadius", &BikeTuning::wheelRadius, Range::Positive},
    FloatKey{"wheelBase", &BikeTuning::wheelBase, Range::Positive},
    FloatKey{"wheelFriction", &BikeTuning::wheelFriction, Range::NotNegative},
    FloatKey{"suspensionSpring", &BikeTuning::suspensionSpring, Range::Positive},
    FloatKey{"suspensionDamper", &BikeTuning::suspensionDamper, Range::NotNegative},
    FloatKey{"suspensionTravel", &BikeTuning::suspensionTravel, Range::Positive},
};

struct VecKey {
    const char* name;
    Vec3 BikeTuning::*member;
};

constexpr std::array kVecs{
    VecKey{"noLeanMainBodyTargetPosition", &BikeTuning::noLeanMainBodyTargetPosition},
    VecKey{"leanBackwardMainBodyTargetPosition", &BikeTuning::leanBackwardMainBodyTargetPosition},
    VecKey{"leanForwardMainBodyTargetPosition", &BikeTuning::leanForwardMainBodyTargetPosition},
    VecKey{"JumpOffSet", &BikeTuning::JumpOffSet},
    VecKey{"centerOfMass", &BikeTuning::centerOfMass},
};

const char* rangeText(Range r) {
    switch (r) {
    case Range::Positive: return "a number above 0";
    case Range::NotNegative: return "a number, 0 or more";
    case Range::Any: return "a number";
    }
    // Reached only if r holds none of the listed values; it keeps every path returning a text.
    return "a number";
}

bool inRange(double v, Range r) {
    // Infinity would pass both comparisons below, and Any compares nothing, so this test has to
    // come first.
    if (!std::isfinite(v)) return false;
    if (r == Range::Positive) return v > 0;
    if (r == Range::NotNegative) return v >= 0;
    return true;
}

}  // namespace

std::optional<BikeTuning> parseBikeTuning(std::string_view text, const std::string& file, std::string& error) {
    auto parsed = parseJsonObject(text, file, "bike tuning values", error);
    if (!parsed) return std::nullopt;
    const nlohmann::json& j = *parsed;

    // Starts out holding the built-in values, but none of those in the tables survive a successful
    // parse, because a missing key is refused further down.
    BikeTuning t;
    std::set<std::string> seen;
    // nlohmann's default object keeps its keys sorted, so when several entries are bad the one
    // reported is the first by name, not by its place in the file.
    for (auto& [key, value] : j.items()) {
        seen.insert(key);
        bool known = false;
        for (const auto& f : kFloats) {
            if (key != f.name) continue;
            known = true;
            // is_number has to be asked first: get<double> throws on a string or an object. With
            // "maxSpeed": 0 the range test fails and the reason reads "/maxSpeed: expected a
            // number above 0, not 0".
            if (!value.is_number() || !inRange(value.get<double>(), f.range)) {
                error = fmt::format("{}: /{}: expected {}, not {}", file, key, rangeText(f.range), value.dump());
                return std::nullopt;
            }
            t.*f.member = value.get<float>();
        }
        for (const auto& v : kVecs) {
            if (key != v.name) continue;
            known = true;
            bool ok = value.is_array() && value.size() == 3;
            // ok sits in the loop condition, so a value that is not an array of three is never
            // indexed and the first bad component ends the loop.
            for (size_t i = 0; ok && i < 3; ++i)
                ok = value[i].is_number() && std::isfinite(value[i].get<double>());
            if (!ok) {
                error = fmt::format("{}: /{}: expected three numbers [x, y, z], not {}", file, key, value.dump());
                return std::nullopt;
            }
            t.*v.member = Vec3{value[0].get<float>(), value[1].get<float>(), value[2].get<float>()};
        }
        if (key == "useHip") {
            known = true;
            if (!value.is_boolean()) {
                error = fmt::format("{}: /useHip: expected true or false, not {}", file, value.dump());
                return std::nullopt;
            }
            t.useHip = value.get<bool>();
        }
        if (!known) {
            // A misspelt key would otherwise leave its value silently at the built-in one.
            error = fmt::format("{}: /{}: not a bike tuning value", file, key);
            return std::nullopt;
        }
    }
    // Every value is asked for, so the file alone says how the bike rides.
    auto missing = [&](const char* name) {
        // Returns true when the key is absent and has then already set error, so callers just
        // return. Only the first gap in table order is named: an empty object gives "/maxSpeed:
        // missing", and one holding just maxSpeed gives "/speed: missing".
        if (seen.count(name)) return false;
        error = fmt::format("{}: /{}: missing", file, name);
        return true;
    };
    for (const auto& f : kFloats)
        if (missing(f.name)) return std::nullopt;
    for (const auto& v : kVecs)
        if (missing(v.name)) return std::nullopt;
    if (missing("useHip")) return std::nullopt;
    return t;
}

BikeTuning loadBikeTuning(Runtime& rt, const std::filesystem::path& file) {
    return loadDataFileOr<BikeTuning>(rt, file, parseBikeTuning, "the bike rides on its built-in tuning");
}

}  // namespace rr::game

#include "game/riding/bike_tuning.h"

#include <array>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/runtime.h"

namespace rr::game {

std::filesystem::path bikeTuningFile() {
    return std::filesystem::path(RAMPRIDER_DATA_DIR_DEFAULT) / "tuning" / "bike.json";
}

namespace {

enum class Range { Positive, NotNegative, Any };

struct FloatKey {
    const char* name;
    float BikeTuning::*member;
    Range range;
};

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

std::string lineAndColumn(std::string_view text, size_t byte) {
    size_t line = 1, col = 1;
    for (size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return fmt::format("{}:{}", line, col);
}

const char* rangeText(Range r) {
    switch (r) {
    case Range::Positive: return "a number above 0";
    case Range::NotNegative: return "a number, 0 or more";
    case Range::Any: return "a number";
    }
    return "a number";
}

bool inRange(double v, Range r) {
    if (!std::isfinite(v)) return false;
    if (r == Range::Positive) return v > 0;
    if (r == Range::NotNegative) return v >= 0;
    return true;
}

}  // namespace

std::optional<BikeTuning> parseBikeTuning(std::string_view text, const std::string& file, std::string& error) {
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        size_t at = e.byte > 0 ? e.byte - 1 : 0;
        error = fmt::format("{}:{}: not valid JSON ({})", file, lineAndColumn(text, at), e.what());
        return std::nullopt;
    }
    if (!j.is_object()) {
        error = fmt::format("{}: /: expected an object of bike tuning values", file);
        return std::nullopt;
    }

    BikeTuning t;
    std::set<std::string> seen;
    for (auto& [key, value] : j.items()) {
        seen.insert(key);
        bool known = false;
        for (const auto& f : kFloats) {
            if (key != f.name) continue;
            known = true;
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
    std::ifstream in(file, std::ios::binary);
    std::string error;
    if (!in) {
        error = fmt::format("{}: cannot be read", file.string());
    } else {
        std::ostringstream ss;
        ss << in.rdbuf();
        if (auto t = parseBikeTuning(ss.str(), file.string(), error)) return *t;
    }
    rt.log().error(error + "; the bike rides on its built-in tuning");
    return {};
}

}  // namespace rr::game

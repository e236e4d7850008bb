#pragma once
// Lays a course out along +z piece by piece while keeping a rough model of the bike's speed, so that
// every gap is sized to what a throttle-held bike can clear from the run-up it gets.
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "json_out.h"

namespace coursegen {

/// splitmix64: the same numbers on every machine and compiler, unlike the standard distributions.
class Rng {
public:
    explicit Rng(uint64_t seed) : s_(seed) {}
    uint64_t next() {
        uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double uniform(double a, double b) { return a + (b - a) * double(next() >> 11) * 0x1.0p-53; }
    int range(int lo, int hi) { return lo + int(next() % uint64_t(hi - lo + 1)); }
    bool chance(double p) { return uniform(0, 1) < p; }

private:
    uint64_t s_;
};

inline uint64_t seedOf(const std::string& s) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    return h;
}

/// Two decimals are plenty for a course and keep the files short and stable.
inline double q(double v) {
    double r = std::round(v * 100) / 100;
    return r == 0 ? 0 : r;
}
inline Json vec(double x, double y, double z) { return Json::array({q(x), q(y), q(z)}); }

// What the bike does, from data/tuning: about 5 m/s² of throttle in game time up to 20 m/s. Jumps
// are sized with a heavier gravity than the world's because the wheels fall faster than the frame.
constexpr double kThrottle = 5;
constexpr double kTopSpeed = 20;
constexpr double kGravity = 9.81;
constexpr double kFlightGravity = 12;

/// How far a bike leaving a lip at `v` m/s and `angleRad` travels before it is `drop` below the lip.
inline double flightDistance(double v, double angleRad, double drop) {
    double vy = v * std::sin(angleRad), vz = v * std::cos(angleRad);
    double t = (vy + std::sqrt(vy * vy + 2 * kFlightGravity * std::max(0.0, drop))) / kFlightGravity;
    return vz * t;
}
/// Height above the lip after `dz` metres of that flight.
inline double flightHeight(double v, double angleRad, double dz) {
    double t = dz / (v * std::cos(angleRad));
    return v * std::sin(angleRad) * t - 0.5 * kFlightGravity * t * t;
}

struct Flat {
    double z0, z1, y, width;
};

class Course {
public:
    std::string file, name, kind;  // kind: classic, difficult, tournament
    Json materials = Json::object();
    Json pieces = Json::array();
    std::vector<std::string> features;  // what the course asks, for the README table
    std::vector<Flat> flats;            // flat road that props and checkpoints may stand by

    double z = 0, y = 0;  // the end of the road so far and its top
    double speed = 0;     // the model's speed at z
    double width = 6;
    double minY = 0, maxY = 0;
    double lastCheckpoint = 0;
    double checkpointEvery = 90;
    int checkpoints = 0;

    Course(std::string f, std::string n, std::string k) : file(std::move(f)), name(std::move(n)), kind(std::move(k)) {}

    std::string uid(const std::string& prefix) { return prefix + std::to_string(++counts_[prefix]); }

    void feature(const std::string& what) {
        for (const std::string& f : features)
            if (f == what) return;
        features.push_back(what);
    }

    Json& add(Json p) {
        pieces.push_back(std::move(p));
        return pieces.back();
    }

    static Json box(const std::string& name, Json pos, Json size, const std::string& mat, bool ground) {
        Json p = Json::object();
        p["name"] = name;
        p["shape"] = "box";
        p["position"] = std::move(pos);
        p["size"] = std::move(size);
        if (!mat.empty()) p["material"] = mat;
        if (ground) p["layer"] = "ground";
        return p;
    }

    static Json trigger(const std::string& name, Json pos, Json size, Json components) {
        Json p = Json::object();
        p["name"] = name;
        p["shape"] = "empty";
        p["position"] = std::move(pos);
        p["size"] = std::move(size);
        p["trigger"] = true;
        p["components"] = std::move(components);
        return p;
    }

    static Json component(const std::string& type, Json fields = nullptr, Json refs = nullptr) {
        Json c = Json::object();
        c["type"] = type;
        if (!fields.is_null()) c["fields"] = std::move(fields);
        if (!refs.is_null()) c["refs"] = std::move(refs);
        return c;
    }

    /// Road from `z0` to `z1` with its top at `top`.
    void roadBox(double z0, double z1, double top, double w, bool flat = true) {
        add(box(uid("Road"), vec(0, top - 0.5, (z0 + z1) / 2), vec(w, 1, z1 - z0), "road", true));
        if (flat) flats.push_back({z0, z1, top, w});
        note(top);
    }

    /// Flat road onward from z; the speed model accelerates on it.
    void road(double len) {
        roadBox(z, z + len, y, width);
        accelerate(len);
        z += len;
    }

    /// A ramp whose foot is at (z0, foot) climbing `rise` over `run`.
    void ramp(const std::string& prefix, double z0, double foot, double rise, double run, double w,
              const std::string& mat = "ramp") {
        Json p = Json::object();
        p["name"] = uid(prefix);
        p["shape"] = "ramp";
        p["position"] = vec(0, foot, z0);
        p["size"] = vec(w, rise, run);
        p["material"] = mat;
        p["layer"] = "ground";
        add(std::move(p));
        note(foot + rise);
    }

    /// A ramp turned round: its high edge at (zHigh, top), falling `drop` over `run` along +z.
    void downRamp(const std::string& prefix, double zHigh, double top, double drop, double run, double w) {
        double angle = std::atan2(drop, run);
        Json p = Json::object();
        p["name"] = uid(prefix);
        p["shape"] = "ramp";
        // Turned round, the slab's own thickness offset lands half a thickness's sine further on.
        p["position"] = vec(0, top - drop, zHigh - 0.5 * std::sin(angle));
        p["rotation"] = vec(0, 180, 0);
        p["size"] = vec(w, drop, run);
        p["material"] = "ramp";
        p["layer"] = "ground";
        add(std::move(p));
        note(top);
    }

    void accelerate(double len) {
        speed = std::min(kTopSpeed, std::sqrt(speed * speed + 2 * kThrottle * len));
    }
    void climb(double rise, double run) {
        double v2 = speed * speed + 2 * kThrottle * run - 2 * kGravity * rise;
        speed = std::min(kTopSpeed, std::sqrt(std::max(9.0, v2)));
    }
    void descend(double drop) { speed = std::min(24.0, std::sqrt(speed * speed + 2 * kGravity * drop)); }
    void landed() { speed *= 0.85; }

    /// A failure zone in a gap, a little under the road on either side, so a short jump ends at once.
    void gapZone(double z0, double z1, double low) {
        add(trigger(uid("GapFailure"), vec(0, low - 4.5, (z0 + z1) / 2), vec(40, 4, z1 - z0 + 1),
                    Json::array({component("FailureTrigger")})));
    }

    /// A checkpoint across the road at z, with its sign and the respawn point on the road.
    void checkpoint(double at, double top) {
        Json cp = trigger(uid("CheckPoint"), vec(0, top + 2, at), vec(width + 2, 4, 1),
                          Json::array({component("CheckPoint", nullptr, Json{{"CheckPointSign", "Sign"}})}));
        Json sign = box("Sign", vec(width / 2 + 0.5, 0.5, 0), vec(0.2, 1.2, 0.8), "flag", false);
        sign["collider"] = "none";
        Json spawn = Json::object();
        spawn["name"] = "RespawnPoint";
        spawn["shape"] = "empty";
        spawn["position"] = vec(0, -1.8, 0);
        cp["children"] = Json::array({std::move(sign), std::move(spawn)});
        add(std::move(cp));
        lastCheckpoint = at;
        ++checkpoints;
    }

    /// Flat road, with a checkpoint at its start when the last one is far enough back; a respawn
    /// starts from standing, so the speed model does too.
    void runUp(double len) {
        if (z - lastCheckpoint >= checkpointEvery) {
            checkpoint(z + 3, y);
            speed = 0;
        }
        road(len);
    }

    void coin(double at, double height, double x = 0) {
        Json c = Json::object();
        c["name"] = uid("Goldcoin");
        c["shape"] = "cylinder";
        c["position"] = vec(x, height, at);
        c["rotation"] = vec(90, 0, 0);
        c["size"] = vec(0.8, 0.06, 0.8);
        c["material"] = "gold";
        c["collider"] = "sphere";
        c["trigger"] = true;
        c["components"] =
            Json::array({component("Goldcoin"), component("rotation", Json{{"z", true}, {"speed", 180}})});
        add(std::move(c));
    }

    /// The finish after a last stretch of road, the road running on past it, and the zones under all.
    void finish(double runIn, bool raceLine) {
        runUp(runIn);
        double at = z;
        roadBox(z, z + 40, y, width, false);
        z += 40;
        if (raceLine)
            add(trigger("RaceFinishLine", vec(0, y + 2.5, at - 1.5), vec(width + 2, 5, 1),
                        Json::array({component("RaceChecker")})));
        add(trigger("Finish", vec(0, y + 2.5, at), vec(width + 2, 5, 1), Json::array({component("ClearTrigger")})));
        Json arch = box("FinishArch", vec(0, y + 5.2, at), vec(width + 1, 0.4, 0.4), "flag", false);
        arch["collider"] = "none";
        add(std::move(arch));
        for (double side : {-1.0, 1.0}) {
            Json post = box(uid("FinishPost"), vec(side * (width / 2 + 0.7), y + 2.6, at), vec(0.3, 5.2, 0.3),
                            "flag", false);
            post["collider"] = "none";
            add(std::move(post));
        }
        finishZ = at;
        finishY = y;
        double mid = (z - 20) / 2, len = z + 60;
        add(trigger("FailureZone", vec(0, minY - 12, mid), vec(80, 6, len), Json::array({component("FailureTrigger")})));
        Json terrain = Json::object();
        terrain["name"] = "Terrain";
        terrain["shape"] = "plane";
        terrain["position"] = vec(0, minY - 8, mid);
        terrain["size"] = vec(8, 1, std::ceil(len / 10));
        terrain["material"] = "dirt";
        terrain["collider"] = "none";
        add(std::move(terrain));
    }

    double finishZ = 0, finishY = 0;

    Json document() const {
        Json d = Json::object();
        d["format"] = 1;
        d["name"] = name;
        d["finish"] = vec(0, finishY, finishZ);
        d["materials"] = materials;
        d["pieces"] = pieces;
        return d;
    }

private:
    void note(double top) {
        minY = std::min(minY, top);
        maxY = std::max(maxY, top);
    }
    std::map<std::string, int> counts_;
};

}  // namespace coursegen

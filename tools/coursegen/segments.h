#pragma once
// The stretches a course is made of. Each starts where the last one ended and leaves the road flat
// and straight behind it; `t` runs from 0 (an early course) to 1 (the hardest of its mode).
#include <algorithm>
#include <cmath>
#include <string>

#include "course_builder.h"

namespace coursegen {

inline double lerp(double a, double b, double t) { return a + (b - a) * t; }

/// Road long enough to reach `target` m/s from the model's speed, and at least `minLen`.
inline void runUpTo(Course& c, Rng& r, double minLen, double target) {
    double need = 0;
    // A checkpoint at the start of the run-up sends a crashed bike back here from standing.
    bool checkpointHere = c.z - c.lastCheckpoint >= c.checkpointEvery;
    double v = checkpointHere ? 0 : c.speed;
    if (v < target) need = (target * target - v * v) / (2 * kThrottle);
    c.runUp(std::max(minLen, need) + r.uniform(0, 6));
}

/// The road under a ramp, so the ramp stands on something and the road runs on at its foot.
inline void underRamp(Course& c, double run) { c.roadBox(c.z, c.z + run, c.y, c.width, false); }

/// A kicker over a gap. `drop` lowers the landing; `slope` puts a landing ramp at the gap's far side.
inline void kickerGap(Course& c, Rng& r, double t, double scale, double drop, bool slope, bool coins) {
    double rise = lerp(1.3, 3.0, t) * scale * r.uniform(0.9, 1.08);
    double run = rise * lerp(5.2, 3.7, t) * r.uniform(0.92, 1.08);
    runUpTo(c, r, lerp(28, 20, t), 18.5);
    underRamp(c, run);
    c.ramp("Kicker", c.z, c.y, rise, run, c.width);
    c.climb(rise, run);
    const double angle = std::atan2(rise, run), lipZ = c.z + run, lipY = c.y + rise, v = c.speed;
    const double landY = c.y - drop;
    const double slopeDrop = slope ? std::min(rise * 0.8, 1.6) : 0;
    // The gap is a share of what the model says the bike flies, so a rider a little slow still lands.
    double reach = flightDistance(v, angle, lipY - (landY + slopeDrop));
    double gap = std::clamp(reach * lerp(0.42, 0.66, t) * r.uniform(0.92, 1.05), 4.0, 19.0);
    double full = flightDistance(v, angle, lipY - landY);
    c.gapZone(lipZ, lipZ + gap, std::min(landY, c.y));
    if (coins) {
        for (double f : {0.3, 0.45, 0.6}) {
            double dz = full * f;
            c.coin(lipZ + dz, lipY + std::max(0.3, flightHeight(v, angle, dz)) + 0.7);
        }
    }
    c.z = lipZ + gap;
    c.y = landY;
    double landLen = std::max(25.0, full * 1.45 - gap + 12);
    if (slope) {
        double slopeRun = slopeDrop * 4.5;
        c.downRamp("LandingSlope", c.z, landY + slopeDrop, slopeDrop, slopeRun, c.width);
        c.roadBox(c.z, c.z + slopeRun, landY, c.width, false);
        c.z += slopeRun;
        landLen = std::max(18.0, landLen - slopeRun);
        c.descend(slopeDrop);
    }
    c.landed();
    c.road(landLen);
    c.feature(rise >= 2.4 ? "big jumps" : "kickers over gaps");
    if (drop > 0.4) c.feature("step-down jumps");
    if (slope) c.feature("landing slopes");
}

/// A tall, steep kicker on the road at top speed: a bike that leans back from the lip turns a whole
/// back flip before it comes down on the road beyond. There is no gap under it, so a bike that comes
/// in slow only lands short, and the landing road is kept clear of props for the longest flight.
inline void flipKicker(Course& c, Rng& r, double rise) {
    rise *= r.uniform(0.95, 1.05);
    const double run = rise * r.uniform(2.55, 2.75);
    runUpTo(c, r, 30, 19.5);
    underRamp(c, run);
    c.ramp("FlipKicker", c.z, c.y, rise, run, c.width);
    c.climb(rise, run);
    c.z += run;
    const double landing = flightDistance(c.speed, std::atan2(rise, run), rise) * 1.4 + 6;
    c.roadBox(c.z, c.z + landing, c.y, c.width, false);
    c.z += landing;
    c.landed();
    c.road(r.uniform(8, 14));
    c.feature("flip kickers");
}

/// A low kicker at speed: a short hop through the air that a steel ball rides out in its tray. Sized
/// from `t` alone, so the course around it is drawn as it would be without it.
inline void hop(Course& c, double t) {
    const double rise = lerp(0.3, 0.45, t), run = rise * 7.5;
    underRamp(c, run);
    c.ramp("Hop", c.z, c.y, rise, run, c.width);
    c.z += run;
    c.roadBox(c.z, c.z + 14, c.y, c.width, false);
    c.z += 14;
    c.road(8);
    c.feature("hops");
}

/// Up a kicker onto a flat table and down its far side: too short lands on the table, too long on
/// the slope.
inline void tableTop(Course& c, Rng& r, double t, double scale) {
    double rise = lerp(1.0, 2.6, t) * scale * r.uniform(0.9, 1.1);
    double run = rise * lerp(5.0, 3.8, t);
    runUpTo(c, r, 18, 15);
    const double foot = c.z;
    c.climb(rise, run);
    // The table and the slope behind it reach as far as a quick bike flies, so it lands on one of them.
    double reach = flightDistance(c.speed, std::atan2(rise, run), 0);
    double table = std::clamp(reach * r.uniform(0.45, 0.6), 10.0, 30.0);
    double down = std::max(rise * lerp(5.0, 4.2, t), reach * 1.15 - table + 4);
    c.roadBox(foot, foot + run + table + down, c.y, c.width, false);
    c.ramp("TableUp", foot, c.y, rise, run, c.width);
    c.add(Course::box(c.uid("Table"), vec(0, c.y + rise / 2, foot + run + table / 2), vec(c.width, rise, table), "ramp",
                      true));
    c.downRamp("TableDown", foot + run + table, c.y + rise, rise, down, c.width);
    c.descend(rise);
    c.landed();
    c.z = foot + run + table + down;
    c.feature("table-tops");
}

/// Steps up: short ramps, each onto a higher stretch of road.
inline void stairsUp(Course& c, Rng& r, double t, int steps, double riseLo, double riseHi, double ratio) {
    runUpTo(c, r, 14, 12);
    for (int i = 0; i < steps; ++i) {
        double rise = r.uniform(riseLo, riseHi);
        double run = rise * ratio;
        underRamp(c, run);
        c.ramp("StepUp", c.z, c.y, rise, run, c.width);
        c.climb(rise, run);
        c.z += run;
        c.y += rise;
        // Long enough treads that a quick bike thrown off one step comes down before the next.
        c.road(r.uniform(9, 13) + 4 * t);
    }
    c.feature("stairs up");
}

/// Ledges down: the road ends and goes on lower.
inline void ledgesDown(Course& c, Rng& r, int steps, double dropLo, double dropHi, double lenLo, double lenHi) {
    runUpTo(c, r, 10, 10);
    for (int i = 0; i < steps; ++i) {
        double drop = r.uniform(dropLo, dropHi);
        c.y -= drop;
        c.descend(drop);
        c.landed();
        c.road(r.uniform(lenLo, lenHi));
    }
    c.feature(dropHi > 0.6 ? "drops" : "small steps down");
}

/// Bumps to roll over: up, a short top, down.
inline void rollers(Course& c, Rng& r, int n, double hLo, double hHi, double ratio, const std::string& what,
                    double gapLo = 3, double gapHi = 8) {
    runUpTo(c, r, 12, 12);
    for (int i = 0; i < n; ++i) {
        double h = r.uniform(hLo, hHi), run = h * ratio, top = r.uniform(1.5, 3.5);
        const double foot = c.z;
        c.roadBox(foot, foot + 2 * run + top, c.y, c.width, false);
        c.ramp("RollerUp", foot, c.y, h, run, c.width);
        c.add(Course::box(c.uid("RollerTop"), vec(0, c.y + h / 2, foot + run + top / 2), vec(c.width, h, top), "ramp",
                          true));
        c.downRamp("RollerDown", foot + run + top, c.y + h, h, run, c.width);
        c.z = foot + 2 * run + top;
        c.road(r.uniform(gapLo, gapHi));
    }
    c.feature(what);
}

/// A gap bridged by something other than road: a rocking plank, a sliding platform or a narrow beam.
enum class Bridge { Rocking, Sliding, Narrow };

inline void bridge(Course& c, Rng& r, double t, Bridge kind, double gentle) {
    runUpTo(c, r, 16, 10);
    double len = kind == Bridge::Narrow ? lerp(14, 34, t) : lerp(8, 15, t);
    len *= r.uniform(0.9, 1.1);
    const double z0 = c.z + 0.15, z1 = c.z + len - 0.15;
    double w = kind == Bridge::Narrow ? lerp(4.6, 3.4, t) : c.width - 0.4;
    Json plank = Course::box(c.uid(kind == Bridge::Narrow ? "Beam" : "Plank"), vec(0, c.y - 0.3, (z0 + z1) / 2),
                             vec(w, 0.6, z1 - z0), kind == Bridge::Narrow ? "road" : "plank", true);
    if (kind == Bridge::Rocking) {
        // Rolling about the road's line leaves both ends flush with the road while the deck tilts.
        plank["components"] = Json::array({Course::component(
            "LeftRightRotate", Json{{"delta", q(lerp(2.5, 5.5, t) * gentle)}, {"Zspeed", q(lerp(0.8, 1.5, t) * gentle)}})});
        c.feature("rocking planks");
    } else if (kind == Bridge::Sliding) {
        plank["components"] = Json::array({Course::component(
            "LeftRightMove", Json{{"delta", q(lerp(0.4, 1.0, t) * gentle)}, {"Xspeed", q(lerp(0.6, 1.2, t) * gentle)}})});
        c.feature("sliding bridges");
    } else {
        c.feature("narrow beams");
    }
    c.add(std::move(plank));
    c.gapZone(c.z, c.z + len, c.y);
    c.accelerate(len);
    c.z += len;
    c.road(r.uniform(12, 18));
}

/// A seesaw over a gap: a plank pinned at its middle lies with its near end on the road and its far
/// end up; the bike's weight past the pin tips it down onto the far road. A checkpoint follows it, so
/// a crash further on never sends the bike back at a plank left tipped.
inline void seesaw(Course& c, Rng& r, double t) {
    runUpTo(c, r, 20, 12);
    const double len = lerp(10, 14, t) * r.uniform(0.95, 1.05), tilt = lerp(5, 7, t);
    const double a = tilt * 3.14159265358979 / 180, thick = 0.4, gap = len + 0.6;
    const double zc = c.z + gap / 2;
    const double yc = c.y + len / 2 * std::sin(a) - thick / 2 * std::cos(a);
    Json plank = Course::box(c.uid("Seesaw"), vec(0, yc, zc), vec(c.width - 0.4, thick, len), "plank", true);
    plank["rotation"] = vec(-tilt, 0, 0);
    plank["body"] = Json{{"mass", 40}, {"hinge", Json{{"axis", vec(1, 0, 0)}, {"min", 0}, {"max", q(2 * tilt)}}}};
    c.add(std::move(plank));
    double standTop = yc - 0.35, standBottom = c.y - 6;
    Json stand = Course::box(c.uid("SeesawStand"), vec(0, (standTop + standBottom) / 2, zc),
                             vec(1.2, standTop - standBottom, 1.2), "metal", false);
    stand["collider"] = "none";
    c.add(std::move(stand));
    c.gapZone(c.z, c.z + gap, c.y);
    c.z += gap;
    c.landed();
    c.road(4);
    c.checkpoint(c.z - 2, c.y);
    c.road(r.uniform(16, 22));
    c.feature("seesaws");
}

/// Pillars at both edges squeeze the road to a lane.
inline void slalom(Course& c, Rng& r, double t) {
    runUpTo(c, r, 10, 8);
    double lane = lerp(2.3, 1.6, t);
    int n = r.range(4, 7);
    const double z0 = c.z;
    double len = n * 7.0 + 6;
    c.road(len);
    for (int i = 0; i < n; ++i) {
        double side = i % 2 ? 1 : -1;
        c.add(Course::box(c.uid("Pillar"), vec(side * (lane + 0.5), c.y + 0.75, z0 + 5 + i * 7.0), vec(1, 1.5, 1),
                          "pillar", false));
    }
    c.feature("a pillar slalom");
}

/// A long slope down that eases in and out: a steel ball rides over a sharp crest badly.
inline void slope(Course& c, Rng& r, double drop, double ratio) {
    const double parts[3][2] = {{0.15, 2.5}, {0.7, 1}, {0.15, 2.5}};  // share of the drop, run stretch
    for (const auto& part : parts) {
        double d = drop * part[0], run = d * ratio * part[1];
        c.downRamp("SlopeDown", c.z, c.y, d, run, c.width);
        c.y -= d;
        c.roadBox(c.z, c.z + run, c.y, c.width, false);
        c.z += run;
    }
    c.descend(drop);
    c.road(r.uniform(6, 12));
    c.feature("long slopes down");
}

/// A long slope up onto a higher road, easing in and out like the slopes down.
inline void climb(Course& c, Rng& r, double rise, double ratio) {
    const double parts[3][2] = {{0.15, 2.5}, {0.7, 1}, {0.15, 2.5}};
    for (const auto& part : parts) {
        double d = rise * part[0], run = d * ratio * part[1];
        underRamp(c, run);
        c.ramp("SlopeUp", c.z, c.y, d, run, c.width);
        c.climb(d, run);
        c.z += run;
        c.y += d;
    }
    c.road(r.uniform(6, 12));
    c.feature("climbs");
}

}  // namespace coursegen

// Writes the generated courses and the course index into a folder:
//   rr_coursegen DIR        classic_04..40, difficult_01..20, tournament_01..03 and index.json
//   rr_coursegen --table    the README's table rows for every slot
// Every course has its own fixed seed, so the same build writes the same bytes every time.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "props.h"
#include "segments.h"

using namespace coursegen;

namespace {

constexpr int kHandMade = 3;  // classic_01..03 are drawn by hand; level 1 carries the tutorial
constexpr int kClassic = 40, kDifficult = 20, kTournaments = 3;

struct Rgb {
    double r, g, b;
};
const Rgb kRampColours[] = {{1, 0.62, 0.25}, {0.25, 0.6, 1}, {0.95, 0.3, 0.3}, {0.35, 0.85, 0.4},
                            {0.7, 0.45, 0.95}, {1, 0.85, 0.2}, {0.2, 0.85, 0.85}, {1, 0.45, 0.7}};

// Alpha is written only when below 1, so an opaque colour is a list of three numbers and a
// see-through one has four.
Json colour(Rgb c, double a = 1) {
    Json j = Json::array({q(c.r), q(c.g), q(c.b)});
    if (a < 1) j.push_back(q(a));
    return j;
}

Json material(Json colour, const char* texture = nullptr, const char* shader = nullptr) {
    Json m = Json::object();
    m["color"] = std::move(colour);
    if (texture) m["texture"] = texture;
    if (shader) m["shader"] = shader;
    return m;
}

// Takes two draws from the course's generator, the ramp colour and then the grey. Adding, removing
// or swapping a draw here shifts every later random choice in the course.
void setMaterials(Course& c, Rng& r) {
    Rgb ramp = kRampColours[r.range(0, int(std::size(kRampColours)) - 1)];
    double grey = r.uniform(0.5, 0.62);
    c.materials["road"] = material(colour({grey, grey + 0.01, grey + 0.05}), "checker");
    c.materials["ramp"] = material(colour(ramp), "checker");
    c.materials["plank"] = material(colour({0.72, 0.52, 0.32}), "wood");
    c.materials["dirt"] = material(colour({0.5, 0.6, 0.4}), "dirt");
    c.materials["flag"] = material(colour({0.95, 0.2, 0.2}));
    c.materials["gold"] = material(colour({1, 0.8, 0.15}), nullptr, "gloss");
    c.materials["metal"] = material(colour({0.7, 0.72, 0.76}), nullptr, "gloss");
    c.materials["pillar"] = material(colour({0.95, 0.95, 0.95}), "stripes");
    c.materials["wood"] = material(colour({0.95, 0.8, 0.6}), "wood");
    c.materials["barrel"] = material(colour({0.85, 0.25, 0.15}));
    c.materials["scorch"] = material(colour({0.1, 0.1, 0.1}, 0.6), nullptr, "transparent");
    c.materials["wall"] = material(colour({0.5, 0.45, 0.6}));
    c.materials["glass"] = material(colour({0.5, 0.45, 0.6}, 0.25), nullptr, "transparent");
}

const char* kAdjectives[] = {"Rusty", "Rapid", "Crooked", "Golden", "Windy", "Broken", "Twisted", "Dusty", "Iron",
                             "Silver", "Lucky", "Wild", "Steep", "Hollow", "Thunder", "Shaky", "Copper", "Crimson",
                             "Jagged", "Flying"};
const char* kNouns[] = {"Rails", "Ridge", "Canyon", "Bridges", "Steps", "Drop", "Hills", "Gaps", "Run", "Yard",
                        "Works", "Pass", "Rocks", "Towers", "Flats", "Heights", "Docks", "Gorge", "Rollers", "Line"};

/// A name no earlier course has; courses are made in a fixed order, so this stays deterministic.
std::string courseName(Rng& r) {
    // Static, so the names are shared by all courses of one run; the three given here are kept out
    // of the draw.
    static std::set<std::string> taken = {"First Jumps", "Steps and Gaps", "Double Trouble"};
    std::string name;
    // 19 is the last index of both twenty-word tables and has to follow their length. The loop
    // draws again until insert() accepts the name, so it needs a free one among the 400 pairs.
    do name = std::string(kAdjectives[r.range(0, 19)]) + " " + kNouns[r.range(0, 19)];
    while (!taken.insert(name).second);
    return name;
}

/// Hands out prop kinds round-robin over the whole content, so every kind lands in many courses.
class PropDealer {
public:
    Prop next() {
        // The counter runs on from course to course, because main() passes the same dealer to all
        // of them. After the last kind the remainder brings it back to the first.
        Prop p = Prop(next_ % int(Prop::Count));
        ++next_;
        return p;
    }

private:
    int next_ = 0;
};

/// Puts `count` props spread along the course, each by a stretch of flat road long enough for it.
void scatterProps(Course& c, Rng& r, PropDealer& dealer, int count, std::vector<Prop> extra = {}) {
    // The extras go in front of the dealt props, so they get the earliest target places along the
    // course.
    std::vector<Prop> props = std::move(extra);
    for (int i = 0; i < count; ++i) {
        // A steadied bike holds the bike level all along the course, which stops every flip: a course
        // with jumps meant for flips goes without its turn of it.
        Prop p = dealer.next();
        // A dropped kind is not replaced: its turn is used up and the course gets one prop fewer
        // than `count`.
        if (p != Prop::BoundRotation || c.kind == "difficult") props.push_back(p);
    }
    std::vector<std::pair<double, double>> used;
    // True when a to b keeps at least 4 m from every stretch already taken. With 20 to 26 in use,
    // 30 to 36 is free but 29 to 35 is not.
    auto free = [&](double a, double b) {
        for (auto [u0, u1] : used)
            if (a < u1 + 4 && b > u0 - 4) return false;
        return true;
    };
    // Runs after finish(), so this length includes the 40 m of road past the finish line.
    const double length = c.z;
    for (size_t i = 0; i < props.size(); ++i) {
        // Each prop aims at the middle of its equal share of the length: four props on 400 m want
        // 50, 150, 250 and 350.
        double want = length * (double(i) + 0.5) / double(props.size());
        double need = propLength(props[i]);
        const Flat* best = nullptr;
        double bestDist = 1e9, bestAt = 0;
        for (const Flat& f : c.flats) {
            // The prop needs a metre of road to spare at both ends, and flats that begin before z
            // = 5 are left out to keep the start clear.
            if (f.z1 - f.z0 < need + 2 || f.z0 < 5) continue;
            for (double at = f.z0 + 1; at + need <= f.z1 - 1; at += 2) {
                if (!free(at, at + need)) continue;
                double d = std::abs(at - want);
                // The closest free place over all flats wins, tried in steps of 2 m; on a tie the
                // one found first stays.
                if (d < bestDist) {
                    bestDist = d;
                    best = &f;
                    bestAt = at;
                }
            }
        }
        // With no flat long enough or free, the prop is left out and its kind waits for its next
        // turn. The content test, which wants each listed prop in two courses, is what would show
        // a kind that lost out too often.
        if (!best) continue;
        used.push_back({bestAt, bestAt + need});
        placeProp(c, r, props[i], bestAt, best->y);
    }
}

/// Rows of coins over flat road, a few per course.
void coinRows(Course& c, Rng& r, int rows) {
    // Works on a copy, so a stretch can be struck off once drawn and holds at most one row, while
    // the course keeps its list for decorate().
    std::vector<Flat> flats = c.flats;
    for (int placed = 0; placed < rows && !flats.empty();) {
        size_t k = size_t(r.range(0, int(flats.size()) - 1));
        const Flat f = flats[k];
        flats.erase(flats.begin() + long(k));
        // Coins stand 2.5 m apart with 2 m kept clear at each end. A 12 m flat gives (12 - 4) /
        // 2.5 = 3.2, so three coins at most; an 11 m flat gives 2.8, so two, and is passed over.
        // Such a flat is used up without counting as a row, and the loop ends when the flats run
        // out.
        int n = std::min(r.range(3, 5), int((f.z1 - f.z0 - 4) / 2.5));
        if (n < 3) continue;
        double start = r.uniform(f.z0 + 2, f.z1 - 2.5 * n - 2);
        for (int j = 0; j < n; ++j) c.coin(start + 2.5 * j, f.y + 1.2);
        ++placed;
    }
}

/// Looks only, without colliders: striped posts along the road's edges.
void decorate(Course& c) {
    // Carries the 16 m spacing over from one flat to the next. After posts at 10 and 26 the next
    // pair may not stand before 42, even if a new flat begins at 35.
    double nextPost = 10;
    for (const Flat& f : c.flats) {
        for (double at = std::max(f.z0 + 1, nextPost); at < f.z1 - 1; at += 16) {
            for (double side : {-1.0, 1.0}) {
                Json post = Course::box(c.uid("EdgePost"), vec(side * (f.width / 2 + 0.35), f.y + 0.5, at),
                                        vec(0.2, 1, 0.2), "pillar", false);
                post["collider"] = "none";
                c.add(std::move(post));
            }
            nextPost = at + 16;
        }
    }
}

void start(Course& c, double width) {
    c.width = width;
    // Twenty metres of road behind the origin for the bike to stand on. It is not recorded as
    // flat, so no prop, coin or post is put there, and c.z stays 0 for the first segment.
    c.roadBox(-20, 0, 0, width, false);
}

enum class Seg { Kicker, KickerDrop, KickerSlope, Table, Stairs, Ledges, Rollers, Rocking, Sliding, Narrow, Slalom, Double, Seesaw };

// Weighted draw that leaves out `last`, so the same kind does not come twice running. With Kicker
// 3, Table 2, Rollers 1 and Table last, the total is 4; a draw of 3.5 drops to 0.5 after Kicker
// and to -0.5 at Rollers, which is returned. The list must not be empty.
Seg pick(Rng& r, const std::vector<std::pair<Seg, double>>& weights, Seg last) {
    double total = 0;
    for (auto [s, w] : weights)
        if (s != last) total += w;
    double x = r.uniform(0, total);
    for (auto [s, w] : weights) {
        if (s == last) continue;
        if ((x -= w) <= 0) return s;
    }
    // Reached when rounding leaves x just above zero, or when `last` is the only kind in the list.
    return weights.front().first;
}

Course classic(int level, PropDealer& dealer) {
    std::string file = fmt::format("classic_{:02}.json", level);
    // Seeding from the file name keeps a course's numbers apart from those of other courses. Its
    // name and props still depend on the courses made before it, through the taken names and the
    // dealer.
    Rng r(seedOf(file));
    // Difficulty from 0 at level 4, the first generated one, to 1 at level 40; level 22 gives 18 /
    // 36 = 0.5.
    const double t = double(level - kHandMade - 1) / double(kClassic - kHandMade - 1);
    Course c(file, courseName(r), "classic");
    setMaterials(c, r);
    // The road narrows from level 26 on, where t is 22 / 36 = 0.61.
    start(c, t > 0.6 ? 5.5 : 6);
    c.checkpointEvery = lerp(80, 110, t);
    // Four or five segments at level 4, ten or eleven at level 40. The opening kicker is one of
    // them, which is why the loop below starts at 1; the flip kicker comes on top.
    const int segments = int(std::lround(lerp(4, 10, t))) + r.range(0, 1);
    kickerGap(c, r, t, 0.8, 0, false, true);
    Seg last = Seg::Kicker;
    // Every course has a jump big enough for a back flip, somewhere after its opening kicker.
    const int flipAt = r.range(1, segments - 1);
    for (int i = 1; i < segments; ++i) {
        if (i == flipAt) flipKicker(c, r, lerp(2.9, 3.2, t));
        // Built anew for each segment because the height rules below depend on where the road has
        // got to. Narrow and Double weigh nothing at t = 0 and grow with the level.
        std::vector<std::pair<Seg, double>> w = {
            {Seg::Kicker, 3},         {Seg::KickerDrop, 1 + t},   {Seg::KickerSlope, 1},  {Seg::Table, 2},
            {Seg::Rollers, 1},        {Seg::Rocking, 0.4 + t},    {Seg::Sliding, 0.4 + t}, {Seg::Narrow, t},
            {Seg::Slalom, 0.3 + t},   {Seg::Double, t},           {Seg::Seesaw, 0.3 + 0.7 * t},
        };
        // Keep the road within a few metres of the start height.
        if (c.y < 2.5) w.push_back({Seg::Stairs, c.y < -2 ? 6 : 1});
        // Between -2.5 and 2.5 both stairs and ledges are on offer; outside that only the one
        // leading back is. At a height of 3, ledges weigh 6 and stairs are absent, and below -4
        // the kicker with a drop goes too.
        if (c.y > -2.5) w.push_back({Seg::Ledges, c.y > 2 ? 6 : 0.8});
        if (c.y < -4) w.erase(std::remove_if(w.begin(), w.end(), [](auto& p) { return p.first == Seg::KickerDrop; }), w.end());
        Seg s = pick(r, w, last);
        last = s;
        // Drawn for every segment, though only the kicker cases use it, so it takes its place in
        // the random sequence whichever kind was picked.
        bool coins = r.chance(0.5);
        switch (s) {
            case Seg::Kicker: kickerGap(c, r, t, 1, 0, false, coins); break;
            case Seg::KickerDrop: kickerGap(c, r, t, 1, r.uniform(0.8, lerp(1.5, 3.5, t)), r.chance(0.4), coins); break;
            case Seg::KickerSlope: kickerGap(c, r, t, 1.05, r.uniform(0, 1), true, coins); break;
            case Seg::Table: tableTop(c, r, t, 1); break;
            case Seg::Stairs: stairsUp(c, r, t, r.range(2, 4), 0.5, lerp(0.7, 1.0, t), 7); break;
            case Seg::Ledges: ledgesDown(c, r, r.range(2, 3), 0.5, lerp(0.9, 1.6, t), 8, 14); break;
            case Seg::Rollers: rollers(c, r, r.range(2, 4), 0.5, lerp(0.7, 1.0, t), 9, "rollers", 10, 16); break;
            case Seg::Rocking: bridge(c, r, t, Bridge::Rocking, 1); break;
            case Seg::Sliding: bridge(c, r, t, Bridge::Sliding, 1); break;
            case Seg::Narrow: bridge(c, r, t, Bridge::Narrow, 1); break;
            case Seg::Slalom: slalom(c, r, t); break;
            case Seg::Double:
                kickerGap(c, r, t, 0.6, 0, false, false);
                kickerGap(c, r, t, 0.6, 0, false, coins);
                break;
            case Seg::Seesaw: seesaw(c, r, t); break;
        }
    }
    // Has to come before the steps below: it sets finishZ, which the level 8 zone measures from,
    // and adds the last flat road and the full length that scatterProps() works with.
    c.finish(30, false);
    if (level == 8) {
        // The grey world of this level gets its colours back past the middle.
        for (const Flat& f : c.flats)
            if (f.z0 > c.finishZ * 0.5 && f.z1 - f.z0 > 6) {
                // Only the first flat that qualifies gets a zone, set 3 m in from its start. The
                // content test looks for this component in classic_08.json, so a change to the
                // level's layout must leave such a flat in the second half.
                Json zone = Course::trigger("ReturnColors", vec(0, f.y + 2, f.z0 + 3), vec(c.width + 2, 4, 2),
                                            Json::array({Course::component("ReturnColors", Json{{"newTexture", "stripes"}},
                                                                           Json{{"Whitefade", "FadeWhitecolor"}})}));
                // component() fills in only type, fields and refs, so this key is added
                // afterwards. "ramp" is one of the materials from setMaterials().
                zone["components"][0]["materials"] = Json{{"rampsMaterial", "ramp"}};
                c.add(std::move(zone));
                c.feature("the colours come back");
                break;
            }
    }
    scatterProps(c, r, dealer, int(std::lround(lerp(2, 6, t))));
    coinRows(c, r, int(std::lround(lerp(2, 5, t))));
    decorate(c);
    return c;
}

/// The steel ball sits in an open tray: any push of the throttle beyond what holds the speed rolls it
/// back, any braking rolls it forward, and a bike coasting up or down a slope carries it steady. So
/// the bike's speed on a difficult course comes from height alone. The course runs in dips: down a
/// slope from a checkpoint, across the balance pieces at the bottom, and back up to the next
/// checkpoint a little lower than the last, so a bike respawned there from standing rolls down again
/// and a bike riding through never comes in too fast.
Course difficult(int level, PropDealer& dealer) {
    std::string file = fmt::format("difficult_{:02}.json", level);
    Rng r(seedOf(file));
    // Runs from 0 at level 1 to 1 at level 20.
    const double t = double(level - 1) / double(kDifficult - 1);
    Course c(file, courseName(r), "difficult");
    setMaterials(c, r);
    start(c, 6);
    // A distance this large keeps runUp(), which finish() calls, from adding a checkpoint of its
    // own.
    c.checkpointEvery = 1e9;  // each checkpoint stands at the top of its dip
    // The slope starts under the standing bike's front wheel, so it rolls away without the throttle.
    c.road(0.3);
    const int dips = int(std::lround(lerp(2, 4, t)));
    enum D { Roll, Steps, Rock, Slide, Narrow, Slalom };
    // Bars Slalom from being the very first balance piece.
    D last = Slalom;
    for (int k = 0; k < dips; ++k) {
        // From 1.8 * 0.9 = 1.62 m at the easiest to 2.8 * 1.1 = 3.08 m at the hardest.
        const double drop = lerp(1.8, 2.8, t) * r.uniform(0.9, 1.1);
        slope(c, r, drop, 12);
        if (k == 0) hop(c, t);
        // The inner lround() turns to 1 once t reaches a half, so levels 1 to 10 have one piece in
        // each dip and later ones have one or two.
        const int pieces = r.range(1, 1 + int(std::lround(lerp(0, 1, t))));
        for (int i = 0; i < pieces; ++i) {
            std::vector<std::pair<D, double>> w = {{Roll, 2},        {Steps, 0.5 + t}, {Rock, 0.8 + t},
                                                   {Slide, 0.8 + t}, {Narrow, t},      {Slalom, 0.6}};
            double total = 0;
            for (auto [d, x] : w)
                if (d != last) total += x;
            // The same weighted draw as pick(), for the local enum. At t = 0 with Slalom last the
            // total is 4.1; a draw of 2.3 leaves 0.3 after Roll and falls below zero at Steps.
            // Roll is the fallback if rounding leaves a remainder.
            double x = r.uniform(0, total);
            D s = w.front().first;
            for (auto [d, wt] : w) {
                if (d == last) continue;
                if ((x -= wt) <= 0) {
                    s = d;
                    break;
                }
            }
            last = s;
            switch (s) {
                case Roll: rollers(c, r, r.range(2, 3), 0.15, lerp(0.25, 0.4, t), 12, "gentle rollers"); break;
                case Steps: ledgesDown(c, r, r.range(2, 3), 0.03, lerp(0.05, 0.09, t), 6, 10); break;
                case Rock: bridge(c, r, t, Bridge::Rocking, 0.5); break;
                case Slide: bridge(c, r, t, Bridge::Sliding, 0.5); break;
                case Narrow: bridge(c, r, t * 0.7, Bridge::Narrow, 1); break;
                case Slalom: slalom(c, r, t * 0.6); break;
            }
        }
        // The climb wins back 45% of the drop: after a 2 m drop the road rises 0.9 m, so the next
        // top is 1.1 m lower, apart from what the pieces between lose. The checkpoint stands in
        // the middle of the 3 m stretch. The last dip has no climb and leads straight to the
        // finish.
        if (k + 1 < dips) {
            climb(c, r, drop * 0.45, 13);
            c.road(3);
            c.checkpoint(c.z - 1.5, c.y);
            c.road(2);
        }
    }
    c.finish(20, false);
    scatterProps(c, r, dealer, int(std::lround(lerp(2, 4, t))));
    coinRows(c, r, 3);
    decorate(c);
    return c;
}

Course tournament(int n, PropDealer& dealer) {
    std::string file = fmt::format("tournament_{:02}.json", n);
    Rng r(seedOf(file));
    // 0.25, 0.5 and 0.75 for the three tournaments.
    const double t = 0.25 * n;
    Course c(file, courseName(r) + " Grand Prix", "tournament");
    setMaterials(c, r);
    start(c, 8);
    c.checkpointEvery = 120;
    // Double is not among the kinds offered here, so the first draw is open to all of them.
    Seg last = Seg::Double;
    const int segments = 5 + n;
    // Starting at 1 keeps the flip kicker from being the first thing on the course, since this
    // loop begins at 0 with no fixed opening jump.
    const int flipAt = r.range(1, segments - 1);
    for (int i = 0; i < segments; ++i) {
        if (i == flipAt) flipKicker(c, r, 3);
        std::vector<std::pair<Seg, double>> w = {
            {Seg::Rollers, 2}, {Seg::Table, 2}, {Seg::KickerSlope, 2}, {Seg::Kicker, 1}, {Seg::Slalom, 0.5}};
        if (c.y < 2) w.push_back({Seg::Stairs, c.y < -2 ? 5 : 0.7});
        if (c.y > -2) w.push_back({Seg::Ledges, c.y > 2 ? 5 : 0.7});
        Seg s = pick(r, w, last);
        last = s;
        switch (s) {
            case Seg::Rollers: rollers(c, r, r.range(3, 5), 0.5, 0.9, 9, "rollers", 10, 16); break;
            case Seg::Table: tableTop(c, r, t, 0.9); break;
            case Seg::KickerSlope: kickerGap(c, r, t, 0.9, r.uniform(0, 1.5), true, true); break;
            case Seg::Kicker: kickerGap(c, r, t, 0.8, 0, false, false); break;
            case Seg::Slalom: slalom(c, r, 0.2); break;
            case Seg::Stairs: stairsUp(c, r, t, 2, 0.5, 0.8, 7); break;
            // Only Ledges can get here from the weights above. A kind added to them needs its own
            // case, or it would be built as ledges.
            default: ledgesDown(c, r, 2, 0.5, 1.0, 8, 12); break;
        }
    }
    c.finish(40, true);
    // The camera zone comes on top of the 4 + n dealt props and does not use up a turn of the
    // dealer.
    scatterProps(c, r, dealer, 4 + n, {Prop::CameraZone});
    coinRows(c, r, 6);
    decorate(c);
    return c;
}

// Joins shape and size of the top-level pieces in order. Names, positions and materials are left
// out, so two courses that differ only in those count as the same.
std::string signature(const Course& c) {
    std::string s;
    for (const Json& p : c.pieces) s += p.value("shape", "box") + p.value("size", Json()).dump() + ";";
    return s;
}

// Expects the classic courses first in `courses` and in level order, since level i is looked up at
// i - kHandMade - 1: level 4 is entry 0.
Json indexDocument(const std::vector<Course>& courses) {
    Json index = Json::object();
    index["format"] = 1;
    Json classicList = Json::array(), difficultList = Json::array(), tournamentList = Json::array();
    // Until the course check has measured them (time_limits.json), a generous guess from the length.
    const int handMadeLimits[kHandMade] = {45, 55, 65};
    for (int i = 1; i <= kClassic; ++i) {
        // A tenth of the length plus 15, rounded up to a multiple of five: a finish at 412 m gives
        // 56.2 and so a limit of 60.
        double limit = i <= kHandMade ? handMadeLimits[i - 1]
                                      : 5 * std::ceil((courses[size_t(i - kHandMade - 1)].finishZ / 10 + 15) / 5);
        classicList.push_back(Json{{"file", fmt::format("classic_{:02}.json", i)}, {"timeLimit", int(limit)}});
    }
    for (int i = 1; i <= kDifficult; ++i) difficultList.push_back(Json{{"file", fmt::format("difficult_{:02}.json", i)}});
    struct T {
        int criteria;
        std::vector<const char*> rivals;
    };
    const T tournaments[] = {{2, {"Blaze", "Nova", "Rook"}},
                             {3, {"Vex", "Juniper", "Talon", "Marlow"}},
                             {3, {"Kestrel", "Onyx", "Sable", "Quill"}}};
    for (int i = 0; i < kTournaments; ++i) {
        Json e = Json::object();
        e["file"] = fmt::format("tournament_{:02}.json", i + 1);
        e["finishingCriteria"] = tournaments[i].criteria;
        Json rivals = Json::array();
        for (const char* name : tournaments[i].rivals) {
            std::string lower = name;
            // The cast matters because tolower() is undefined for a negative char. The lower-case
            // name goes into the ghost's file name, as in tournament_01_blaze.json.
            for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
            rivals.push_back(Json{{"name", name}, {"ghost", fmt::format("tournament_{:02}_{}.json", i + 1, lower)}});
        }
        e["rivals"] = std::move(rivals);
        tournamentList.push_back(std::move(e));
    }
    index["classic"] = std::move(classicList);
    index["difficult"] = std::move(difficultList);
    index["tournament"] = std::move(tournamentList);
    index["opponent"] = Json{{"name", "Shadow"}, {"ghost", "opponent_level5.json"}};
    return index;
}

std::string describe(const Course& c) {
    std::string s;
    for (size_t i = 0; i < c.features.size(); ++i) s += (i ? ", " : "") + c.features[i];
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: rr_coursegen DIR | --table\n";
        return 2;
    }
    // One dealer serves every course, and the order of the loops below is part of the result: it
    // settles which props a course is dealt and which names are already taken. indexDocument()
    // relies on it as well.
    PropDealer dealer;
    std::vector<Course> courses;
    for (int i = kHandMade + 1; i <= kClassic; ++i) courses.push_back(classic(i, dealer));
    for (int i = 1; i <= kDifficult; ++i) courses.push_back(difficult(i, dealer));
    for (int i = 1; i <= kTournaments; ++i) courses.push_back(tournament(i, dealer));

    // Both checks run before anything is printed or written, so a repeated name or layout leaves
    // the folder as it was.
    std::set<std::string> seen, names;
    for (const Course& c : courses)
        if (!names.insert(c.name).second) {
            std::cerr << c.file << " repeats the name " << c.name << "\n";
            return 1;
        }
    for (const Course& c : courses)
        if (!seen.insert(signature(c)).second) {
            std::cerr << c.file << " repeats another course's pieces\n";
            return 1;
        }

    const std::string arg = argv[1];
    if (arg == "--table") {
        for (const Course& c : courses) {
            // stoi() stops at the dot and drops the leading zero, so classic_04.json becomes
            // "classic 4".
            std::string slot = c.file.substr(0, c.file.find('_')) + " " + std::to_string(std::stoi(c.file.substr(c.file.find('_') + 1)));
            std::cout << fmt::format("| {} | {} | {} m, {} checkpoint{}: {} |\n", slot, c.file, int(std::lround(c.finishZ)),
                                     c.checkpoints, c.checkpoints == 1 ? "" : "s", describe(c));
        }
        return 0;
    }
    std::filesystem::path dir = arg;
    std::filesystem::create_directories(dir);
    auto save = [&](const std::string& name, const Json& doc) {
        // Binary mode keeps line ends as written, so the files have the same bytes on Windows too.
        // A failed open leaves the stream in a failed state, which the test after the write also
        // catches.
        std::ofstream out(dir / name, std::ios::binary);
        out << pretty(doc);
        if (!out) {
            std::cerr << "cannot write " << (dir / name).string() << "\n";
            return false;
        }
        return true;
    };
    // The first failed save ends the run with the files before it already in place. The index
    // comes last, so it is not rewritten when a course could not be saved.
    for (const Course& c : courses)
        if (!save(c.file, c.document())) return 1;
    if (!save("index.json", indexDocument(courses))) return 1;
    return 0;
}

/*
 * Covers the automatic rider from single decisions up to whole courses. The first tests build bike
 * readings and ground profiles by hand and ask for a slope, a landing or the keys to press. The
 * next ones drive a game session and the simulation, checking released keys, repeatable results,
 * refusals and recorded poses. The last group judges made-up rides, starts a small program to see
 * what it inherits, and works out time limits.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <fstream>

#include <nlohmann/json.hpp>

#include "../platform/scratch_dir.h"
#include "app/autopilot/autopilot.h"
#include "app/check_courses.h"
#include "app/session.h"
#include "app/sim.h"
#include "game/content/course.h"
#include "game/core/modes.h"

namespace rr::app {
namespace {

/// Ground under the bike's samples: flat at `h`, with an optional pit (void) from z0 to z1 and a
/// ramp rising from r0 at `rampSlope` degrees.
CourseAhead ground(float originZ, float h, float pitFrom = 1e9f, float pitTo = 1e9f, float rampFrom = 1e9f,
                   float rampSlope = 0) {
    CourseAhead a;
    a.originZ = originZ;
    for (int i = 0; i < CourseAhead::kSamples; ++i) {
        float z = originZ + float(i - CourseAhead::kBehind);
        // Samples stand one unit apart, starting `kBehind` units before `originZ`. A skipped one
        // keeps its empty default, which is how a void is told from ground at height 0.
        if (z >= pitFrom && z < pitTo) continue;
        float y = h;
        if (z >= rampFrom) y += (z - rampFrom) * std::tan(rampSlope * kDeg2Rad);
        a.height[size_t(i)] = y;
    }
    // lookAhead finds the edges with extra rays; a made-up view knows them exactly.
    a.findPit(originZ, h);
    // A slot from 2.3 to 3.5 seen from 0 leaves only the sample at 3 empty, so its true edges must
    // be put back. A pit that starts at or behind the origin keeps the near edge `findPit` gave
    // it.
    if (a.pitFrom && pitFrom > originZ) a.pitFrom = pitFrom;
    if (a.pitTo) a.pitTo = pitTo;
    return a;
}

// Makes a bike moving straight along z with no vertical speed and no spin; a test that needs
// either changes the reading afterwards.
BikeReading riding(float speed, float pitch = 0, bool onGround = true) {
    BikeReading b;
    b.position = {0, onGround ? 0.65f : 4.f, 0};
    b.velocity = {0, 0, speed};
    b.speed = speed;
    b.pitch = pitch;
    b.frontGround = b.backGround = onGround;
    return b;
}

TEST(CourseView, GroundAndSlopeBetweenSamples) {
    // The ramp starts at z 20, so the point at 25 is 5 units up it, at 5 * tan(20°), about 1.82.
    CourseAhead a = ground(10, 0, 1e9f, 1e9f, 20, 20);
    EXPECT_FLOAT_EQ(*a.groundAt(15.5f), 0);
    EXPECT_NEAR(*a.groundAt(25), 5 * std::tan(20 * kDeg2Rad), 1e-4);
    EXPECT_NEAR(a.slopeAt(25), 20, 0.1);
    // One unit past either end of the sampled window there is no answer, rather than the height of
    // the last sample.
    EXPECT_FALSE(a.groundAt(10 - CourseAhead::kBehind - 1.f));
    EXPECT_FALSE(a.groundAt(10 + CourseAhead::kAhead + 1.f));
    // A sheer step is no slope to land on.
    CourseAhead step = ground(0, 0);
    // The height jumps from 0 at z 4 to 3 at z 5. Taken as a slope that would be about 72 degrees,
    // and the bike would tilt to match it; the answer must be 0.
    for (int i = CourseAhead::kBehind + 5; i < CourseAhead::kSamples; ++i) step.height[size_t(i)] = 3;
    EXPECT_FLOAT_EQ(step.slopeAt(4.5f), 0);
}

TEST(CourseView, LandingFollowsTheFlightOntoTheGround) {
    BikeReading b = riding(10, 0, false);
    b.position = {0, 5, 0};
    auto flat = predictLanding(b, ground(0, 0), 10);
    ASSERT_TRUE(flat);
    // Free fall from height 5 to 0.55 under a gravity of 10: the square root of 0.89 is about 0.94
    // s, which at speed 10 puts the landing near z 9.4.
    const float t = std::sqrt(2 * (5 - 0.55f) / 10);
    EXPECT_NEAR(flat->time, t, 0.03);
    EXPECT_NEAR(flat->z, 10 * t, 0.3);
    EXPECT_NEAR(flat->slope, 0, 0.1);
    // Fast enough, the bike clears a pit and comes down on the far side's slope.
    b.velocity.z = 20;
    // At speed 20 the same fall would reach level ground near z 19. The ramp beyond the pit rises
    // to meet the bike earlier, at about 17, still well past the edge at 12.
    auto far = predictLanding(b, ground(0, 0, 0, 12, 12, 10), 10);
    ASSERT_TRUE(far);
    EXPECT_GT(far->z, 12);
    EXPECT_NEAR(far->slope, 10, 0.5);
    // With nothing under it within sight there is no landing to aim for.
    EXPECT_FALSE(predictLanding(b, ground(0, 0, -100, 100), 10));
}

// One situation and the keys expected for it. The four flags are positional: `true, false, true,
// false` means throttle and lean back. A case that leaves out the last two fields expects no hop
// and starts outside a flip.
struct DecideCase {
    const char* what;
    BikeReading bike;
    CourseAhead ahead;
    RidingStyle style;
    bool throttle, brake, leanBack, leanForward;
    bool jump = false;
    FlipStage flip = FlipStage::None;  // where the last decision left the flip
};

/// Just off a 3 m lip at 18 m/s, nose 20 degrees up: about 1.4 s of flight to the road below.
BikeReading offABigLip(float pitch = 20, float pitchRate = 0) {
    // Climbing at 7 while moving at 18 is a path about 21 degrees up, so the default pitch of 20
    // has the nose follow the flight. Other pitches and spin rates place the bike at a later
    // moment of a flip.
    BikeReading b = riding(18, pitch, false);
    b.position.y = 3.6f;
    b.velocity.y = 7;
    b.pitchRate = pitchRate;
    return b;
}

TEST(Autopilot, DecidesFromTheBikeAndTheGroundAhead) {
    const DecideCase cases[] = {
        {"level on a flat road: throttle only", riding(10), ground(0, 0), {}, true, false, false, false},
        {"at the pace's top speed: off the throttle", riding(15.5f), ground(0, 0), {.pace = 0.75f}, false, false,
         false, false},
        {"well over the pace: brake", riding(19), ground(0, 0), {.pace = 0.75f}, false, true, false, false},
        {"a pit ahead is taken at full speed whatever the pace", riding(15.5f), ground(0, 0, 10, 20),
         {.pace = 0.75f}, true, false, false, false},
        {"carrying the ball: a gentle top speed", riding(13), ground(0, 0), {.gentle = true}, false, false, false,
         false},
        {"in the air nose high over flat ground: lean forward", riding(15, 25, false), ground(0, 0), {}, true,
         false, false, true},
        {"in the air nose low over flat ground: lean back", riding(15, -25, false), ground(0, 0), {}, true, false,
         true, false},
        {"in the air level but turning fast nose up: lean forward against it", [] {
             // With the nose level, the spin is the only thing that can call for a lean.
             BikeReading b = riding(15, 0, false);
             b.pitchRate = 120;
             return b;
         }(), ground(0, 0), {}, true, false, false, true},
        {"on the ground rearing up: lean forward", riding(10, 20), ground(0, 0), {}, true, false, false, true},
        // A slot in the road with the ball on board: hopped just before the front wheel reaches it.
        {"a slot just ahead, carrying the ball: hop", riding(10), ground(0, 0, 2.3f, 3.5f), {.gentle = true}, true,
         false, false, false, true},
        {"a slot further on: not yet", riding(10), ground(0, 0, 6, 7.2f), {.gentle = true}, true, false, false,
         false, false},
        {"a slot without the ball: ridden over", riding(10), ground(0, 0, 2.3f, 3.5f), {}, true, false, false,
         false, false},
        {"off a lip with flight enough for a back flip: lean back into it", offABigLip(), ground(0, 0), {}, true,
         false, true, false},
        {"the same flight carrying the ball: no flip, level out", offABigLip(), ground(0, 0), {.gentle = true}, false,
         false, false, true},
        {"in a flip, the nose coming up to the half turn: keep leaning back", offABigLip(150, 300), ground(0, 0),
         {}, true, false, true, false, false, FlipStage::Turning},
        {"in a flip spinning its fastest: let it turn", offABigLip(120, 450), ground(0, 0), {}, true, false, false,
         false, false, FlipStage::Turning},
        {"a flip past the half turn and coming round fast: lean forward against the spin", offABigLip(-100, 500),
         ground(0, 0), {}, true, false, false, true, false, FlipStage::Turning},
        {"a kerb just ahead: hop", riding(10), [] {
             CourseAhead a = ground(0, 0);
             // The sampled heights stay flat, and the first case shows that a flat road alone
             // brings no hop, so the hop must come from these two wall fields.
             a.wallAt = 1.7f;
             a.wallHeight = 0.4f;
             return a;
         }(), {}, true, false, false, false, true},
    };
    for (const DecideCase& c : cases) {
        // The stage of the flip goes in as an argument, so a case can begin halfway through one
        // without playing the take-off first.
        RiderDecision r = decide(c.bike, c.ahead, c.style, c.flip);
        const game::ControlState& d = r.controls;
        EXPECT_EQ(r.jump, c.jump) << c.what;
        EXPECT_EQ(d.throttle, c.throttle) << c.what;
        EXPECT_EQ(d.brake, c.brake) << c.what;
        EXPECT_EQ(d.leanBack, c.leanBack) << c.what;
        EXPECT_EQ(d.leanForward, c.leanForward) << c.what;
    }
}

TEST(Autopilot, TurnedOffItLetsGoOfEveryKeyItHeld) {
    GameSession session;
    Runtime& rt = session.runtime();
    session.prefs().setInt("CurrentMode", 1);
    session.prefs().setInt("CurrentLevel", 2);
    auto& pilot = rt.service<Autopilot>();
    pilot.setEnabled(true);
    ASSERT_TRUE(session.load(game::scene::kGameplay));
    session.seconds(5);
    // The key has to be down at this point, or the release checks below would pass without proving
    // anything.
    EXPECT_TRUE(rt.input().held(Key::W));
    ASSERT_TRUE(pilot.lastReading());
    pilot.setEnabled(false);
    // No frame is stepped after switching off: `setEnabled` itself must release the keys and drop
    // the last reading, not the next update.
    for (Key k : {Key::W, Key::S, Key::A, Key::D}) EXPECT_FALSE(rt.input().held(k));
    EXPECT_FALSE(pilot.lastReading());
}

TEST(Sim, TheAutopilotClearsTheFirstCoursesTheSameWayEveryTime) {
    SimOptions o;
    o.autopilot = true;
    o.level = 3;
    std::string error;
    auto a = runSim(o, error);
    auto b = runSim(o, error);
    ASSERT_TRUE(a && b) << error;
    EXPECT_TRUE(a->cleared);
    EXPECT_EQ(a->respawns, 0);
    EXPECT_GT(a->coins, 0);
    EXPECT_GT(a->time, 5);
    EXPECT_GT(a->sceneTime, a->time);  // the countdown comes first
    EXPECT_EQ(a->frames, b->frames);
    // Times are compared exactly, with no tolerance, because two rides with equal options must
    // agree to the last bit.
    EXPECT_EQ(a->time, b->time);
    EXPECT_EQ(a->airTime, b->airTime);
    // The course check reads back what the ride prints, every field of it.
    auto back = simResultFromJson(simResultJson(*a));
    ASSERT_TRUE(back);
    EXPECT_EQ(simResultJson(*back), simResultJson(*a));
    // A field the printer left out would be missing from both texts and they would still match, so
    // the award is compared directly.
    EXPECT_EQ(back->award, a->award);
    // Valid JSON that lacks the other fields is refused, not filled up with defaults.
    EXPECT_FALSE(simResultFromJson("{\"mode\": 1}"));
}

TEST(Sim, WithoutARiderTheRideRunsToTheTimeout) {
    SimOptions o;
    o.timeout = 6;
    std::string error;
    auto r = runSim(o, error);
    ASSERT_TRUE(r) << error;
    EXPECT_FALSE(r->cleared);
    EXPECT_FALSE(r->failed);
    // Six seconds at 60 frames a second. Running out of time is an outcome of its own, neither
    // cleared nor failed.
    EXPECT_EQ(r->frames, 360);
}

TEST(Sim, RefusesLevelsThatCannotBeRidden) {
    // The levels lie just outside their range, 41 one past the end and 0 one before the start.
    // Each reason is a piece of the message the refusal must contain.
    struct Case {
        int mode, level;
        const char* reason;
    } cases[] = {
        {0, 1, "not a mode"},
        {1, 41, "levels 1 to 40"},
        {4, 0, "levels 1 to 20"},
    };
    for (const Case& c : cases) {
        SimOptions o;
        o.mode = c.mode;
        o.level = c.level;
        std::string error;
        EXPECT_FALSE(runSim(o, error)) << c.reason;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    // A slot the index leaves empty is a course that cannot be loaded.
    test::ScratchDir dir;
    std::ofstream(dir.path() / "index.json") << R"({"format": 1, "classic": [{"file": "missing.json"}]})";
    SimOptions o;
    o.coursesDir = dir.path();
    std::string error;
    EXPECT_FALSE(runSim(o, error));
    EXPECT_NE(error.find("missing.json"), std::string::npos) << error;
}

TEST(Sim, RecordsTheRidersPathOnlyWhileItMoves) {
    test::ScratchDir dir;
    SimOptions o;
    o.autopilot = true;
    o.timeout = 8;
    o.recordGhost = dir.path() / "ghost.json";
    std::string error;
    ASSERT_TRUE(runSim(o, error)) << error;
    auto j = nlohmann::json::parse(std::ifstream(*o.recordGhost));
    EXPECT_EQ(j["format"], 1);
    const auto& poses = j["poses"];
    // Recorded from the start of the race, one pose a frame at most.
    ASSERT_GT(poses.size(), 100u);
    // Eight seconds at 60 frames allow 480 poses at most.
    EXPECT_LE(poses.size(), 8u * 60u);
    EXPECT_NEAR(float(poses[0][2]), 0, 1);
    for (size_t i = 1; i < poses.size(); ++i) {
        // A pose is seven numbers: three of position, with z at index 2, then four of rotation.
        ASSERT_EQ(poses[i].size(), 7u);
        float d2 = 0, q = 0;
        for (int k = 0; k < 3; ++k) d2 += std::pow(float(poses[i][k]) - float(poses[i - 1][k]), 2.f);
        for (int k = 3; k < 7; ++k) q += float(poses[i][k]) * float(poses[i - 1][k]);
        // Either change is enough to justify a pose. The squared distance of 1e-10 is a move of
        // 0.00001 units; `q` is the dot product of the two rotations, and 0.999999 corresponds to
        // a turn of about 0.16 degrees.
        EXPECT_TRUE(d2 >= 1e-10f || q <= 0.999999f) << "pose " << i << " repeats the one before";
    }
    EXPECT_GT(float(poses.back()[2]), 40);  // it rode on
}

TEST(CheckCourses, JudgesEachRide) {
    auto ride = [](int mode, bool cleared, float sceneTime, int ballFailures, int level = 1, float longestAir = 0) {
        SimResult r;
        r.mode = mode;
        r.cleared = cleared;
        r.failed = !cleared;
        r.sceneTime = sceneTime;
        r.ballFailures = ballFailures;
        r.longestAir = longestAir;
        return CourseRun{mode, level, "c.json", r, ""};
    };
    // The cases sit on both sides of each threshold. A 20 s ride needs a limit of 20 * 1.25 = 25,
    // so 25 passes and 24.9 does not. Where the limit is 60, time cannot be the reason for a
    // failure, which leaves the clearing or the flight length to decide.
    struct Case {
        const char* what;
        CourseRun run;
        std::optional<float> limit;
        bool passes;
    } cases[] = {
        {"cleared within a fair limit", ride(1, true, 20, 0), 25, true},
        {"a limit under 1.25 times the ride", ride(1, true, 20, 0), 24.9f, false},
        {"not cleared", ride(1, false, 20, 0), 60, false},
        {"difficult with four ball failures", ride(4, true, 20, 4), std::nullopt, true},
        {"difficult with five ball failures", ride(4, true, 20, 5), std::nullopt, false},
        {"classic 6 without a flight long enough for a back flip", ride(1, true, 20, 0, 6, 1.1f), 60, false},
        {"classic 6 with one", ride(1, true, 20, 0, 6, 1.3f), 60, true},
        {"classic 5 needs no kicker", ride(1, true, 20, 0, 5, 0), 60, true},
        {"nor does difficult 6", ride(4, true, 20, 0, 6, 0), std::nullopt, true},
        {"a course that cannot be loaded", CourseRun{3, 1, "t.json", std::nullopt, "no such file"}, std::nullopt,
         false},
    };
    // `judge` gives back a complaint or nothing, hence the negation.
    for (const Case& c : cases) EXPECT_EQ(!judge(c.run, c.limit), c.passes) << c.what;
}

TEST(CheckCourses, WantsAFlipLandedOnHalfTheClassicCourses) {
    auto ride = [](int mode, int flips) {
        SimResult r;
        r.cleared = true;
        r.flips = flips;
        return CourseRun{mode, 1, "c.json", r, ""};
    };
    const CourseRun unridden{1, 1, "c.json", std::nullopt, "no such file"};
    // One of the two mode 1 rides has a flip, and exactly half is enough. The mode 4 rides have
    // none and do not count against it.
    EXPECT_FALSE(judgeFlips({ride(1, 1), ride(1, 0), ride(4, 0), ride(4, 0)}));
    // Here only one of three mode 1 courses has a flip: two flips on one course count once, the
    // unridden course counts as one without, and the flips in mode 3 do not help.
    EXPECT_TRUE(judgeFlips({ride(1, 2), ride(1, 0), unridden, ride(3, 1), ride(3, 1)}));
}

// Workers start side by side; one that got another's pipe would keep that worker's read open.
TEST(CheckCourses, AWorkerGetsNoDescriptorButItsOwnThree) {
    // Both ends of a plain `pipe` stay open across exec, so unless `runProgram` keeps them from
    // the child they would appear as extra numbers in its listing. They are closed only after the
    // program has ended.
    int stray[2];
    ASSERT_EQ(pipe(stray), 0);  // as another worker's, opened while this one starts
    test::ScratchDir dir;
    std::string out;
    int status = 0;
    ASSERT_TRUE(runProgram({"/bin/ls", "/proc/self/fd"}, dir.path() / "err.log", out, status));
    close(stray[0]);
    close(stray[1]);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "0\n1\n2\n3\n");  // the fourth is ls's own listing of the folder
}

TEST(CheckCourses, TimeLimitsComeFromTheWrittenFileThenTheIndex) {
    // Levels count from 1. Level 2 has a written limit of 40, which beats the index's 55; level 3
    // has none and takes the index's 65; an index entry of 0 means no limit is set and gives the
    // default.
    EXPECT_FLOAT_EQ(game::timeLimitFor({30, 40}, {45, 55, 65}, 2), 40);
    EXPECT_FLOAT_EQ(game::timeLimitFor({30, 40}, {45, 55, 65}, 3), 65);
    EXPECT_FLOAT_EQ(game::timeLimitFor({}, {45, 0}, 2), game::kDefaultTimeLimit);
    // Written limits are whole seconds with room above the 1.25 margin.
    EXPECT_EQ(limitToWrite(10), 14);
    EXPECT_EQ(limitToWrite(20), 27);
    // Uneven times check that rounding to whole seconds does not fall below the margin: 7.3 s, for
    // one, needs at least 9.125.
    for (float t : {7.3f, 11.52f, 33.3f}) EXPECT_GE(limitToWrite(t), kTimeLimitMargin * t);
}

}  // namespace
}  // namespace rr::app

#include "app/replay/replay_ride.h"

#include <gtest/gtest.h>

#include <future>
#include <fstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "../platform/scratch_dir.h"
#include "app/autopilot/autopilot.h"
#include "app/replay/rival_courses.h"
#include "app/session.h"
#include "app/sim.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/graphic.h"
#ifdef RAMPRIDER_HAS_FRONTEND
#include "frontend/png_file.h"
#endif
#include "game/core/modes.h"
#include "game/core/pref_keys.h"
#include "game/race/level_manager.h"
#include "game/race/replay_ghost.h"
#include "game/race/replay_recorder.h"
#include "game/content/course.h"
#include "game/content/data_file.h"
#include "run_binary.h"

namespace rr::app {
namespace {

namespace fs = std::filesystem;
using game::Replay;

const fs::path kCourses = game::courseDataDir();

/// The autopilot's ride of a level, as its replay.
Replay recordRide(int mode, int level, const fs::path& dir, float pace = 1) {
    SimOptions o;
    o.mode = mode;
    o.level = level;
    o.autopilot = true;
    o.pace = pace;
    o.recordReplay = dir / "ride.rreplay";
    std::string error;
    EXPECT_TRUE(runSim(o, error)) << error;
    game::ReplayError readError;
    std::optional<Replay> r = game::readReplay(*o.recordReplay, readError);
    EXPECT_TRUE(r) << readError.message();
    return r.value_or(Replay{});
}

/// `r` with the controls of step `step` alone turned to `bits`.
Replay withStep(const Replay& r, uint32_t step, uint8_t bits) {
    Replay out = r;
    out.runs.clear();
    game::ReplayCursor cursor(r);
    for (uint32_t i = 0; auto c = cursor.next(); ++i) out.append(i == step ? game::controlsOfBits(bits) : *c);
    return out;
}

TEST(ReplayRide, ARecordedRideEndsTheSameOnEveryFreshWorld) {
    rr::test::ScratchDir dir;
    const Replay r = recordRide(1, 2, dir.path());
    ASSERT_EQ(r.end.outcome, game::ReplayOutcome::Cleared);
    EXPECT_EQ(r.stateHashes.size(), game::stateHashCount(r.end.steps));
    EXPECT_FALSE(replayRefusal(r, kCourses));
    for (int i = 0; i < 3; ++i) {
        std::string error;
        auto ride = rideReplay(r, kCourses, error);
        ASSERT_TRUE(ride) << error;
        EXPECT_TRUE(ride->matches(r)) << "ride " << i << ": " << game::outcomeName(ride->end.outcome) << " at "
                                      << ride->end.time << " after " << ride->end.steps << " steps";
        EXPECT_FALSE(ride->ranOut);
    }
}

// One step's controls changed is another ride: the state hashes name where it went its own way.
TEST(ReplayRide, OneChangedInputFailsTheCheckAtTheStepItChanged) {
    rr::test::ScratchDir dir;
    const Replay r = recordRide(1, 2, dir.path());
    const uint32_t step = r.end.steps / 2;
    // Lean forward, brake and no throttle for one step, mid-ride.
    const Replay changed = withStep(r, step, 2 | 8);
    ASSERT_NE(changed.runs, r.runs);
    std::string error;
    auto ride = rideReplay(changed, kCourses, error);
    ASSERT_TRUE(ride) << error;
    EXPECT_FALSE(ride->matches(changed));
    ASSERT_TRUE(ride->divergedAt);
    EXPECT_GT(*ride->divergedAt, step);
    EXPECT_LE(*ride->divergedAt, step + game::kReplayHashEvery);
}

// A course moved by one piece is another course: its replays are refused, naming the course hash,
// and never ridden wrong.
TEST(ReplayRide, AReplayOfAnEditedCourseIsRefused) {
    rr::test::ScratchDir dir;
    const Replay r = recordRide(1, 2, dir.path());
    const fs::path courses = dir.path() / "courses";
    fs::copy(kCourses, courses);
    std::string error;
    const fs::path file = *courseFileOf(courses, 1, 2, error);
    nlohmann::json course = nlohmann::json::parse(std::ifstream(file));
    course["pieces"][3]["position"][1] = course["pieces"][3]["position"][1].get<double>() + 0.5;
    std::ofstream(file) << course.dump(2);

    auto refusal = replayRefusal(r, courses);
    ASSERT_TRUE(refusal);
    EXPECT_NE(refusal->find("on course hash " + game::hashText(r.courseHash)), std::string::npos) << *refusal;
    game::writeReplayAtomically(dir.path() / "ride.rreplay", r, error);
    auto run = test::runBinary("replay verify '" + (dir.path() / "ride.rreplay").string() + "' --courses-dir '" +
                               courses.string() + "'");
    EXPECT_EQ(run.code, 2) << run.err;
    EXPECT_EQ(run.errLinesWith("refused: recorded on"), 1) << run.err;
}

// A recorded rider of an older version of its course is named by the course check.
TEST(RivalCourses, ARiderRecordedOnAnotherCourseIsNamed) {
    rr::test::ScratchDir dir;
    fs::copy(kCourses, dir.path() / "courses");
    fs::copy(kCourses.parent_path() / "ghosts", dir.path() / "ghosts");
    auto index = [&] {
        game::CourseError err;
        return *game::parseCourseIndex(*game::readDataFile(dir.path() / "courses" / "index.json"), "index.json", err);
    };
    EXPECT_EQ(rivalCourseProblems(dir.path() / "courses", index()), std::vector<std::string>{});
    std::ofstream(dir.path() / "courses" / "tournament_02.json", std::ios::app) << "\n";
    const std::vector<std::string> problems = rivalCourseProblems(dir.path() / "courses", index());
    ASSERT_EQ(problems.size(), 4u) << "the four rivals of tournament 2";
    const std::string shipped = "recorded on course " + game::hashText(game::fileContentHash(kCourses / "tournament_02.json"));
    for (const std::string& p : problems) EXPECT_NE(p.find(shipped), std::string::npos) << p;
}

// The kept best of a level is beaten only by a faster clear on the same course.
TEST(ReplayRide, AClearIsKeptOnlyWhenItBeatsTheBest) {
    rr::test::ScratchDir dir;
    const fs::path best = game::bestReplayFile(dir.path(), 1, 3, 1);
    auto ride = [&](float pace) {
        SimOptions o;
        o.level = 3;
        o.autopilot = true;
        o.pace = pace;
        o.dataDir = dir.path();
        std::string error;
        EXPECT_TRUE(runSim(o, error)) << error;
        game::ReplayError readError;
        std::optional<Replay> kept = game::readReplay(best, readError);
        EXPECT_TRUE(kept) << readError.message();
        return kept.value_or(Replay{}).end.time;
    };
    const float slow = ride(0.8f);
    const float fast = ride(1);
    EXPECT_LT(fast, slow);
    EXPECT_EQ(ride(0.8f), fast);
}

// The next ride of a level races the best as a ghost that keeps to the best's path, step for step,
// and shows at each checkpoint how far ahead or behind the ride is.
TEST(OwnBestGhost, RidesBesideThePlayerWithASplitAtEachCheckpoint) {
    rr::test::ScratchDir dir;
    SimOptions slow;
    slow.level = 3;
    slow.autopilot = true;
    slow.pace = 0.8f;
    slow.dataDir = dir.path();
    std::string error;
    ASSERT_TRUE(runSim(slow, error)) << error;
    game::ReplayError readError;
    auto best = game::readReplay(game::bestReplayFile(dir.path(), 1, 3, 1), readError);
    ASSERT_TRUE(best) << readError.message();
    ASSERT_FALSE(best->checkpointTimes.empty());

    SessionOptions so;
    so.dataDir = dir.path();
    GameSession session(so);
    game::mode::storeChoice(session.prefs(), 1, 3);
    session.prefs().setInt(game::keys::kFirstTimer, 1);
    session.max().setInitDelay(std::nullopt);
    session.admob().setInitDelay(std::nullopt);
    session.runtime().service<Autopilot>().setEnabled(true);
    ASSERT_TRUE(session.load(game::scene::kGameplay));
    auto* ghost = game::ReplayGhost::instance.get();
    ASSERT_TRUE(ghost && ghost->racing());
    EXPECT_EQ(ghost->bestTime(), best->end.time);
    EXPECT_EQ(ghost->BestTimeText->text, fmt::format("BEST {:.2f}", best->end.time));
    auto* lm = game::LevelManager::instance.get();
    bool apart = false;
    for (int f = 0; f < 60 * 60 && lm->phase() != game::RunPhase::Cleared; ++f) {
        session.frame();
        if (ghost->GhostBike->activeSelf())
            apart = apart || (ghost->GhostBike->transform().position() - lm->MainRigidBody->position()).length() > 1;
    }
    ASSERT_EQ(lm->phase(), game::RunPhase::Cleared);
    EXPECT_TRUE(apart) << "the faster ride leaves the ghost behind";
    const auto& live = session.runtime().service<game::ReplayDesk>().recorded->checkpointTimes;
    ASSERT_EQ(ghost->splits().size(), live.size());
    for (size_t i = 0; i < live.size(); ++i) {
        EXPECT_EQ(ghost->splits()[i], live[i] - best->checkpointTimes[i]) << i;
    }
    EXPECT_LT(ghost->splits().back(), 0) << "ahead of the slower best";
    EXPECT_EQ(ghost->SplitText->text.front(), '-');
}

#ifdef RAMPRIDER_HAS_FRONTEND
// The viewer plays a replay in the window and pauses where it is asked, its pedals and speed on show;
// started part way in (a seek) it draws the same point from the orbit camera otherwise than from the
// chase camera.
TEST(ReplayViewer, PausesWhereAskedAndDrawsThePicture) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no DISPLAY: run the tests through scripts/test.sh (xvfb-run)";
    rr::test::ScratchDir dir;
    // The GL driver leaves a few allocations at exit that no suppression can name.
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string env = "env LIBGL_ALWAYS_SOFTWARE=1 ASAN_OPTIONS='" + std::string(asan ? asan : "") + ":detect_leaks=0'";
    const std::string replay = (fs::path(RAMPRIDER_TEST_DIR) / "replays" / "classic_01.rreplay").string();
    auto picture = [&](const std::string& name, const std::string& args) {
        const fs::path shot = dir.path() / (name + ".png");
        auto run = test::runBinary("replay play '" + replay + "' " + args + " --screenshot '" + shot.string() + "'", env);
        EXPECT_EQ(run.code, 0) << name << ": " << run.err;
        frontend::RgbImage img;
        EXPECT_TRUE(frontend::readPng(shot.string(), img)) << name;
        return img;
    };
    const frontend::RgbImage paused = picture("paused", "--speed 4 --pause-at 2");
    EXPECT_EQ(paused.width, 1280);
    const frontend::RgbImage chase = picture("chase", "--speed 4 --start-at 9 --pause-at 7");
    const frontend::RgbImage orbit = picture("orbit", "--speed 4 --start-at 9 --pause-at 7 --orbit");
    ASSERT_EQ(chase.rgb.size(), orbit.rgb.size());
    size_t differ = 0;
    for (size_t i = 0; i < chase.rgb.size(); i += 3)
        differ += std::abs(int(chase.rgb[i]) - int(orbit.rgb[i])) > 24 ? 1 : 0;
    EXPECT_GT(differ, chase.rgb.size() / 3 / 5) << "the orbit camera should see the ride from elsewhere";
    EXPECT_EQ(test::runBinary("replay play missing.rreplay").code, 2);
}
#endif

// The committed replays, one per mode, ridden again by the game's own command in processes side by
// side, twice each: a change to the riding shows here first.
TEST(ReplayRide, TheCommittedReplaysVerifyInParallelProcesses) {
    const fs::path dir = fs::path(RAMPRIDER_TEST_DIR) / "replays";
    std::vector<std::pair<std::string, std::future<test::BinaryRun>>> runs;
    for (const auto& e : fs::directory_iterator(dir))
        for (int i = 0; i < 2; ++i)
            runs.emplace_back(e.path().filename().string(), std::async(std::launch::async, [p = e.path()] {
                                  return test::runBinary("replay verify --json '" + p.string() + "'");
                              }));
    ASSERT_EQ(runs.size(), 8u) << "one replay per mode";
    std::map<std::string, std::string> pose;
    for (auto& [name, f] : runs) {
        test::BinaryRun run = f.get();
        EXPECT_EQ(run.code, 0) << name << " no longer rides as it was recorded:\n"
                               << run.out << run.err
                               << "If the change to the ride is meant, record the committed replays again with "
                                  "scripts/record_replays.sh and commit them with it.";
        auto j = nlohmann::json::parse(run.out, nullptr, false);
        if (j.is_discarded()) continue;
        const std::string hash = j["replayed"]["pose_hash"];
        auto [it, fresh] = pose.emplace(name, hash);
        EXPECT_EQ(it->second, hash) << name << ": two processes ended on different poses";
    }
}

}  // namespace
}  // namespace rr::app

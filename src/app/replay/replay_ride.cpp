/*
 * Rides a recorded replay again without a window and compares how that ride ended with what the
 * file claims. A ReplaySession owns an in-memory preference store and a GameSession made with the
 * replay's seed and frame rate. The replay is put on the session's ReplayDesk before the gameplay
 * scene loads, and the same desk later tells how the ride ended and where it diverged. rideReplay
 * takes one session from start to end, and runReplayVerify repeats that on fresh sessions to see
 * whether they agree. The scene's objects are found through `instance` pointers, which are read
 * here while a CurrentRuntime for the right session is in scope.
 */
#include "app/replay/replay_ride.h"

#include <chrono>
#include <cstdio>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/session.h"
#include "engine/ui/ui_system.h"
#include "game/content/course.h"
#include "game/content/data_file.h"
#include "game/core/modes.h"
#include "game/core/pref_keys.h"
#include "game/menus/tutorials_manager.h"
#include "game/race/replay_recorder.h"
#include "game/riding/bike_tuning.h"
#include "game/scenes/gameplay_scene.h"
#include "platform/prefs/memory_store.h"

namespace rr::app {

std::optional<std::filesystem::path> courseFileOf(const std::filesystem::path& coursesDir, int mode, int level,
                                                  std::string& error) {
    const std::filesystem::path indexFile = coursesDir / "index.json";
    auto text = game::readDataFile(indexFile, &error);
    if (!text) {
        error = fmt::format("{}: {}", indexFile.string(), error);
        return std::nullopt;
    }
    game::CourseError err;
    auto index = game::parseCourseIndex(*text, indexFile.string(), err);
    if (!index) {
        error = err.message();
        return std::nullopt;
    }
    std::string file;
    // Levels count from 1 and the lists from 0, so level 3 reads element 2. The index is used only
    // after both range checks below have passed.
    const size_t i = size_t(level - 1);
    if (mode == game::mode::kTournament) {
        if (level >= 1 && i < index->tournament.size()) file = index->tournament[i].file;
    } else {
        // A mode that is neither tournament nor difficult is looked up in the classic list.
        const auto& list = mode == game::mode::kDifficult ? index->difficult : index->classic;
        if (level >= 1 && i < list.size()) file = list[i].file;
    }
    // An empty name covers both a level outside the list and an index entry that names no file.
    if (file.empty()) {
        error = fmt::format("{}: mode {} has no course for level {}", indexFile.string(), mode, level);
        return std::nullopt;
    }
    return coursesDir / file;
}

// The course is looked up first because its content hash is one of the two compared with the
// replay. A course that cannot be found is itself the reason for refusing.
std::optional<std::string> replayRefusal(const game::Replay& r, const std::filesystem::path& coursesDir) {
    std::string error;
    auto course = courseFileOf(coursesDir, r.mode, r.level, error);
    if (!course) return error;
    return game::replayMismatch(r, game::fileContentHash(game::bikeTuningFile()), game::fileContentHash(*course));
}

void prepareReplaySession(GameSession& session, const game::Replay& r, const std::filesystem::path& coursesDir) {
    Runtime& rt = session.runtime();
    // The builder runs when the scene is loaded, after this function has returned, so it holds its
    // own copy of the directory. Problems met while building go to the log and do not stop the
    // load.
    rt.scenes().registerScene(game::scene::kGameplay, "Gameplay", [coursesDir](Runtime& run) {
        game::GameplayScene s = game::buildGameplay(run, coursesDir);
        for (const std::string& p : s.problems) run.log().error(p);
    });
    // Set up as `ramprider sim` sets up the rides it records: no ad network is starting, and the rider
    // has launched the game before.
    game::mode::storeChoice(session.prefs(), r.mode, r.level);
    session.prefs().setInt(game::PrefKeys::_CURRENT_BIKE_PP, r.bike);
    session.prefs().setInt(game::keys::kFirstTimer, 1);
    session.max().setInitDelay(std::nullopt);
    session.admob().setInitDelay(std::nullopt);
    game::ReplayDesk& desk = rt.service<game::ReplayDesk>();
    desk.toPlay = r;
    desk.keepBest = false;
}

namespace {

// Frames stop being physics steps only while a prompt or a pause holds the ride; a minute of those is
// more than any ride needs.
int64_t standStillFrames(double frameRate) { return int64_t(60 * frameRate); }

}  // namespace

std::unique_ptr<ReplaySession> ReplaySession::start(const game::Replay& r, const std::filesystem::path& coursesDir,
                                                    std::string& error) {
    std::unique_ptr<ReplaySession> s(new ReplaySession);
    // The store comes first because the session options carry a bare pointer to it, which must
    // stay valid for as long as the session lives.
    s->store_ = std::make_unique<platform::MemoryPreferenceStore>();
    SessionOptions so;
    so.seed = r.seed;
    so.frameRate = r.frameRate;
    so.store = s->store_.get();
    s->session_ = std::make_unique<GameSession>(so);
    prepareReplaySession(*s->session_, r, coursesDir);
    s->desk_ = &s->runtime().service<game::ReplayDesk>();
    if (!s->session_->load(game::scene::kGameplay)) {
        error = "the gameplay scene is not in this build";
        return nullptr;
    }
    CurrentRuntime current(s->runtime());
    // The recorder is what plays the replay's controls, so without one there would be nothing to
    // ride.
    if (!game::ReplayRecorder::instance.get()) {
        error = "the gameplay scene has no replay recorder";
        return nullptr;
    }
    return s;
}

// The session goes before the store it writes to.
ReplaySession::~ReplaySession() { session_.reset(); }

Runtime& ReplaySession::runtime() { return session_->runtime(); }

// Gives 0 when the scene has no recorder. rideTo relies on this: a count that falls below the last
// one tells it that the scene is gone.
uint32_t ReplaySession::step() const {
    CurrentRuntime current(session_->runtime());
    const game::ReplayRecorder* recorder = game::ReplayRecorder::instance.get();
    return recorder ? recorder->stepsTaken() : 0;
}

void ReplaySession::frame() {
    Runtime& rt = runtime();
    {
        CurrentRuntime current(rt);
        if (auto* tm = game::TutorialsManager::instance.get();
            tm && tm->TutorialsPanel && tm->TutorialsPanel->activeInHierarchy())
            rt.service<ui::UiSystem>().click(tm->TutorialsPanel);
    }
    session_->frame();
}

// True means the target was reached or the ride ended, possibly short of the target, so a caller
// that cares must look at step() or ended(). At 60 frames a second the cap is 3600, and the 3601st
// frame in a row without a new step gives up.
bool ReplaySession::rideTo(uint32_t target) {
    const int64_t cap = standStillFrames(session_->options().frameRate);
    uint32_t last = step();
    for (int64_t still = 0; !ended() && last < target; ) {
        frame();
        const uint32_t now = step();
        if (now < last) return false;  // the scene was left
        // Only frames in a row count: a single physics step sets the count back to 0.
        still = now == last ? still + 1 : 0;
        if (still > cap) return false;
        last = now;
    }
    return true;
}

uint64_t ReplaySession::stateHash() {
    CurrentRuntime current(runtime());
    const game::ReplayRecorder* r = game::ReplayRecorder::instance.get();
    if (!r || !r->MainRigidBody || !r->BackWheel || !r->FrontWheel) return 0;
    return game::bikeStateHash(*r->MainRigidBody, *r->BackWheel, *r->FrontWheel);
}

std::optional<ReplayRide> rideReplay(const game::Replay& r, const std::filesystem::path& coursesDir, std::string& error,
                                     uint32_t stopAtStep) {
    // The clock starts before the session is made, so wallMs includes loading the scene.
    const auto wallStart = std::chrono::steady_clock::now();
    std::unique_ptr<ReplaySession> s = ReplaySession::start(r, coursesDir, error);
    if (!s) return std::nullopt;
    ReplayRide ride;
    const int64_t framesBefore = s->runtime().time().frameCount;
    // The 50 extra steps let a ride that misses its recorded end go on far enough to show it: a
    // file of 1200 steps is ridden to step 1250 at most, give or take the last frame. A ride that
    // stalls is not an error here; it is reported through the branch for rides without an end.
    s->rideTo(stopAtStep ? stopAtStep : r.end.steps + 50);
    ride.frames = s->runtime().time().frameCount - framesBefore;
    const game::ReplayDesk& desk = s->desk();
    // With no end on the desk only the step count is known, and the other fields of `end` keep
    // their defaults.
    if (desk.ended) ride.end = *desk.ended;
    else ride.end.steps = s->step();
    ride.divergedAt = desk.divergedAt;
    ride.ranOut = desk.ranOut;
    ride.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count();
    return ride;
}

namespace {

nlohmann::ordered_json endJson(const game::ReplayEnd& e) {
    nlohmann::ordered_json j;
    j["outcome"] = game::outcomeName(e.outcome);
    j["time"] = e.time;
    j["pose_hash"] = game::hashText(e.poseHash);
    j["steps"] = e.steps;
    return j;
}

std::string endText(const game::ReplayEnd& e) {
    return fmt::format("{} at {:.3f} s after {} steps, pose {}", game::outcomeName(e.outcome), e.time, e.steps,
                       game::hashText(e.poseHash));
}

}  // namespace

std::optional<game::Replay> readRideableReplay(const std::string& file, const std::filesystem::path& coursesDir,
                                              const char* command) {
    game::ReplayError readError;
    auto replay = game::readReplay(file, readError);
    if (!replay) {
        std::fprintf(stderr, "ramprider replay %s: %s\n", command, readError.message().c_str());
        return std::nullopt;
    }
    if (auto refusal = replayRefusal(*replay, coursesDir)) {
        std::fprintf(stderr, "ramprider replay %s: %s: refused: %s\n", command, file.c_str(), refusal->c_str());
        return std::nullopt;
    }
    return replay;
}

int runReplayVerify(const ReplayVerifyOptions& opts) {
    const std::optional<game::Replay> replay = readRideableReplay(opts.file, opts.coursesDir, "verify");
    if (!replay) return 2;
    std::optional<ReplayRide> first;
    bool agree = true;
    double wallMs = 0;
    for (int i = 0; i < opts.repeat; ++i) {
        std::string error;
        auto ride = rideReplay(*replay, opts.coursesDir, error);
        if (!ride) {
            std::fprintf(stderr, "ramprider replay verify: %s: %s\n", opts.file.c_str(), error.c_str());
            return 2;
        }
        wallMs += ride->wallMs;
        // Comparing each later ride with the first is enough, since rides equal to the first are
        // equal to each other. Once `agree` is false it stays false.
        if (!first) first = ride;
        else agree = agree && ride->end == first->end && ride->divergedAt == first->divergedAt;
    }
    const bool matches = agree && first->matches(*replay);
    if (opts.json) {
        nlohmann::ordered_json j;
        j["file"] = opts.file;
        j["matches"] = matches;
        j["claimed"] = endJson(replay->end);
        j["replayed"] = endJson(first->end);
        // Written as null when no check differed, so the key is present either way.
        j["diverged_at_step"] = first->divergedAt ? nlohmann::json(*first->divergedAt) : nlohmann::json();
        j["ran_out"] = first->ranOut;
        j["rides"] = opts.repeat;
        j["rides_agree"] = agree;
        // Seconds ridden per second of waiting, over all the rides. With 3600 frames at 60 a
        // second, 2 rides and 4000 ms in total: 3600 / 60 * 1000 * 2 / 4000 = 30.
        j["speed_x"] = wallMs > 0 ? double(first->frames) / replay->frameRate * 1000 * opts.repeat / wallMs : 0;
        std::printf("%s\n", j.dump().c_str());
    } else if (matches) {
        std::printf("%s: matches: %s\n", opts.file.c_str(), endText(first->end).c_str());
    } else {
        std::printf("%s: does not match\n  the file claims %s\n  the re-ride gave %s\n", opts.file.c_str(),
                    endText(replay->end).c_str(), endText(first->end).c_str());
        if (first->divergedAt)
            std::printf("  the bike's state first differs at step %u (it is checked every %u steps)\n", *first->divergedAt,
                        game::kReplayHashEvery);
        if (first->ranOut) std::printf("  the ride went on past the replay's last step\n");
        if (!agree) std::printf("  the %d rides in this process did not all end the same\n", opts.repeat);
    }
    return matches ? 0 : 1;
}

}  // namespace rr::app

/*
 * Rides one level until it is cleared, failed or out of time, and turns the ride into a set of
 * figures. runSimCommand calls runSim, which checks the level choice, builds a game session, loads
 * the gameplay scene, steps it frame by frame while watching the level manager's phase, then
 * writes the ghost and replay files asked for. The session is configured before the load, so the
 * scene starts with those settings. A failure comes back as an empty result plus a message.
 */
#include "app/sim.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/autopilot/autopilot.h"
#include "app/session.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/rect_transform.h"
#include "game/content/course.h"
#include "game/core/modes.h"
#include "game/core/pref_keys.h"
#include "game/race/course_slot.h"
#include "game/race/ghost_manager.h"
#include "game/race/level_manager.h"
#include "game/race/replay_recorder.h"
#include "game/riding/bike_controller.h"
#include "game/scenes/gameplay_scene.h"

namespace rr::app {

namespace {

// Gives 0 for an unknown mode, which levelChoiceProblem uses as its test for a bad mode number, so
// a real mode needs at least one level.
int levelCount(int mode) {
    switch (mode) {
        case game::mode::kClassic: return game::mode::kClassicLevels;
        case game::mode::kTime: return game::mode::kTimeLevels;
        case game::mode::kTournament: return game::mode::kTournaments;
        case game::mode::kDifficult: return game::mode::kDifficultLevels;
        default: return 0;
    }
}

/// The reason the level's course was refused, or empty when it was built.
std::optional<std::string> courseProblem(Runtime& rt, const game::LevelManager& lm, int level) {
    // Gathers the active slots from both level lists and from the tournament objects found by
    // name; for level 2 the names are TournamentTrack and TournamentLevel2, and only objects
    // carrying a CourseSlot count.
    std::vector<GameObject*> slots;
    for (const auto* list : {&lm.Levels, &lm.Difficult_Levels})
        for (const Ref<GameObject>& go : *list)
            if (go && go->activeSelf()) slots.push_back(go.get());
    // Tournament tracks hang under the tournament manager's own list, or stand in as one empty slot.
    for (const std::string& name : {std::string("TournamentTrack"), fmt::format("TournamentLevel{}", level)})
        for (GameObject* go : rt.findAllNamed(name))
            if (go->activeInHierarchy() && go->getComponent<game::CourseSlot>()) slots.push_back(go);
    for (GameObject* go : slots)
        if (auto* slot = go->getComponent<game::CourseSlot>(); slot && slot->failed) return slot->error;
    // With nothing active there is no slot to hold an error, so this case needs its own reason;
    // otherwise the ride would start on a level without a course.
    if (slots.empty()) return std::string("no course slot was activated");
    return std::nullopt;
}

}  // namespace

// Levels count from 1, so both 0 and count + 1 are refused. An unknown mode is caught first, as it
// has no range to name.
std::optional<std::string> levelChoiceProblem(int mode, int level) {
    const int count = levelCount(mode);
    if (count == 0) return fmt::format("mode {} is not a mode (1 classic, 2 time, 3 tournament, 4 difficult)", mode);
    if (level < 1 || level > count) return fmt::format("mode {} has levels 1 to {}, not {}", mode, count, level);
    return std::nullopt;
}

std::optional<SimResult> runSim(const SimOptions& opts, std::string& error) {
    if (auto problem = levelChoiceProblem(opts.mode, opts.level)) {
        error = *problem;
        return std::nullopt;
    }
    // Opened before the session is built, so an unwritable path fails at once and not after a
    // whole ride. Null later means no trace was asked for.
    std::unique_ptr<std::ofstream> trace;
    if (opts.trace) {
        trace = std::make_unique<std::ofstream>(*opts.trace);
        if (!*trace) {
            error = fmt::format("{}: cannot be written", opts.trace->string());
            return std::nullopt;
        }
    }
    const auto wallStart = std::chrono::steady_clock::now();

    SessionOptions so;
    so.seed = opts.seed;
    so.frameRate = opts.frameRate;
    so.dataDir = opts.dataDir;
    GameSession session(so);
    Runtime& rt = session.runtime();
    // Registered before the load below, which builds the scene. The lambda keeps its own copy of
    // the path because it runs later. Problems are only logged here; courseProblem decides whether
    // the chosen level is usable.
    if (opts.coursesDir) {
        std::filesystem::path dir = *opts.coursesDir;
        rt.scenes().registerScene(game::scene::kGameplay, "Gameplay", [dir](Runtime& r) {
            game::GameplayScene s = game::buildGameplay(r, dir);
            for (const std::string& p : s.problems) r.log().error(p);
        });
    }
    // A store kept from a tournament run must not make a later classic run a tournament.
    game::mode::storeChoice(session.prefs(), opts.mode, opts.level);
    // A ride is the riding alone. In the game the ad networks start during the splash, long before a
    // level; here the level is the first scene, so they never finish starting (no ad is loaded or
    // shown, and nothing sets the time scale), and the rider has launched the game before, so it does
    // not wait for them either.
    session.max().setInitDelay(std::nullopt);
    session.admob().setInitDelay(std::nullopt);
    session.prefs().setInt(game::keys::kFirstTimer, 1);

    Autopilot& pilot = rt.service<Autopilot>();
    pilot.setStyle({.pace = opts.pace});
    pilot.setEnabled(opts.autopilot);

    if (!session.load(game::scene::kGameplay)) {
        error = "the gameplay scene is not in this build";
        return std::nullopt;
    }
    auto* lm = game::LevelManager::instance.get();
    if (!lm) {
        error = "the gameplay scene has no level manager";
        return std::nullopt;
    }
    if (auto problem = courseProblem(rt, *lm, opts.level)) {
        error = *problem;
        return std::nullopt;
    }

    // The path is recorded the way the game's own ghost rider records a live bike. The recorder must
    // not take over the published ghost, which is the scene's level-5 opponent.
    game::GhostManager* ghost = nullptr;
    if (opts.recordGhost && lm->MainRigidBody) {
        game::GhostManager* opponent = game::GhostManager::instance.get();
        ghost = &rt.createObject("GhostRecorder").addComponent<game::GhostManager>();
        ghost->Bike = &lm->MainRigidBody->gameObject();
        if (opponent) game::GhostManager::instance.set(opponent);
    }

    SimResult r;
    r.mode = opts.mode;
    r.level = opts.level;
    const double sceneStart = rt.time().time;
    // The timeout becomes a number of frames, so where the ride stops depends on simulated time
    // and not on how fast the machine runs it.
    const int64_t limit = session.framesFor(opts.timeout);
    game::RunPhase was = lm->phase();
    float flight = 0;
    for (int64_t f = 0; f < limit; ++f) {
        session.frame();
        ++r.frames;
        // Fetched anew after each frame, since the frame may have left the scene and a pointer
        // from before it could be stale.
        lm = game::LevelManager::instance.get();
        if (!lm) break;  // the game left the scene
        const game::RunPhase now = lm->phase();
        // A flight grows by the frame's scaled time while the phase is Riding and neither wheel
        // touches: 30 such frames of 1/60 s make 0.5 s. A flight still under way when the ride
        // ends counts too.
        if (const game::BikeController* b = game::BikeController::instance.get();
            b && now == game::RunPhase::Riding && !b->isBackGround && !b->isFrontGround) {
            flight += float(rt.time().deltaTime);
            r.longestAir = std::max(r.longestAir, flight);
        } else {
            // Touching down with either wheel ends the flight, and so does leaving the Riding
            // phase, so air before a crash is not joined to air after the respawn.
            flight = 0;
        }
        // Counted on the change from Respawning to Riding between two frames, so a respawn adds
        // one however many frames it lasts, and one that never gets back to riding adds none.
        if (was == game::RunPhase::Respawning && now == game::RunPhase::Riding) ++r.respawns;
        was = now;
        if (ghost) ghost->recording = lm->canStartTimer;
        // A frame without a pilot reading writes no line. The wall and ball parts appear only when
        // there is something to report; the ball's offset is measured from its balancer.
        if (trace && pilot.lastReading()) {
            const BikeReading& b = *pilot.lastReading();
            const game::ControlState& c = pilot.lastDecision().controls;
            std::string ball;
            if (const CourseAhead& v = pilot.lastView(); v.wallAt)
                ball = fmt::format(" wall={:.1f}@{:.1f}", v.wallHeight, *v.wallAt);
            if (lm->MetalBall && lm->MetalBall->activeInHierarchy() && lm->BallBalancer) {
                Vec3 off = lm->MetalBall->transform().position() - lm->BallBalancer->transform().position();
                ball += fmt::format(" ball={:.2f},{:.2f},{:.2f} lost={}", off.x, off.y, off.z, lm->failureCount);
            }
            *trace << fmt::format("{} z={:.2f} y={:.2f} vz={:.2f} vy={:.2f} pitch={:.1f} rate={:.1f} g={}{} keys={}{}{}{}{}\n",
                                  rt.time().frameCount, b.position.z, b.position.y, b.velocity.z, b.velocity.y,
                                  b.pitch, b.pitchRate, b.backGround ? 'B' : '-', b.frontGround ? 'F' : '-',
                                  c.throttle ? 'W' : '.', c.brake ? 'S' : '.', c.leanBack ? 'A' : '.',
                                  c.leanForward ? 'D' : '.', ball);
        }
        // Both flags stay false when the limit runs out or the game leaves the scene, which is how
        // callers tell an unfinished ride.
        r.cleared = now == game::RunPhase::Cleared;
        r.failed = now == game::RunPhase::Failed;
        if (r.cleared || r.failed) break;
    }
    pilot.setEnabled(false);
    if (lm) {
        r.time = lm->timeTook;
        r.ballFailures = lm->failureCount;
        r.wheelieTime = lm->wheelieTime;
        r.coins = lm->GameplayCoins;
        r.award = lm->LC_coins;
    }
    r.sceneTime = float(rt.time().time - sceneStart);
    if (auto* bike = game::BikeController::instance.get()) {
        r.frontFlips = bike->frontflipCount;
        r.backFlips = bike->backflipCount;
        r.flips = r.frontFlips + r.backFlips;
        r.airTime = bike->TotalairTime;
    }
    if (ghost) {
        std::ofstream out(*opts.recordGhost);
        // The path says which course it was ridden on, so a rider of an older course is noticed.
        std::optional<uint64_t> course;
        if (auto* recorder = game::ReplayRecorder::instance.get()) course = recorder->courseHash();
        out << game::ghostPathText(ghost->recordedGhostTransform, course);
        // This test covers a failed open too, because writing to a stream that did not open leaves
        // it failed.
        if (!out) {
            error = fmt::format("{}: cannot be written", opts.recordGhost->string());
            return std::nullopt;
        }
    }
    if (opts.recordReplay) {
        const auto& recorded = rt.service<game::ReplayDesk>().recorded;
        // This reason stands when nothing was recorded, as the || then skips the writer; otherwise
        // the writer is handed the same string for a reason of its own.
        std::string why = "the ride did not end";
        if (!recorded || !game::writeReplayAtomically(*opts.recordReplay, *recorded, why)) {
            error = fmt::format("{}: {}", opts.recordReplay->string(), why);
            return std::nullopt;
        }
    }
    r.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count();
    return r;
}

// Times are rounded to thousandths, so 12.34567 becomes 12.346, and the wall time to tenths;
// reading the text back gives the rounded values. simResultFromJson looks up these same key names,
// so the two must change together.
std::string simResultJson(const SimResult& r) {
    auto round3 = [](double v) { return std::round(v * 1000) / 1000; };
    nlohmann::ordered_json j;
    j["mode"] = r.mode;
    j["level"] = r.level;
    j["cleared"] = r.cleared;
    j["failed"] = r.failed;
    j["time"] = round3(r.time);
    j["scene_time"] = round3(r.sceneTime);
    j["respawns"] = r.respawns;
    j["ball_failures"] = r.ballFailures;
    j["flips"] = r.flips;
    j["front_flips"] = r.frontFlips;
    j["back_flips"] = r.backFlips;
    j["air_time"] = round3(r.airTime);
    j["longest_air"] = round3(r.longestAir);
    j["wheelie_time"] = round3(r.wheelieTime);
    j["coins"] = r.coins;
    j["award"] = r.award;
    j["frames"] = r.frames;
    j["wall_ms"] = std::round(r.wallMs * 10) / 10;
    return j.dump();
}

// Bad text parses to a discarded value, as exceptions are off there. Each field is then required:
// a missing key or a wrong type throws and gives an empty result, never a half-filled one. Extra
// keys are ignored.
std::optional<SimResult> simResultFromJson(const std::string& text) {
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    SimResult r;
    try {
        r.mode = j.at("mode");
        r.level = j.at("level");
        r.cleared = j.at("cleared");
        r.failed = j.at("failed");
        r.time = j.at("time");
        r.sceneTime = j.at("scene_time");
        r.respawns = j.at("respawns");
        r.ballFailures = j.at("ball_failures");
        r.flips = j.at("flips");
        r.frontFlips = j.at("front_flips");
        r.backFlips = j.at("back_flips");
        r.airTime = j.at("air_time");
        r.longestAir = j.at("longest_air");
        r.wheelieTime = j.at("wheelie_time");
        r.coins = j.at("coins");
        r.award = j.at("award");
        r.frames = j.at("frames");
        r.wallMs = j.at("wall_ms");
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
    return r;
}

int runSimCommand(const SimOptions& opts) {
    std::string error;
    std::optional<SimResult> r;
    try {
        r = runSim(opts, error);
    } catch (const std::exception& e) {
        // An exception ends like an ordinary refusal: r is still empty, so the message goes to
        // stderr and the exit code is 2.
        error = e.what();
    }
    if (!r) {
        std::fprintf(stderr, "ramprider sim: %s\n", error.c_str());
        return 2;
    }
    if (opts.json) {
        std::printf("%s\n", simResultJson(*r).c_str());
        return 0;
    }
    const char* outcome = r->cleared ? "cleared" : r->failed ? "failed" : "not finished (timeout)";
    std::printf("mode %d level %d: %s in %.2f s (race clock), %d respawns, %d ball failures\n", r->mode, r->level,
                outcome, r->time, r->respawns, r->ballFailures);
    std::printf("stunts: %d flips (%d front, %d back), %.1f air time (longest flight %.2f s), %.2f wheelie time; %d coins "
                "picked up, award %d\n",
                r->flips, r->frontFlips, r->backFlips, r->airTime, r->longestAir, r->wheelieTime, r->coins, r->award);
    std::printf("%lld frames in %.0f ms of wall time\n", static_cast<long long>(r->frames), r->wallMs);
    return 0;
}

}  // namespace rr::app

#pragma once
// Riding a replay again headless: a fresh session and physics world with the replay's seed and frame
// rate, the replay's controls laid in at each physics step, and how the ride ended compared with what
// the file claims.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/runtime.h"
#include "game/race/replay.h"

namespace rr::app {

/// The course file of `mode` and `level` in the index of `coursesDir`, or nullopt with the reason.
std::optional<std::filesystem::path> courseFileOf(const std::filesystem::path& coursesDir, int mode, int level,
                                                  std::string& error);

/// Why `r` cannot be ridden on this game's courses and bike tuning; empty when it can.
std::optional<std::string> replayRefusal(const game::Replay& r, const std::filesystem::path& coursesDir);

struct ReplayRide {
    game::ReplayEnd end;
    /// The first step whose state hash differs from the file's.
    std::optional<uint32_t> divergedAt;
    /// The ride went on past the replay's last step.
    bool ranOut = false;
    int64_t frames = 0;  // of 1 / the replay's frame rate real seconds each
    double wallMs = 0;

    bool matches(const game::Replay& r) const { return end == r.end && !divergedAt; }
};

class GameSession;

/// Sets `session` up to ride `r` on the courses of `coursesDir` (before its gameplay scene is loaded):
/// the replay's mode, level and bike, and the replay laid in for the scene's recorder to play.
void prepareReplaySession(GameSession& session, const game::Replay& r, const std::filesystem::path& coursesDir);
/// Answers the first course's prompts at once; time stands still while they are up.
void answerPrompts(Runtime& rt);

/// Rides `r` on the courses of `coursesDir`; nullopt with `error` when the scene cannot be ridden.
/// The ride stops at its clear or failure, a second of physics steps after the replay's end, or once
/// `stopAtStep` steps (when not 0) are taken: a seek to that step, with no snapshot to start from.
std::optional<ReplayRide> rideReplay(const game::Replay& r, const std::filesystem::path& coursesDir, std::string& error,
                                     uint32_t stopAtStep = 0);

struct ReplayVerifyOptions {
    std::string file;
    bool json = false;
    int repeat = 1;  // rides in this one process, each on a fresh world, which must all agree
    std::filesystem::path coursesDir;
};

/// `ramprider replay verify`: 0 when the re-ride ends as the file claims, 1 when it does not, 2 when
/// the file cannot be used.
int runReplayVerify(const ReplayVerifyOptions& opts);

struct ReplayPlayOptions {
    std::string file;
    double speed = 1;  // 0.25 to 4
    std::filesystem::path coursesDir;
    /// Pauses once the race clock reaches this, writes `screenshot` when given, and closes.
    std::optional<double> pauseAt;
    std::string screenshot;
};

/// `ramprider replay play`: the replay in the game's window. Space plays and pauses, Up and Down
/// change the speed (0.25x to 4x), the pedals on screen show the controls of each step.
int runReplayPlay(const ReplayPlayOptions& opts);

}  // namespace rr::app

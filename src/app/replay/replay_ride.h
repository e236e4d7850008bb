#pragma once
// Riding a replay again headless: a fresh session and physics world with the replay's seed and frame
// rate, the replay's controls laid in at each physics step, and how the ride ended compared with what
// the file claims.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/runtime.h"
#include "game/race/replay.h"
#include "game/race/replay_recorder.h"

namespace rr::platform {
class MemoryPreferenceStore;
}

namespace rr::app {

/// The course file of `mode` and `level` in the index of `coursesDir`, or nullopt with the reason.
std::optional<std::filesystem::path> courseFileOf(const std::filesystem::path& coursesDir, int mode, int level,
                                                  std::string& error);

/// Why `r` cannot be ridden on this game's courses and bike tuning; empty when it can.
std::optional<std::string> replayRefusal(const game::Replay& r, const std::filesystem::path& coursesDir);
/// The replay in `file` when it can be ridden on the courses of `coursesDir`; otherwise nullopt, with
/// why on standard error as `ramprider replay COMMAND` says it.
std::optional<game::Replay> readRideableReplay(const std::string& file, const std::filesystem::path& coursesDir,
                                              const char* command);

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

/// A session riding `r` instead of the player, from a fresh runtime and physics world with the replay's
/// seed and frame rate; its progress stays in memory. Several can live side by side (the viewer keeps
/// some along the ride to seek from).
class ReplaySession {
public:
    /// The gameplay scene of `r` loaded on the courses of `coursesDir`; null with `error` when it cannot be.
    static std::unique_ptr<ReplaySession> start(const game::Replay& r, const std::filesystem::path& coursesDir,
                                                std::string& error);
    ~ReplaySession();

    GameSession& session() { return *session_; }
    Runtime& runtime();
    game::ReplayDesk& desk() { return *desk_; }
    /// Physics steps ridden so far.
    uint32_t step() const;
    /// The ride has cleared or failed.
    bool ended() const { return desk_->ended.has_value(); }
    /// One frame, with the first course's prompts answered first (time stands still while they are up).
    void frame();
    /// Frames until `step` steps are ridden or the ride ends; false when the ride stood still for longer
    /// than any ride can (a prompt or a pause nobody answers).
    bool rideTo(uint32_t step);
    /// The bike's bodies' state, as the replay's checks hash it; 0 before the bike is built.
    uint64_t stateHash();

private:
    ReplaySession() = default;
    std::unique_ptr<platform::MemoryPreferenceStore> store_;
    std::unique_ptr<GameSession> session_;
    game::ReplayDesk* desk_ = nullptr;
};

/// Sets `session` up to ride `r` on the courses of `coursesDir` (before its gameplay scene is loaded):
/// the replay's mode, level and bike, and the replay laid in for the scene's recorder to play.
void prepareReplaySession(GameSession& session, const game::Replay& r, const std::filesystem::path& coursesDir);

/// Rides `r` on the courses of `coursesDir`; nullopt with `error` when the scene cannot be ridden.
/// The ride stops at its clear or failure, a second of physics steps after the replay's end, or once
/// `stopAtStep` steps (when not 0) are taken.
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

}  // namespace rr::app

#pragma once
// A replay: a ride kept as its inputs. The physics is deterministic at its fixed step, so the control
// state at every step, the seed and what the ride was on (mode, level, bike, the course and the
// riding code) make the whole ride again; the state hashes it carries name the step where a re-ride
// went another way.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/bike_controls.h"

namespace rr::game {

/// The version of the riding simulation: raised by hand with every change to the physics, the bike or
/// the course code that makes a ride come out otherwise, with the day it was raised.
struct RideVersion {
    uint32_t number;
    std::string_view since;
};
inline constexpr RideVersion kRideVersion{2, "2026-12-25"};

/// A state hash every this many physics steps.
inline constexpr uint32_t kReplayHashEvery = 50;
/// The state hashes a ride of `steps` physics steps carries: one is taken as each step after a multiple
/// of kReplayHashEvery begins, so a ride that ends on a multiple has none for its last state.
constexpr uint32_t stateHashCount(uint32_t steps) { return steps == 0 ? 0 : (steps - 1) / kReplayHashEvery; }
/// The longest ride a replay holds: a day of physics steps.
inline constexpr uint32_t kReplayMaxSteps = 86400 * 50;

enum class ReplayOutcome : uint8_t { Unfinished = 0, Cleared = 1, Failed = 2 };
const char* outcomeName(ReplayOutcome o);

/// The held controls of a step as bits: throttle 1, brake 2, lean back 4, lean forward 8, jump 16.
uint8_t controlBits(const ControlState& c);
ControlState controlsOfBits(uint8_t bits);

/// `steps` physics steps in a row with the same controls.
struct ReplayRun {
    uint32_t steps = 0;
    uint8_t bits = 0;
    bool operator==(const ReplayRun&) const = default;
};

/// How the ride ended, as the recording saw it and as a re-ride sees it.
struct ReplayEnd {
    ReplayOutcome outcome = ReplayOutcome::Unfinished;
    float time = 0;          // the race clock
    uint64_t poseHash = 0;   // the bike's final pose
    uint32_t steps = 0;      // physics steps from the scene's first
    bool operator==(const ReplayEnd&) const = default;
};

struct Replay {
    uint32_t rideVersion = kRideVersion.number;
    uint64_t tuningHash = 0;  // the bike tuning file
    uint64_t courseHash = 0;  // the course file ridden
    uint64_t seed = 1;
    int mode = 1, level = 1, bike = 1;
    uint16_t frameRate = 60;
    int64_t recordedAt = 0;  // seconds since 1970
    ReplayEnd end;
    std::vector<ReplayRun> runs;            // run-length coded controls, one per physics step
    std::vector<uint64_t> stateHashes;      // after steps kReplayHashEvery, 2 * kReplayHashEvery, ...
    /// The seconds of riding per checkpoint reached, in order (what the splits compare against).
    std::vector<float> checkpointTimes;

    uint32_t steps() const;
    void append(const ControlState& c);
    bool operator==(const Replay&) const = default;
};

/// Walks a replay's controls step by step.
class ReplayCursor {
public:
    explicit ReplayCursor(const Replay& r) : replay_(&r) {}
    /// The controls of the next step; nothing once the recording has run out.
    std::optional<ControlState> next();

private:
    const Replay* replay_;
    size_t run_ = 0;
    uint32_t within_ = 0;
};

/// A refused replay file: the file, the byte where the fault is and why.
struct ReplayError {
    std::string file;
    size_t offset = 0;
    std::string reason;
    std::string message() const;
};

std::string encodeReplay(const Replay& r);
/// The replay in `bytes`, or nullopt with `error` saying where and why it cannot be used.
std::optional<Replay> decodeReplay(std::string_view bytes, const std::string& file, ReplayError& error);
std::optional<Replay> readReplay(const std::filesystem::path& file, ReplayError& error);
/// Writes `r` so that a crash at any moment leaves either the old file or the whole new one: a
/// temporary file beside it, flushed to the disk, then renamed over it. False with `why` on failure.
bool writeReplayAtomically(const std::filesystem::path& file, const Replay& r, std::string& why);
bool writeFileAtomically(const std::filesystem::path& file, std::string_view bytes, std::string& why);

/// The hash the replay keeps of a file's content (courses, the bike tuning); 0 for a file that cannot
/// be read.
uint64_t contentHash(std::string_view bytes);
uint64_t fileContentHash(const std::filesystem::path& file);
std::string hashText(uint64_t h);

/// Why a replay cannot be ridden on this game, naming what differs and since when; empty when it can.
std::optional<std::string> replayMismatch(const Replay& r, uint64_t tuningHash, uint64_t courseHash);

/// Where the game keeps the best replay of a mode, level and bike, under its data directory.
std::filesystem::path bestReplayFile(const std::filesystem::path& dataDir, int mode, int level, int bike);
/// The best run's bike poses, one a physics step, beside its replay: what its ghost rides.
std::filesystem::path bestGhostFile(const std::filesystem::path& bestReplay);

}  // namespace rr::game

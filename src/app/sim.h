#pragma once
// `ramprider sim`: one headless ride of a level, from the countdown to the clear, the final failure
// or the timeout, optionally with the autopilot riding, and what came of it.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace rr::app {

struct SimOptions {
    int mode = 1;
    int level = 1;
    bool autopilot = false;
    bool json = false;
    /// Where the preference store lives; a temporary directory when absent.
    std::optional<std::filesystem::path> dataDir;
    /// Courses read from this folder (its index.json) instead of the shipped ones.
    std::optional<std::filesystem::path> coursesDir;
    uint64_t seed = 1;
    double frameRate = 60;
    /// Simulated (real, unscaled) seconds before the ride is given up.
    double timeout = 300;
    /// The autopilot's pace, 0.5 to 1 of the bike's top speed.
    float pace = 1;
    /// Writes the bike's path here, for a recorded rider.
    std::optional<std::filesystem::path> recordGhost;
    /// Writes the ride's replay here.
    std::optional<std::filesystem::path> recordReplay;
    /// A line per frame of what the autopilot saw and did, for tuning it.
    std::optional<std::filesystem::path> trace;
};

struct SimResult {
    int mode = 0, level = 0;
    bool cleared = false;
    bool failed = false;  // finally failed: the run is over without a clear
    float time = 0;       // the race's own clock at the clear (or at the end)
    float sceneTime = 0;  // scaled seconds from the scene's start, countdown included
    int respawns = 0;
    int ballFailures = 0;
    int flips = 0, frontFlips = 0, backFlips = 0;
    float airTime = 0, wheelieTime = 0;  // the HUD's meters, which count only past their first fill
    float longestAir = 0;  // scaled seconds of the longest flight, both wheels off the ground
    int coins = 0;  // picked up on the course
    int award = 0;  // the clear's award
    int64_t frames = 0;
    double wallMs = 0;
};

/// Why `level` is no level of `mode` ("mode 3 has levels 1 to 3, not 4"); empty when it is one.
std::optional<std::string> levelChoiceProblem(int mode, int level);

/// One ride; empty, with the reason in `error`, when the level cannot be ridden (bad mode or level, a
/// course that cannot be loaded).
std::optional<SimResult> runSim(const SimOptions& opts, std::string& error);

std::string simResultJson(const SimResult& r);
/// The result simResultJson wrote; empty for text that is not one.
std::optional<SimResult> simResultFromJson(const std::string& text);

/// The command: prints the result (JSON or a summary); 0 when it ran, 2 when it could not.
int runSimCommand(const SimOptions& opts);

}  // namespace rr::app

#pragma once
// `ramprider check-courses`: rides every course of the index with the autopilot, in worker processes
// side by side, and says whether the content holds: every file loads, every classic and tournament
// course is cleared, every difficult course keeps the ball well enough, every classic course from
// level 6 on has a jump long enough for a back flip, the autopilot lands a flip on at least half the
// classic courses, and every time-mode limit leaves a fair margin over the autopilot's time.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/sim.h"

namespace rr::app {

struct CheckOptions {
    /// The game's data folder; its courses/ are checked.
    std::filesystem::path dataDir;
    int jobs = 2;
    bool writeTimeLimits = false;
    /// This program, run again for each course.
    std::filesystem::path program;
};

/// A time-mode limit must give a rider at least this much over the autopilot's time.
inline constexpr double kTimeLimitMargin = 1.25;
/// Limits written by the check sit higher, so a small change in the riding does not break them.
inline constexpr double kWrittenLimitMargin = 1.35;
/// A difficult course is passed with fewer ball failures than this.
inline constexpr int kMaxBallFailures = 5;
/// Classic courses from this level on have a jump the autopilot flies long enough to turn a back flip
/// in: at least this many scaled seconds off the ground.
inline constexpr int kFirstFlipLevel = 6;
inline constexpr float kFlipFlight = 1.2f;

/// One course of the index and how its ride went.
struct CourseRun {
    int mode = 0;
    int level = 0;
    std::string file;
    std::optional<SimResult> result;
    std::string error;  // why it could not be ridden
};

/// What to write for a course the autopilot cleared after `sceneTime` seconds.
int limitToWrite(float sceneTime);
/// The verdict on one ride, or empty when it passes; `limit` is the time limit of a classic course.
std::optional<std::string> judge(const CourseRun& run, std::optional<float> limit);
/// The verdict on the classic rides together: the autopilot lands a flip on at least half of them.
std::optional<std::string> judgeFlips(const std::vector<CourseRun>& runs);

int runCheckCourses(const CheckOptions& opts);

/// Runs `args` (the program first) with its standard output read back whole and its errors written to
/// `errFile`. The program gets no descriptor of this process but those three. False when it cannot be
/// started; `status` is waitpid's.
bool runProgram(const std::vector<std::string>& args, const std::filesystem::path& errFile, std::string& out,
                int& status);

}  // namespace rr::app

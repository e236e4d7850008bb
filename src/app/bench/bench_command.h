#pragma once
#include <cstdint>
#include <string>

namespace rr::app {

struct BenchOptions {
    bool json = false;
    int repetitions = 5;
    /// Set only in the processes the command starts itself: "menu" runs to the menu's first frame and
    /// reports the time since `spawnedAtNs`; "ride" rides course 1 and reports its pace.
    std::string child;
    int64_t spawnedAtNs = 0;
};

/// `ramprider bench`: the game's performance figures, each the median of `repetitions` runs, as one
/// JSON object or a summary for people. 0 when every figure was measured, 1 otherwise.
int runBench(const BenchOptions& opts);

}  // namespace rr::app

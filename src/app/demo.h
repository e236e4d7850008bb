#pragma once
#include <cstdint>

namespace rr::app {

struct DemoOptions {
    double seconds = 5;
    uint64_t seed = 1;
};

/// A headless run of the engine: a countdown routine, a tweened marker and a ticking clock, printed as
/// they happen. It stands in for the game until the front end and the scenes exist.
int runDemo(const DemoOptions& opts);

}  // namespace rr::app

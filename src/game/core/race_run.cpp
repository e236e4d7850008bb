/*
 * Turns a run phase into fixed text that callers need not free.
 */
#include "game/core/race_run.h"

namespace rr::game {

const char* phaseName(RunPhase p) {
    switch (p) {
        case RunPhase::Loading: return "loading";
        case RunPhase::Countdown: return "countdown";
        case RunPhase::Riding: return "riding";
        case RunPhase::Respawning: return "respawning";
        case RunPhase::Paused: return "paused";
        case RunPhase::Cleared: return "cleared";
        case RunPhase::Failed: return "failed";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "?";
}

}  // namespace rr::game

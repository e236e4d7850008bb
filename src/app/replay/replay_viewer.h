#pragma once
// The replay viewer: a recorded ride in the game's window, played and paused, at 0.25x to 4x, moved
// about on a seek bar, seen from the chase camera or a free orbit camera, with the ride's controls as
// pedals on screen. `ramprider replay play` opens it on a file; the game opens it from the level-end
// screens on the ride just finished.
#include <filesystem>
#include <optional>
#include <string>

#include "game/race/replay.h"

namespace rr::frontend {
class Window;
}

namespace rr::app {

struct ReplayViewOptions {
    double speed = 1;  // 0.25, 0.5, 1, 2 or 4
    /// Seconds of riding into the replay to start at.
    double startAt = 0;
    bool orbit = false;
    /// Pauses once the race clock reaches this, writes `screenshot` when given, and closes.
    std::optional<double> pauseAt;
    std::string screenshot;
};

enum class ViewerEnd { Back, WindowClosed, Failed };

/// Shows `r`, ridden on the courses of `coursesDir`, in `window` until the player goes back (Escape,
/// Backspace or the BACK control) or closes the window; Failed with `error` when it cannot be ridden or
/// the screenshot cannot be written.
ViewerEnd watchReplay(frontend::Window& window, const game::Replay& r, const std::filesystem::path& coursesDir,
                      const ReplayViewOptions& opts, std::string& error);

struct ReplayPlayOptions {
    std::string file;
    std::filesystem::path coursesDir;
    ReplayViewOptions view;
};

/// `ramprider replay play`: the viewer on a replay file, in a window of its own.
int runReplayPlay(const ReplayPlayOptions& opts);

}  // namespace rr::app

#pragma once
// The figures of the game's window, measured in a process of its own on Mesa's software renderer at
// 1280 x 720 without vsync: how long a start takes to show its first frame, and how many frames a
// second the gameplay scene draws.

namespace rr::bench {

/// The child's side: opens the window, prints its report line after `mark` and returns 0, or 1 with the
/// reason on standard error.
int runWindowChild(const char* mark);

/// The environment and command a parent starts that child with: the software renderer always, and a
/// virtual screen (xvfb-run) when there is no display to open a window on.
struct WindowChildLaunch {
    bool needsVirtualScreen = false;
};
WindowChildLaunch windowChildLaunch();

}  // namespace rr::bench

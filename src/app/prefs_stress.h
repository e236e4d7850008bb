#pragma once
#include <string>

namespace rr::app {

/// Kills a process that keeps adding coins to the preference store at random moments, `trials` times,
/// and checks after each kill that the store opens cleanly and holds the last coin count whose write
/// had returned. Works in `dir` (a fresh temporary directory when empty). Prints a summary; 0 when every
/// trial held, 1 otherwise.
int runPrefsStress(int trials, const std::string& dir);

}  // namespace rr::app

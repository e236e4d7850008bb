#pragma once
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace rr::platform {

using EnvLookup = std::function<const char*(const char*)>;
using HomeLookup = std::function<std::optional<std::string>()>;

/// The home directory of the user's account entry, when the account has one.
std::optional<std::string> accountHome();

/// Where the game keeps its data: the `--data-dir` option, else RAMPRIDER_DATA_DIR, else
/// $XDG_DATA_HOME/ramprider, else ~/.local/share/ramprider, with ~ from HOME or else from the user's
/// account entry. Empty values count as unset, and a relative XDG_DATA_HOME is ignored as the XDG rules
/// ask. Nullopt when none applies.
std::optional<std::filesystem::path> resolveDataDir(
    const std::optional<std::string>& cli, const EnvLookup& env = [](const char* n) { return std::getenv(n); },
    const HomeLookup& home = accountHome);

/// $XDG_STATE_HOME/ramprider, else ~/.local/state/ramprider: the game's event log and crash reports.
/// Unset, empty and relative values as for the data directory.
std::optional<std::filesystem::path> resolveStateDir(
    const EnvLookup& env = [](const char* n) { return std::getenv(n); }, const HomeLookup& home = accountHome);

/// $XDG_CONFIG_HOME/ramprider, else ~/.config/ramprider: settings the player or the build writes.
std::optional<std::filesystem::path> resolveConfigDir(
    const EnvLookup& env = [](const char* n) { return std::getenv(n); }, const HomeLookup& home = accountHome);

}  // namespace rr::platform

#pragma once
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace rr::platform {

using EnvLookup = std::function<const char*(const char*)>;

/// Where the game keeps its data: the `--data-dir` option, else RAMPRIDER_DATA_DIR, else
/// $XDG_DATA_HOME/ramprider, else ~/.local/share/ramprider. Empty values count as unset, and a relative
/// XDG_DATA_HOME is ignored as the XDG rules ask. Nullopt when none applies (no HOME either).
std::optional<std::filesystem::path> resolveDataDir(const std::optional<std::string>& cli,
                                                    const EnvLookup& env = [](const char* n) { return std::getenv(n); });

}  // namespace rr::platform

#pragma once
// Scene values (timers and the like) live in data/scenes/ as JSON beside the courses. A file that does
// not parse, or holds a value of the wrong kind, is refused whole with the file, the place in it and
// the reason; the scene then runs on its built-in values.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace rr {
class Runtime;
}

namespace rr::game {

/// The folder the scene value files are read from.
std::filesystem::path sceneDataDir();

struct SplashValues {
    float LoadTime = 3;  // seconds
};

/// Parses the splash scene's values from `text` (the contents of `file`); nullopt with `error` set to
/// "file:line:column: reason" or "file: /key: reason" when the text is refused.
std::optional<SplashValues> parseSplashValues(std::string_view text, const std::string& file,
                                              std::string& error);

/// Reads the splash values from `file`; a missing or refused file logs one error and gives the built-in
/// values.
SplashValues loadSplashValues(Runtime& rt, const std::filesystem::path& file);

}  // namespace rr::game

/*
 * Turns the text of a JSON object into the splash scene's values. The parser touches only the text
 * and reports a refusal through its error string, while the loader passes that parser to the
 * shared data-file reader along with the words for its fallback.
 */
#include "game/scenes/scene_values.h"

#include <cmath>

#include <fmt/format.h>

#include "game/content/data_file.h"
#include <nlohmann/json.hpp>

#include "engine/core/runtime.h"

namespace rr::game {

std::filesystem::path sceneDataDir() {
    return std::filesystem::path(RAMPRIDER_DATA_DIR_DEFAULT) / "scenes";
}

std::optional<SplashValues> parseSplashValues(std::string_view text, const std::string& file,
                                              std::string& error) {
    auto parsed = parseJsonObject(text, file, "scene values", error);
    if (!parsed) return std::nullopt;
    const nlohmann::json& j = *parsed;
    SplashValues v;
    for (auto& [key, value] : j.items()) {
        if (key == "LoadTime") {
            // The type test must come first, since asking the library for a number throws when the
            // value is a string. Zero passes, while -1 and "3" are refused.
            if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() < 0) {
                error = fmt::format("{}: /LoadTime: expected a number of seconds, 0 or more, not {}", file,
                                    value.dump());
                return std::nullopt;
            }
            v.LoadTime = value.get<float>();
        } else {
            // A misspelt key would otherwise leave its value silently at the default.
            error = fmt::format("{}: /{}: not a splash scene value", file, key);
            return std::nullopt;
        }
    }
    // A key that is absent is no error: an object without LoadTime keeps the default of 3 seconds.
    return v;
}

SplashValues loadSplashValues(Runtime& rt, const std::filesystem::path& file) {
    return loadDataFileOr<SplashValues>(rt, file, parseSplashValues, "the splash scene uses its built-in values");
}

}  // namespace rr::game

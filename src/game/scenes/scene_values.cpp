#include "game/scenes/scene_values.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/runtime.h"

namespace rr::game {

std::filesystem::path sceneDataDir() {
    return std::filesystem::path(RAMPRIDER_DATA_DIR_DEFAULT) / "scenes";
}

namespace {

/// Line and column (both from 1) of a byte offset, for parse errors a person can find in an editor.
std::string lineAndColumn(std::string_view text, size_t byte) {
    size_t line = 1, col = 1;
    for (size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return fmt::format("{}:{}", line, col);
}

}  // namespace

std::optional<SplashValues> parseSplashValues(std::string_view text, const std::string& file,
                                              std::string& error) {
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        // The library's byte counts the character it stopped at, from 1.
        size_t at = e.byte > 0 ? e.byte - 1 : 0;
        error = fmt::format("{}:{}: not valid JSON ({})", file, lineAndColumn(text, at), e.what());
        return std::nullopt;
    }
    if (!j.is_object()) {
        error = fmt::format("{}: /: expected an object of scene values", file);
        return std::nullopt;
    }
    SplashValues v;
    for (auto& [key, value] : j.items()) {
        if (key == "LoadTime") {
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
    return v;
}

SplashValues loadSplashValues(Runtime& rt, const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string error;
    if (!in) {
        error = fmt::format("{}: cannot be read", file.string());
    } else {
        std::ostringstream ss;
        ss << in.rdbuf();
        if (auto v = parseSplashValues(ss.str(), file.string(), error)) return *v;
    }
    rt.log().error(error + "; the splash scene uses its built-in values");
    return {};
}

}  // namespace rr::game

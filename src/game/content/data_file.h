#pragma once
// Reading the game's JSON data files: one place for the file read and for the "line:column" of a
// syntax error, so every loader reports its faults the same way.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace rr::game {

/// The whole file; nullopt when it cannot be read.
std::optional<std::string> readDataFile(const std::filesystem::path& file);

struct JsonSyntaxError {
    std::string where;  // "line:column" of the fault
    std::string what;   // the parser's own words
};

/// Parses `text`; on a syntax error, nullopt with `error` set.
std::optional<nlohmann::json> parseJsonText(std::string_view text, JsonSyntaxError& error);

}  // namespace rr::game

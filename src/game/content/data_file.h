#pragma once
// Reading the game's JSON data files: one place for the file read and for the "line:column" of a
// syntax error, so every loader reports its faults the same way.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/runtime.h"

namespace rr::game {

/// Larger than any data file of the game: a file past it is broken or hostile.
inline constexpr uintmax_t kMaxDataFileBytes = uintmax_t(16) << 20;

/// The whole file; nullopt when it cannot be read, with `why` (when asked for) saying so: it cannot
/// be opened, it is no regular file (a FIFO would hold the game up), or it is larger than `maxBytes`.
std::optional<std::string> readDataFile(const std::filesystem::path& file, std::string* why = nullptr,
                                        uintmax_t maxBytes = kMaxDataFileBytes);

struct JsonSyntaxError {
    std::string where;  // "line:column" of the fault
    std::string what;   // the parser's own words
};

/// A value as it reads in the file, cut to 40 characters for an error message. It stops writing once
/// it has enough: a hostile file nests lists a hundred thousand deep, which a whole dump() would
/// recurse through to a stack overflow.
std::string briefJson(const nlohmann::json& j);

/// Parses `text`; on a syntax error, nullopt with `error` set. `keep`, when given, decides as the
/// parser goes which values the document keeps (nlohmann's parser callback).
std::optional<nlohmann::json> parseJsonText(std::string_view text, JsonSyntaxError& error,
                                            const nlohmann::json::parser_callback_t& keep = nullptr);

/// Parses a data file that must hold one JSON object; otherwise nullopt with `error` naming the file,
/// the place and the reason ("<file>:3:1: not valid JSON (...)", "<file>: /: expected an object of
/// <what>").
std::optional<nlohmann::json> parseJsonObject(std::string_view text, const std::string& file, std::string_view what,
                                              std::string& error);

/// The values of a data file through `parse(text, fileName, error)`; when the file cannot be read or
/// is refused, one logged error that ends with `fallback` (what the game does instead), and T's
/// built-in values.
template <class T, class Parse>
T loadDataFileOr(Runtime& rt, const std::filesystem::path& file, Parse parse, std::string_view fallback) {
    std::string error;
    if (auto text = readDataFile(file)) {
        if (std::optional<T> v = parse(*text, file.string(), error)) return *v;
    } else {
        error = file.string() + ": cannot be read";
    }
    rt.log().error(error + "; " + std::string(fallback));
    return T{};
}

}  // namespace rr::game

#include "game/content/data_file.h"

#include <fstream>
#include <sstream>

#include <fmt/format.h>

namespace rr::game {

std::optional<std::string> readDataFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::optional<nlohmann::json> parseJsonText(std::string_view text, JsonSyntaxError& error) {
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        // The parser counts the byte it stopped at from 1.
        size_t at = e.byte > 0 ? e.byte - 1 : 0;
        size_t line = 1, col = 1;
        for (size_t i = 0; i < at && i < text.size(); ++i) {
            if (text[i] == '\n') {
                ++line;
                col = 1;
            } else {
                ++col;
            }
        }
        error = {fmt::format("{}:{}", line, col), e.what()};
        return std::nullopt;
    }
}

std::optional<nlohmann::json> parseJsonObject(std::string_view text, const std::string& file, std::string_view what,
                                              std::string& error) {
    JsonSyntaxError syntax;
    auto j = parseJsonText(text, syntax);
    if (!j) {
        error = fmt::format("{}:{}: not valid JSON ({})", file, syntax.where, syntax.what);
        return std::nullopt;
    }
    if (!j->is_object()) {
        error = fmt::format("{}: /: expected an object of {}", file, what);
        return std::nullopt;
    }
    return j;
}

}  // namespace rr::game

/*
 * Reads a data file whole and turns its text into JSON, handing faults back as text beside an
 * empty optional. parseJsonObject builds on parseJsonText, which catches the parser's exceptions
 * and has lineColumn turn a byte position into a place a person can find. briefJson stands apart
 * and renders a value for a message. No state is kept between calls.
 */
#include "game/content/data_file.h"

#include <fstream>
#include <sstream>

#include <fmt/format.h>

namespace rr::game {

std::optional<std::string> readDataFile(const std::filesystem::path& file, std::string* why,
                                        uintmax_t maxBytes) {
    auto refuse = [&](std::string reason) -> std::optional<std::string> {
        if (why) *why = std::move(reason);
        return std::nullopt;
    };
    // The error_code overloads do not throw. A missing file passes both checks below and is
    // refused when the open fails.
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        return refuse("is not a regular file");
    // A file of exactly maxBytes is accepted. The shift turns bytes into whole MB, so the default
    // limit reads as 16.
    if (const uintmax_t size = std::filesystem::file_size(file, ec); !ec && size > maxBytes)
        return refuse(fmt::format("is larger than {} MB", maxBytes >> 20));
    std::ifstream in(file, std::ios::binary);
    if (!in) return refuse("cannot be read");
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

namespace {

// "line:column" of the byte the parser stopped at, which it counts from 1.
std::string lineColumn(std::string_view text, size_t byte) {
    // The faulty byte itself is not stepped over: in "{\n x", byte 4 gives at = 3 and so "2:2",
    // the x. Byte 0 gives "1:1". Columns count bytes, not characters.
    size_t at = byte > 0 ? byte - 1 : 0;
    size_t line = 1, col = 1;
    for (size_t i = 0; i < at && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return fmt::format("{}:{}", line, col);
}

// Accepts every value and keeps where the parser gave up: a number too large for a double
// ("1e400") is refused with an error that carries no place of its own.
struct FaultFinder : nlohmann::json::json_sax_t {
    size_t byte = 0;
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::json::exception&) override {
        byte = position;
        return false;
    }
};

// Each level writes its bracket before it recurses and checks the length before each element, so
// the output limit bounds the depth too. A scalar is written whole, and briefJson cuts it.
void briefInto(const nlohmann::json& j, std::string& out) {
    constexpr size_t kEnough = 41;
    if (j.is_array()) {
        out += '[';
        for (size_t i = 0; i < j.size() && out.size() < kEnough; ++i) {
            if (i) out += ',';
            briefInto(j[i], out);
        }
        out += ']';
    } else if (j.is_object()) {
        out += '{';
        bool first = true;
        for (auto it = j.begin(); it != j.end() && out.size() < kEnough; ++it) {
            if (!first) out += ',';
            first = false;
            out += nlohmann::json(it.key()).dump() + ':';
            briefInto(it.value(), out);
        }
        out += '}';
    } else {
        out += j.dump();
    }
}

}  // namespace

std::string briefJson(const nlohmann::json& j) {
    std::string s;
    briefInto(j, s);
    // 37 characters and three dots make 40. A list that stopped early holds at least 41, so it
    // always gets the dots.
    if (s.size() > 40) s = s.substr(0, 37) + "...";
    return s;
}

std::optional<nlohmann::json> parseJsonText(std::string_view text, JsonSyntaxError& error,
                                            const nlohmann::json::parser_callback_t& keep) {
    try {
        return nlohmann::json::parse(text, keep);
    } catch (const nlohmann::json::parse_error& e) {
        // This handler must come first, since parse_error derives from the exception type caught
        // below it.
        error = {lineColumn(text, e.byte), e.what()};
    } catch (const nlohmann::json::exception& e) {
        // Only this path parses the text again, to get the position that the exception lacks.
        FaultFinder finder;
        nlohmann::json::sax_parse(text, &finder);
        error = {lineColumn(text, finder.byte), e.what()};
    }
    return std::nullopt;
}

std::optional<nlohmann::json> parseJsonObject(std::string_view text, const std::string& file, std::string_view what,
                                              std::string& error) {
    JsonSyntaxError syntax;
    auto j = parseJsonText(text, syntax);
    if (!j) {
        error = fmt::format("{}:{}: not valid JSON ({})", file, syntax.where, syntax.what);
        return std::nullopt;
    }
    // A list or a bare number is valid JSON too, so the root is checked before callers look up
    // keys.
    if (!j->is_object()) {
        error = fmt::format("{}: /: expected an object of {}", file, what);
        return std::nullopt;
    }
    return j;
}

}  // namespace rr::game

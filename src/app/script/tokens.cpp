/*
 * Cuts one script line into tokens and turns token text into numbers. Splitting finds the `$NAME`
 * references but keeps only their names, so the values can be looked up later, when the line runs.
 * A token is a run of literal and variable pieces, and joining them in order gives its text.
 * Syntax faults found while splitting are thrown as LineError with a column counted from 1, while
 * text that is no number gives an empty optional.
 */
#include "app/script/tokens.h"

#include <cctype>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

namespace rr::app::script {

namespace {

bool isNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

void appendText(Token& t, char c) {
    // Text after a variable needs a piece of its own, or it would be added to the variable's name:
    // `$a-b` gives the variable `a`, then the text `-b`.
    if (t.pieces.empty() || t.pieces.back().variable) t.pieces.push_back({});
    t.pieces.back().text.push_back(c);
}

/// Reads `$NAME` at `line[i]` (the `$`); returns the index after the name.
size_t readVariable(std::string_view line, size_t i, Token& t) {
    size_t j = i + 1;
    while (j < line.size() && isNameChar(line[j])) ++j;
    if (j == i + 1) throw LineError(fmt::format("'$' at column {} is not followed by a name", i + 1));
    t.pieces.push_back({std::string(line.substr(i + 1, j - i - 1)), true});
    return j;
}

}  // namespace

bool Token::hasVariables() const {
    for (auto& p : pieces)
        if (p.variable) return true;
    return false;
}

std::string Token::raw() const {
    std::string s;
    for (auto& p : pieces) s += p.variable ? "$" + p.text : p.text;
    return s;
}

std::string Token::resolve(const Variables& vars) const {
    std::string s;
    for (auto& p : pieces) {
        if (!p.variable) {
            s += p.text;
            continue;
        }
        auto it = vars.find(p.text);
        if (it == vars.end()) throw LineError(fmt::format("no value named ${} (store one with let)", p.text));
        // The stored value is added as it is and not searched again, so a `$` inside it stays
        // plain text.
        s += it->second;
    }
    return s;
}

std::vector<Token> tokenize(std::string_view line) {
    std::vector<Token> out;
    size_t i = 0;
    while (i < line.size()) {
        if (isSpace(line[i])) {
            ++i;
            continue;
        }
        if (line[i] == '#') break;
        Token t;
        if (line[i] == '"') {
            t.quoted = true;
            // With this piece in place from the start, `""` still gives a token, whose text is
            // empty.
            t.pieces.push_back({});
            size_t start = i++;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i];
                if (c == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                if (c == '$') {
                    i = readVariable(line, i, t);
                    continue;
                }
                if (c == '\\') {
                    // A backslash that ends the line leaves the quote open, so the check after the
                    // loop reports it.
                    if (i + 1 >= line.size()) break;
                    char e = line[i + 1];
                    if (e == 'n') appendText(t, '\n');
                    else if (e == '"' || e == '\\' || e == '$') appendText(t, e);
                    else throw LineError(fmt::format("unknown escape '\\{}' at column {}", e, i + 1));
                    i += 2;
                    continue;
                }
                appendText(t, c);
                ++i;
            }
            if (!closed) throw LineError(fmt::format("the quote opened at column {} is not closed", start + 1));
            if (i < line.size() && !isSpace(line[i]) && line[i] != '#')
                throw LineError(fmt::format("text right after the closing quote at column {}", i));
        } else {
            while (i < line.size() && !isSpace(line[i]) && line[i] != '#') {
                if (line[i] == '"')
                    throw LineError(fmt::format("a quote inside a word at column {}", i + 1));
                if (line[i] == '$') {
                    i = readVariable(line, i, t);
                    continue;
                }
                appendText(t, line[i]);
                ++i;
            }
        }
        out.push_back(std::move(t));
    }
    return out;
}

std::optional<double> parseNumber(std::string_view text) {
    if (text.empty()) return std::nullopt;
    // `std::from_chars` does not accept a leading plus, so it is taken off first.
    if (text.front() == '+') text.remove_prefix(1);
    double d = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
    // `from_chars` stops quietly at the first character it cannot use, so `12px` is caught by
    // `end`; it also reads `inf` and `nan`, which the last test turns away.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(d)) return std::nullopt;
    return d;
}

std::optional<long long> parseInteger(std::string_view text) {
    if (text.empty()) return std::nullopt;
    if (text.front() == '+') text.remove_prefix(1);
    long long v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // A fraction is refused, not cut short: `3.0` stops at the point, before the end of the text.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

}  // namespace rr::app::script

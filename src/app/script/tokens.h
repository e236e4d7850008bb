#pragma once
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace rr::app::script {

/// A line that cannot run: unknown command, bad value, missing object. The script stops with exit 2.
class LineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A path that names no loaded object. `until` waits through it; everything else stops on it.
class MissingObject : public LineError {
public:
    using LineError::LineError;
};

using Variables = std::map<std::string, std::string, std::less<>>;

/// One token of a line. Its text is kept in pieces so that `$NAME` references are filled in when the
/// line runs, with the values the script has stored by then.
struct Token {
    struct Piece {
        std::string text;
        bool variable = false;  // `text` is the variable's name
    };
    std::vector<Piece> pieces;
    bool quoted = false;

    bool hasVariables() const;
    /// The token as written, with `$NAME` references left in (for checks before the run).
    std::string raw() const;
    /// The token's text with every `$NAME` replaced; a name never stored is a LineError.
    std::string resolve(const Variables& vars) const;
};

/// Splits a line on white space. "Double quotes" hold text with spaces (\n, \", \\ and \$ inside);
/// `#` outside quotes starts a comment. Throws LineError for an unterminated quote or a bad escape.
std::vector<Token> tokenize(std::string_view line);

/// A whole-token number: no trailing text, no inf or nan.
std::optional<double> parseNumber(std::string_view text);
std::optional<long long> parseInteger(std::string_view text);

}  // namespace rr::app::script

#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/value.h"

namespace rr::app::script {

/// What an expectation found: whether it held, and the two sides as the failure report shows them.
struct Outcome {
    bool holds = false;
    std::string expected;
    std::string actual;
};

enum class CompareOp { Eq, Ne, Lt, Le, Gt, Ge };

std::optional<CompareOp> parseCompareOp(std::string_view text);
const char* compareOpText(CompareOp op);

/// Two numbers are equal within 1e-5, or when the expected number rounds to the actual 32-bit float,
/// so a float field holding 0.7 equals 0.7 and a large float still equals the number it was set to.
bool numbersEqual(double actual, double expected, bool actualIsFloat);

/// Compares a value read from the game with the text the script expects. Numbers compare as numbers,
/// booleans with true and false, objects by name (or "null"), everything else as text. A comparison
/// that has no meaning (a boolean ordered, a number against a word) is a LineError.
Outcome compareValue(const Value& actual, CompareOp op, const std::string& expected);

}  // namespace rr::app::script

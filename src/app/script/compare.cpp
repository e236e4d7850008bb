/*
 * Compares a value read from the game with the text a script expects and returns an Outcome with
 * both sides ready for a failure report. compareValue picks the rule from the kind of the actual
 * value, trying numbers first, then booleans, strings and the rest. Each rule is reduced to two
 * facts, equal and less, from which `ordered` answers the operator. Comparisons without meaning
 * throw a LineError instead of returning an outcome that does not hold.
 */
#include "app/script/compare.h"

#include <cmath>

#include <fmt/format.h>

#include "app/script/tokens.h"

namespace rr::app::script {

std::optional<CompareOp> parseCompareOp(std::string_view t) {
    if (t == "==") return CompareOp::Eq;
    if (t == "!=") return CompareOp::Ne;
    if (t == "<") return CompareOp::Lt;
    if (t == "<=") return CompareOp::Le;
    if (t == ">") return CompareOp::Gt;
    if (t == ">=") return CompareOp::Ge;
    return std::nullopt;
}

const char* compareOpText(CompareOp op) {
    switch (op) {
        case CompareOp::Eq: return "==";
        case CompareOp::Ne: return "!=";
        case CompareOp::Lt: return "<";
        case CompareOp::Le: return "<=";
        case CompareOp::Gt: return ">";
        case CompareOp::Ge: return ">=";
    }
    return "?";
}

// The second test serves large floats: 16777217 rounds to the float 16777216, so the two are equal
// although they differ by 1. Ints skip it and stay distinct.
bool numbersEqual(double actual, double expected, bool actualIsFloat) {
    if (std::fabs(actual - expected) <= 1e-5) return true;
    return actualIsFloat && float(expected) == float(actual);
}

namespace {

// Equality outranks order, because numbers within the tolerance can be both. 1.000001 against
// 1.000002 counts as equal, so `<` fails and `<=` holds.
bool ordered(CompareOp op, bool equal, bool less) {
    switch (op) {
        case CompareOp::Eq: return equal;
        case CompareOp::Ne: return !equal;
        case CompareOp::Lt: return less && !equal;
        case CompareOp::Le: return less || equal;
        case CompareOp::Gt: return !less && !equal;
        case CompareOp::Ge: return !less || equal;
    }
    return false;
}

bool isEquality(CompareOp op) { return op == CompareOp::Eq || op == CompareOp::Ne; }

}  // namespace

Outcome compareValue(const Value& actual, CompareOp op, const std::string& expected) {
    Outcome o;
    o.expected = fmt::format("{} {}", compareOpText(op), expected);
    o.actual = toString(actual);

    std::optional<double> number;
    bool isFloat = false;
    if (auto* i = std::get_if<int>(&actual)) number = *i;
    if (auto* f = std::get_if<float>(&actual)) number = *f, isFloat = true;
    // A string counts as a number only if both sides parse as one: "10" is then above "9", which
    // text order would deny. Otherwise it goes on to the string rule below.
    if (auto* s = std::get_if<std::string>(&actual)) {
        auto want = parseNumber(expected);
        auto have = parseNumber(*s);
        if (want && have) number = *have;
    }

    if (number) {
        auto want = parseNumber(expected);
        if (!want) throw LineError(fmt::format("'{}' is not a number, and the value is {}", expected, o.actual));
        o.holds = ordered(op, numbersEqual(*number, *want, isFloat), *number < *want);
        return o;
    }
    if (auto* b = std::get_if<bool>(&actual)) {
        if (expected != "true" && expected != "false")
            throw LineError(fmt::format("'{}' is not true or false, and the value is {}", expected, o.actual));
        if (!isEquality(op)) throw LineError(fmt::format("a boolean has no order: use == or !="));
        // Order was refused above, so the false given for `less` is never used.
        o.holds = ordered(op, *b == (expected == "true"), false);
        return o;
    }
    if (std::holds_alternative<std::string>(actual)) {
        const std::string& s = std::get<std::string>(actual);
        o.holds = ordered(op, s == expected, s < expected);
        return o;
    }
    // Vectors, objects and empty values compare by their text.
    if (!isEquality(op)) throw LineError(fmt::format("{} cannot be ordered: use == or !=", o.actual));
    o.holds = ordered(op, o.actual == expected, false);
    return o;
}

}  // namespace rr::app::script

/*
 * Checks the script language's two building blocks without a game session: splitting a line into
 * tokens and comparing a value with a token's text. Tokens keep their variables unresolved until
 * resolve is given the values, so a line can be split before those are known. Text that has no
 * meaning throws LineError, whereas a comparison that is merely untrue returns an Outcome that
 * does not hold.
 */
#include <gtest/gtest.h>

#include "app/script/compare.h"
#include "app/script/tokens.h"

namespace rr::app::script {
namespace {

std::vector<std::string> texts(std::string_view line) {
    std::vector<std::string> out;
    for (auto& t : tokenize(line)) out.push_back(t.resolve({{"coins", "400"}, {"name", "Ann Lee"}}));
    return out;
}

TEST(ScriptTokens, SplitsQuotesEscapesCommentsAndValues) {
    struct Case {
        const char* line;
        std::vector<std::string> tokens;
    };
    // A variable's value is put in after splitting, so the space in "Ann Lee" does not make a
    // second token. Quotes also keep an empty token, and keep # from starting a comment.
    const Case cases[] = {
        {"  frames   10  ", {"frames", "10"}},
        {"expect text Canvas/Title == \"Level Clear!\"", {"expect", "text", "Canvas/Title", "==", "Level Clear!"}},
        {"prefs set Name string \"say \\\"hi\\\"\\nbye\"", {"prefs", "set", "Name", "string", "say \"hi\"\nbye"}},
        {"frames 3 # the rest is a comment", {"frames", "3"}},
        {"# only a comment", {}},
        {"expect text T == \"#1 in the \\$ race\"", {"expect", "text", "T", "==", "#1 in the $ race"}},
        {"expect prefs Coins == $coins", {"expect", "prefs", "Coins", "==", "400"}},
        {"call P SetLabel \"hi $name!\"", {"call", "P", "SetLabel", "hi Ann Lee!"}},
        {"x \"\"", {"x", ""}},
    };
    for (auto& c : cases) EXPECT_EQ(texts(c.line), c.tokens) << c.line;
}

TEST(ScriptTokens, RejectsMalformedText) {
    for (const char* line : {"say \"open", "say \"bad \\q escape\"", "say a\"b\"", "say \"ab\"cd", "cost $", "a \"x\\"})
        EXPECT_THROW(tokenize(line), LineError) << line;
    // An unknown variable is no fault of the text: tokenize accepts it, and only resolve, which
    // has the values, throws.
    auto t = tokenize("expect prefs Coins == $missing");
    EXPECT_THROW(t.back().resolve({}), LineError);
    EXPECT_TRUE(t.back().hasVariables());
    EXPECT_EQ(t.back().raw(), "$missing");
}

TEST(ScriptCompare, NumbersBooleansAndText) {
    struct Case {
        Value actual;
        const char* op;
        const char* expected;
        bool holds;
    };
    // Equality has a tolerance, and <= and >= share it: 3 >= 3.000001 holds, but 0.70002 is not
    // 0.7. The tolerance must allow for float precision too, since 123456.7f is really
    // 123456.703125, about 0.003 off.
    const Case cases[] = {
        {Value(0.7f), "==", "0.7", true},           // a 32-bit float equals its decimal
        {Value(123456.7f), "==", "123456.7", true},  // even where the float is coarser than 1e-5
        {Value(0.70002f), "==", "0.7", false},
        {Value(3), "==", "3.000001", true},
        {Value(3), "!=", "3", false},
        {Value(3), "<", "3", false},
        {Value(3), "<=", "3.000001", true},
        {Value(3), ">=", "3.000001", true},
        {Value(4), ">", "3", true},
        {Value(-1), "<", "0", true},
        {Value(true), "==", "true", true},
        {Value(false), "!=", "true", true},
        {Value(std::string("400")), "==", "400.0", true},  // numeric text compares as a number
        {Value(std::string("Paused")), "==", "Paused", true},
        {Value(std::string("abc")), "<", "abd", true},
        {Value(Ref<GameObject>()), "==", "null", true},
    };
    for (auto& c : cases) {
        Outcome o = compareValue(c.actual, *parseCompareOp(c.op), c.expected);
        EXPECT_EQ(o.holds, c.holds) << toString(c.actual) << " " << c.op << " " << c.expected;
    }
}

TEST(ScriptCompare, MeaninglessComparisonsAreBadLines) {
    // These throw instead of returning false; otherwise a negated expectation on a mistyped value
    // would pass unnoticed.
    EXPECT_THROW(compareValue(Value(3), CompareOp::Eq, "three"), LineError);
    EXPECT_THROW(compareValue(Value(true), CompareOp::Eq, "yes"), LineError);
    EXPECT_THROW(compareValue(Value(true), CompareOp::Lt, "false"), LineError);
    EXPECT_THROW(compareValue(Value(Vec3{1, 2, 3}), CompareOp::Gt, "0"), LineError);
    EXPECT_FALSE(parseCompareOp("=").has_value());
}

}  // namespace
}  // namespace rr::app::script

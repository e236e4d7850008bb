/*
 * Checks how bike tuning is read from JSON: the shipped file must parse, damaged variants must be
 * refused with a message naming the place and reason, and a missing file must fall back to
 * built-in values. The damaged variants are mostly made by changing one key of the shipped file,
 * so they rely on the rest of it being valid.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/runtime.h"
#include "game/riding/bike_tuning.h"

namespace rr::game::test {
namespace {

TEST(BikeTuningFile, TheShippedFileLoadsWithoutErrors) {
    std::string error;
    std::ifstream in(bikeTuningFile());
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto t = parseBikeTuning(text, "bike.json", error);
    ASSERT_TRUE(t) << error;
    EXPECT_GT(t->maxSpeed, 0);
    EXPECT_GT(t->suspensionSpring, 0);
}

// A complete file with one key replaced (or removed when `value` is empty).
std::string withKey(const std::string& key, const std::string& value) {
    std::ifstream in(bikeTuningFile());
    nlohmann::json j = nlohmann::json::parse(in);
    // The value is itself JSON text: "20" becomes a number, while a string needs its own quotes
    // inside, as in "\"fast\"".
    if (value.empty()) j.erase(key);
    else j[key] = nlohmann::json::parse(value);
    return j.dump(2);
}

TEST(BikeTuningFile, BadContentIsRefusedWithThePlaceAndTheReason) {
    // The misspelt key is added beside the intact maxSpeed, so the unknown name is the only fault
    // in that text.
    const struct {
        const char* name;
        std::string text;
        const char* expected;  // the start of the error
    } cases[] = {
        {"broken JSON", "{\n  \"maxSpeed\": 20,\n  oops\n}", "t.json:3:3: not valid JSON"},
        {"not an object", "[1, 2]", "t.json: /: expected an object"},
        {"unknown key", withKey("maxSped", "20"), "t.json: /maxSped: not a bike tuning value"},
        {"missing key", withKey("gravity", ""), "t.json: /gravity: missing"},
        {"text for a number", withKey("speed", "\"fast\""), "t.json: /speed: expected a number, 0 or more"},
        {"zero mass", withKey("mainMass", "0"), "t.json: /mainMass: expected a number above 0"},
        {"short vector", withKey("JumpOffSet", "[0, 1]"), "t.json: /JumpOffSet: expected three numbers"},
        {"number for a switch", withKey("useHip", "1"), "t.json: /useHip: expected true or false"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(parseBikeTuning(c.text, "t.json", error));
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test and the message may go on after the expected part.
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << error;
    }
}

TEST(BikeTuningFile, AMissingFileGivesTheBuiltInTuningAndOneError) {
    Runtime rt;
    BikeTuning t = loadBikeTuning(rt, "/nonexistent/bike.json");
    EXPECT_EQ(t.maxSpeed, BikeTuning{}.maxSpeed);
    // The fallback must not be silent, nor report the same failure twice.
    EXPECT_EQ(rt.log().errors().size(), 1u);
}

}  // namespace
}  // namespace rr::game::test

/*
 * Feeds small JSON texts to the wheel and daily reward parsers. Refused texts must give an error
 * with the place and the reason, and one accepted wheel text shows which values are read and which
 * are filled in.
 */
#include <gtest/gtest.h>

#include "game/menus/reward_values.h"

namespace rr::game {
namespace {

TEST(RewardValues, RefusedFilesNameTheFileThePlaceAndTheReason) {
    struct Case {
        // Chooses the parser: true for the wheel, false for the daily rewards.
        bool wheel;
        std::string text;
        const char* place;
        const char* reason;
    } cases[] = {
        {true, "{\n \"Sectors\": [\n}", "wheel.json:3:1", "not valid JSON"},
        {true, R"({"FreeTurn": {"hours": 1}})", "wheel.json: /Sectors:", "missing"},
        {true, R"({"Sectors": []})", "wheel.json: /Sectors:", "1 to 36 entries"},
        {true, R"({"Sectors": [{"coins": -1}]})", "/Sectors/0/coins:", "0 to 1000000"},
        {true, R"({"Sectors": [{"coins": 5, "colour": 1}]})", "/Sectors/0/colour:", "not a value of a wheel sector"},
        {true, R"({"Sectors": [{}], "FreeTurn": {"hours": 24, "minutes": 1}})", "/FreeTurn:", "at most 24 hours"},
        {true, R"({"Sectors": [{}], "Spins": 3})", "wheel.json: /Spins:", "not a wheel value"},
        {false, R"({"Days": [{"amount": 2.5}]})", "/Days/0/amount:", "whole number"},
        {false, R"({"Days": [{"unit": ""}]})", "/Days/0/unit:", "1 to 40 characters"},
        {false, R"([1, 2])", "daily.json: /:", "expected an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        // The two parsers are separate functions with results of their own, so both are turned
        // into bool to give the conditional one type.
        bool parsed = c.wheel ? bool(parseWheelValues(c.text, "wheel.json", error))
                              : bool(parseDailyRewardValues(c.text, "daily.json", error));
        EXPECT_FALSE(parsed);
        EXPECT_NE(error.find(c.place), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    std::string error;
    // A weight of 0 is allowed, and the empty second sector falls back to 100 coins. An empty
    // sector being valid also means that the 24 hours and 1 minute case above is refused for its
    // time alone.
    auto wheel = parseWheelValues(R"({"Sectors": [{"coins": 7, "weight": 0}, {}], "FreeTurn": {"hours": 2, "minutes": 30}})",
                                  "wheel.json", error);
    ASSERT_TRUE(wheel) << error;
    EXPECT_EQ(wheel->sectors.size(), 2u);
    EXPECT_EQ(wheel->sectors[0].coins, 7);
    EXPECT_EQ(wheel->sectors[0].weight, 0);
    EXPECT_EQ(wheel->sectors[1].coins, 100);
    EXPECT_EQ(wheel->hours, 2);
    EXPECT_EQ(wheel->minutes, 30);
}

}  // namespace
}  // namespace rr::game

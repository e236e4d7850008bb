#pragma once
// The reward screens' content from data/menu: the fortune wheel's sectors and free-turn period
// (wheel.json) and the daily calendar's days (daily_rewards.json). A file that does not parse, or
// holds a value of the wrong kind, is refused whole with the file, the place in it and the reason; the
// screen then runs on its built-in values.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rr {
class Runtime;
}

namespace rr::game {

struct WheelSectorValue {
    int coins = 100;
    int weight = 100;
};

struct WheelValues {
    static constexpr size_t kMaxSectors = 36;
    std::vector<WheelSectorValue> sectors;
    int hours = 24, minutes = 0, seconds = 0;  // the free-turn period
    WheelValues();
};

struct DailyRewardValue {
    std::string unit = "Coins";
    int amount = 100;
    std::string sprite = "coin";
};

struct DailyRewardValues {
    static constexpr size_t kMaxDays = 60;
    std::vector<DailyRewardValue> days;
    DailyRewardValues();
};

std::filesystem::path wheelValuesFile();
std::filesystem::path dailyRewardValuesFile();

/// Parse the text of `file`; nullopt with `error` set to "file:line:column: reason" or
/// "file: /path: reason" when the text is refused.
std::optional<WheelValues> parseWheelValues(std::string_view text, const std::string& file, std::string& error);
std::optional<DailyRewardValues> parseDailyRewardValues(std::string_view text, const std::string& file,
                                                        std::string& error);

WheelValues loadWheelValues(Runtime& rt, const std::filesystem::path& file = wheelValuesFile());
DailyRewardValues loadDailyRewardValues(Runtime& rt, const std::filesystem::path& file = dailyRewardValuesFile());

}  // namespace rr::game

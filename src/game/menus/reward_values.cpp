/*
 * Supplies the wheel's sectors and free-turn period and the calendar's daily rewards, from JSON
 * text or from built-in lists. A parser starts from a default-constructed value, refuses unknown
 * top-level keys, then reads its list entry by entry through the shared helpers. The first refusal
 * ends the parse with an `error` naming the file and the place, and the half-filled value is
 * dropped, so a caller gets a whole result or none. The load functions hand a parser to the common
 * data-file loader along with the message for the fallback.
 */
#include "game/menus/reward_values.h"

#include <cstdint>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/runtime.h"
#include "game/content/data_file.h"

namespace rr::game {

// A default-constructed value already holds a complete wheel of eight sectors. The parser builds
// on such a value too, but readList clears these sectors before it adds the file's own.
WheelValues::WheelValues() {
    for (int coins : {100, 250, 50, 500, 150, 1000, 75, 300}) sectors.push_back({coins, 100});
}

// The built-in days differ in amount alone, rising from 100 on the first to 2000 on the seventh;
// unit and sprite are the same for all.
DailyRewardValues::DailyRewardValues() {
    for (int amount : {100, 200, 300, 500, 750, 1000, 2000}) days.push_back({"Coins", amount, "coin"});
}

std::filesystem::path wheelValuesFile() {
    return std::filesystem::path(RAMPRIDER_DATA_DIR_DEFAULT) / "menu" / "wheel.json";
}
std::filesystem::path dailyRewardValuesFile() {
    return std::filesystem::path(RAMPRIDER_DATA_DIR_DEFAULT) / "menu" / "daily_rewards.json";
}

namespace {

/// A whole number from `lo` to `hi`; false with `error` naming the place.
bool wholeNumber(const nlohmann::json& v, const std::string& place, int64_t lo, int64_t hi, int& out,
                 std::string& error) {
    // The type test comes first because get would convert a fraction such as 2.5 instead of
    // refusing it. The unsigned test covers values too big for int64_t, which turn negative when
    // converted: 2^64 - 1 reads as -1 and would pass a range that includes -1.
    if (!v.is_number_integer() || v.get<int64_t>() < lo || v.get<int64_t>() > hi ||
        (v.is_number_unsigned() && v.get<uint64_t>() > uint64_t(hi))) {
        error = fmt::format("{}: expected a whole number from {} to {}, not {}", place, lo, hi, briefJson(v));
        return false;
    }
    // Narrowing to int loses nothing as long as `hi` fits an int; the largest bound passed in this
    // code is 1,000,000.
    out = v.get<int>();
    return true;
}

/// Reads the object at `place` key by key through `read(key, value, place)`, which answers false
/// (with `error` set) for a refused value and nullopt for a key it does not know.
template <class Read>
bool readObject(const nlohmann::json& j, const std::string& place, std::string_view what, std::string& error,
                Read read) {
    if (!j.is_object()) {
        error = fmt::format("{}: expected an object describing {}", place, what);
        return false;
    }
    for (auto& [key, v] : j.items()) {
        // The place grows with each level, so a bad coin count in the third sector is reported
        // under /Sectors/2/coins.
        std::string at = place + "/" + key;
        std::optional<bool> ok = read(key, v, at);
        if (!ok) {
            error = fmt::format("{}: not a value of {}", at, what);
            return false;
        }
        // `read` has already written the reason for this refusal, so the message is passed on
        // untouched. A key that is absent from the object is not reported at all; its field keeps
        // the value it had.
        if (!*ok) return false;
    }
    return true;
}

/// The one list a file holds under `key`, each entry read by `readEntry`.
template <class T, class ReadEntry>
bool readList(const nlohmann::json& j, const std::string& file, std::string_view key, size_t maxEntries,
              std::vector<T>& out, std::string& error, ReadEntry readEntry) {
    auto it = j.find(std::string(key));
    if (it == j.end()) {
        error = fmt::format("{}: /{}: missing", file, key);
        return false;
    }
    if (!it->is_array() || it->empty() || it->size() > maxEntries) {
        error = fmt::format("{}: /{}: expected a list of 1 to {} entries", file, key, maxEntries);
        return false;
    }
    // Drops the defaults that came with the value; without this the file's entries would be added
    // after the built-in ones.
    out.clear();
    for (size_t i = 0; i < it->size(); ++i) {
        T entry;
        // Entries read before a refused one stay in `out`, so a caller must discard the list when
        // this returns false.
        if (!readEntry((*it)[i], fmt::format("{}: /{}/{}", file, key, i), entry)) return false;
        out.push_back(entry);
    }
    return true;
}

// Catches misspelt top-level keys, which would otherwise be ignored silently. It does not ask for
// the known keys to be present: readList refuses a missing list, and FreeTurn may be left out.
bool onlyKeys(const nlohmann::json& j, const std::string& file, std::initializer_list<std::string_view> known,
              std::string_view what, std::string& error) {
    for (auto& [key, v] : j.items()) {
        bool ok = false;
        for (std::string_view k : known) ok = ok || key == k;
        if (!ok) {
            error = fmt::format("{}: /{}: not {}", file, key, what);
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<WheelValues> parseWheelValues(std::string_view text, const std::string& file, std::string& error) {
    auto parsed = parseJsonObject(text, file, "wheel values", error);
    // The order matters: `parsed` is dereferenced only once it is known to hold an object.
    if (!parsed || !onlyKeys(*parsed, file, {"Sectors", "FreeTurn"}, "a wheel value", error)) return std::nullopt;
    WheelValues values;
    auto sector = [&](const nlohmann::json& j, const std::string& at, WheelSectorValue& s) {
        return readObject(j, at, "a wheel sector", error, [&](const std::string& key, const nlohmann::json& v,
                                                              const std::string& place) -> std::optional<bool> {
            if (key == "coins") return wholeNumber(v, place, 0, 1'000'000, s.coins, error);
            if (key == "weight") return wholeNumber(v, place, 0, 1'000'000, s.weight, error);
            return std::nullopt;
        });
    };
    if (!readList(*parsed, file, "Sectors", WheelValues::kMaxSectors, values.sectors, error, sector))
        return std::nullopt;
    // The period is optional, and so is each of its parts: whatever the file leaves out keeps the
    // default from WheelValues.
    if (auto it = parsed->find("FreeTurn"); it != parsed->end()) {
        bool ok = readObject(*it, file + ": /FreeTurn", "the free-turn period", error,
                             [&](const std::string& key, const nlohmann::json& v,
                                 const std::string& place) -> std::optional<bool> {
                                 if (key == "hours") return wholeNumber(v, place, 0, 24, values.hours, error);
                                 if (key == "minutes") return wholeNumber(v, place, 0, 59, values.minutes, error);
                                 if (key == "seconds") return wholeNumber(v, place, 0, 59, values.seconds, error);
                                 return std::nullopt;
                             });
        if (!ok) return std::nullopt;
        // The timer shows hours, minutes and seconds, no days.
        if (values.hours * 3600 + values.minutes * 60 + values.seconds > 24 * 3600) {
            error = fmt::format("{}: /FreeTurn: a period of at most 24 hours", file);
            return std::nullopt;
        }
    }
    return values;
}

std::optional<DailyRewardValues> parseDailyRewardValues(std::string_view text, const std::string& file,
                                                        std::string& error) {
    auto parsed = parseJsonObject(text, file, "daily rewards", error);
    if (!parsed || !onlyKeys(*parsed, file, {"Days"}, "a daily-rewards value", error)) return std::nullopt;
    DailyRewardValues values;
    auto day = [&](const nlohmann::json& j, const std::string& at, DailyRewardValue& d) {
        return readObject(j, at, "a day's reward", error, [&](const std::string& key, const nlohmann::json& v,
                                                              const std::string& place) -> std::optional<bool> {
            if (key == "amount") return wholeNumber(v, place, 0, 1'000'000, d.amount, error);
            // Unknown keys leave before the text check, so readObject reports them as unknown
            // rather than as bad text. Past this line the key is either unit or sprite, which
            // share one check and differ only in the field they fill.
            if (key != "unit" && key != "sprite") return std::nullopt;
            if (!v.is_string() || v.get<std::string>().empty() || v.get<std::string>().size() > 40) {
                error = fmt::format("{}: expected a text of 1 to 40 characters, not {}", place, briefJson(v));
                return false;
            }
            (key == "unit" ? d.unit : d.sprite) = v.get<std::string>();
            return true;
        });
    };
    // The list must hold 1 to kMaxDays entries, and its order in the file becomes the order of the
    // days.
    if (!readList(*parsed, file, "Days", DailyRewardValues::kMaxDays, values.days, error, day)) return std::nullopt;
    return values;
}

WheelValues loadWheelValues(Runtime& rt, const std::filesystem::path& file) {
    return loadDataFileOr<WheelValues>(rt, file, parseWheelValues, "the wheel uses its built-in sectors");
}

DailyRewardValues loadDailyRewardValues(Runtime& rt, const std::filesystem::path& file) {
    return loadDataFileOr<DailyRewardValues>(rt, file, parseDailyRewardValues,
                                             "the calendar uses its built-in days");
}

}  // namespace rr::game

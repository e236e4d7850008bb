/*
 * Supplies the six bikes the garage sells, either from a JSON file or from a built-in table.
 * loadGarageValues passes parseGarageValues to the shared file loader; the parser checks the top
 * level and hands each list entry to readBike. Errors are returned through one string that the
 * first failure fills, and a failure anywhere yields nullopt, so a half-read list never reaches
 * the caller.
 */
#include "game/menus/garage_values.h"

#include <cstdint>

#include <fmt/format.h>

#include "game/content/data_file.h"
#include <nlohmann/json.hpp>

#include "engine/core/runtime.h"
#include "engine/ui/graphic.h"

namespace rr::game {

// Fills in only names and prices; colour and the three ratings keep the GarageBike defaults, white
// and 5. Both arrays follow bike order, so an entry moved in one must move in the other.
GarageValues::GarageValues() {
    const char* names[kBikes] = {"ROOKIE", "SCRAMBLER", "TRAIL HAWK", "RAMP KING", "NITRO X", "PHANTOM"};
    const int prices[kBikes] = {0, 2500, 5000, 8000, 12000, 20000};
    for (size_t i = 0; i < kBikes; ++i) {
        bikes[i].name = names[i];
        bikes[i].price = prices[i];
    }
}

std::filesystem::path garageValuesFile() {
    return std::filesystem::path(RAMPRIDER_DATA_DIR_DEFAULT) / "menu" / "garage.json";
}

namespace {

/// Reads one bike; false with `error` naming the place and the reason.
bool readBike(const nlohmann::json& j, const std::string& at, GarageBike& bike, std::string& error) {
    if (!j.is_object()) {
        error = fmt::format("{}: expected an object describing a bike", at);
        return false;
    }
    bool named = false, priced = false;
    for (auto& [key, v] : j.items()) {
        // Builds the path shown in errors: the price of the third bike ends in "/Bikes/2/price",
        // since the list index counts from 0.
        std::string place = at + "/" + key;
        if (key == "name") {
            // The type test comes first because nlohmann's get<std::string>() throws on a value
            // that is not a string.
            if (!v.is_string() || v.get<std::string>().empty()) {
                error = fmt::format("{}: expected the bike's name, not {}", place, v.dump());
                return false;
            }
            bike.name = v.get<std::string>();
            named = true;
        } else if (key == "price") {
            // Read as int64_t so that a number too large for int is caught before the narrowing
            // below: 2147483647 passes, 2147483648 is refused.
            if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > INT32_MAX) {
                error =
                    fmt::format("{}: expected a whole number of coins, 0 or more, not {}", place, v.dump());
                return false;
            }
            bike.price = v.get<int>();
            priced = true;
        } else if (key == "color") {
            std::optional<Color> c = v.is_string() ? ui::parseHtmlColor(v.get<std::string>()) : std::nullopt;
            if (!c) {
                error = fmt::format("{}: expected a colour such as \"#2F7DE1\", not {}", place, v.dump());
                return false;
            }
            bike.color = *c;
        } else if (key == "speed" || key == "grip" || key == "stunts") {
            if (!v.is_number_integer() || v.get<int64_t>() < 0 || v.get<int64_t>() > 10) {
                error = fmt::format("{}: expected a whole number from 0 to 10, not {}", place, v.dump());
                return false;
            }
            (key == "speed" ? bike.speed : key == "grip" ? bike.grip : bike.stunts) = v.get<int>();
        } else {
            error = fmt::format("{}: not a value of a garage bike", place);
            return false;
        }
    }
    // A bike without a price would be sold for nothing.
    if (!named || !priced) {
        // With both missing, the name is reported first.
        error = fmt::format("{}: a bike needs its {}", at, named ? "price" : "name");
        return false;
    }
    return true;
}

}  // namespace

std::optional<GarageValues> parseGarageValues(std::string_view text, const std::string& file,
                                              std::string& error) {
    auto parsed = parseJsonObject(text, file, "garage values", error);
    if (!parsed) return std::nullopt;
    const nlohmann::json& j = *parsed;
    GarageValues values;
    bool haveBikes = false;
    for (auto& [key, v] : j.items()) {
        if (key != "Bikes") {
            error = fmt::format("{}: /{}: not a garage value", file, key);
            return std::nullopt;
        }
        if (!v.is_array() || v.size() != GarageValues::kBikes) {
            error = fmt::format("{}: /Bikes: expected a list of the {} bikes", file, GarageValues::kBikes);
            return std::nullopt;
        }
        for (size_t i = 0; i < GarageValues::kBikes; ++i) {
            // Starts from a fresh GarageBike, so a colour or rating left out of the file gets the
            // struct's default.
            GarageBike bike;
            if (!readBike(v[i], fmt::format("{}: /Bikes/{}", file, i), bike, error)) return std::nullopt;
            values.bikes[i] = bike;
        }
        haveBikes = true;
    }
    // An empty object passes through the loop without an error, so the missing list has to be
    // caught here.
    if (!haveBikes) {
        error = fmt::format("{}: /Bikes: missing", file);
        return std::nullopt;
    }
    return values;
}

GarageValues loadGarageValues(Runtime& rt, const std::filesystem::path& file) {
    return loadDataFileOr<GarageValues>(rt, file, parseGarageValues, "the garage uses its built-in bikes");
}

}  // namespace rr::game

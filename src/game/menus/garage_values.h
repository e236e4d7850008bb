#pragma once
// The garage's bikes as the menu scene shows and sells them, from data/menu/garage.json. A file that
// does not parse, or holds a value of the wrong kind, is refused whole with the file, the place in it
// and the reason; the garage then runs on its built-in bikes.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/math.h"

namespace rr {
class Runtime;
}

namespace rr::game {

struct GarageBike {
    std::string name;
    int price = 0;  // coins
    Color color = Color::white();
    // Shown as bars out of 10 on the bike's panel.
    int speed = 5, grip = 5, stunts = 5;
};

struct GarageValues {
    static constexpr size_t kBikes = 6;
    std::array<GarageBike, kBikes> bikes;
    GarageValues();
};

std::filesystem::path garageValuesFile();

/// Parses the garage values from `text` (the contents of `file`); nullopt with `error` set to
/// "file:line:column: reason" or "file: /path: reason" when the text is refused.
std::optional<GarageValues> parseGarageValues(std::string_view text, const std::string& file,
                                              std::string& error);

/// Reads the garage values; a missing or refused file logs one error and gives the built-in bikes.
GarageValues loadGarageValues(Runtime& rt, const std::filesystem::path& file = garageValuesFile());

}  // namespace rr::game

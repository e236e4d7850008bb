#pragma once
// Textures and UI sprites made in code and found by name, so the game ships no image assets.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rr {

/// RGBA, 8 bits a channel, rows from the bottom up (as OpenGL reads them).
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    uint32_t pixel(int x, int y) const;
};

/// The image of a procedural texture or sprite name, or nullopt for a name that has none.
std::optional<Image> proceduralImage(std::string_view name);
/// Every name `proceduralImage` knows.
const std::vector<std::string>& proceduralImageNames();

}  // namespace rr

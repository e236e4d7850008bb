#pragma once
// Screenshots as PNG files.
#include <cstdint>
#include <string>
#include <vector>

namespace rr::frontend {

struct RgbImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // rows from the top down
};

/// Writes 8-bit RGB; false with `error` filled when the file cannot be written.
bool writePng(const std::string& path, const RgbImage& img, std::string* error = nullptr);
bool readPng(const std::string& path, RgbImage& img, std::string* error = nullptr);

}  // namespace rr::frontend

/*
 * Writes and reads whole PNG files as tightly packed 8-bit RGB through libpng's simplified
 * interface, with no state kept between calls.
 */
#include "frontend/png_file.h"

#include <png.h>

#include <cstring>

namespace rr::frontend {

bool writePng(const std::string& path, const RgbImage& img, std::string* error) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(img.width);
    png.height = png_uint_32(img.height);
    png.format = PNG_FORMAT_RGB;
    // The zero says the data is already 8-bit. A positive row stride means the top row comes
    // first.
    if (!png_image_write_to_file(&png, path.c_str(), 0, img.rgb.data(), img.width * 3, nullptr)) {
        if (error) *error = png.message;
        png_image_free(&png);
        return false;
    }
    return true;
}

bool readPng(const std::string& path, RgbImage& img, std::string* error) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        if (error) *error = png.message;
        return false;
    }
    // Asks libpng to convert whatever the file holds to RGB. It must be set before PNG_IMAGE_SIZE,
    // which depends on it: 2x2 pixels need 12 bytes.
    png.format = PNG_FORMAT_RGB;
    img.width = int(png.width);
    img.height = int(png.height);
    img.rgb.assign(PNG_IMAGE_SIZE(png), 0);
    if (!png_image_finish_read(&png, nullptr, img.rgb.data(), 0, nullptr)) {
        if (error) *error = png.message;
        png_image_free(&png);
        return false;
    }
    return true;
}

}  // namespace rr::frontend

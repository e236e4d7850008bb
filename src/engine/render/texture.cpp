/*
 * Makes images by calling a function for each texel, and finds their makers by name. The registry
 * stores functions, not pixels, so each make runs its function again, and a caller that needs the
 * image for longer keeps the result.
 */
#include "engine/render/texture.h"

#include <algorithm>

namespace rr {

namespace {

// Adding a half rounds to the nearest byte: 0.5 gives 128. Values outside 0..1 end at 0 or 255.
uint8_t toByte(float v) { return uint8_t(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }

}  // namespace

uint32_t Image::pixel(int x, int y) const {
    const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
    // Red lands in the top byte, so opaque red reads 0xff0000ff. x and y must lie inside the
    // image.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

Image makeImage(int w, int h, const std::function<Rgba(float u, float v, int x, int y)>& texel) {
    Image img{w, h, std::vector<uint8_t>(size_t(w) * size_t(h) * 4)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Sampling at centres, a row of 4 gets u = 0.125, 0.375, 0.625 and 0.875, never the
            // edges.
            Rgba c = texel((float(x) + 0.5f) / float(w), (float(y) + 0.5f) / float(h), x, y);
            uint8_t* p = &img.rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
            p[0] = toByte(c.r), p[1] = toByte(c.g), p[2] = toByte(c.b), p[3] = toByte(c.a);
        }
    return img;
}

void ImageRegistry::add(std::string name, Maker make, bool sprite) {
    entries_[std::move(name)] = Entry{std::move(make), sprite};
}

std::optional<Image> ImageRegistry::make(std::string_view name) const {
    auto it = entries_.find(name);
    if (it == entries_.end()) return std::nullopt;
    return it->second.make();
}

bool ImageRegistry::isSprite(std::string_view name) const {
    auto it = entries_.find(name);
    return it != entries_.end() && it->second.sprite;
}

std::vector<std::string> ImageRegistry::names() const {
    std::vector<std::string> out;
    // The map is ordered by key, so the names come out sorted.
    for (const auto& [name, e] : entries_) out.push_back(name);
    return out;
}

ImageRegistry& proceduralImages() {
    // Untextured surfaces and unknown names draw with it, so it is there before the game adds anything.
    static ImageRegistry registry = [] {
        ImageRegistry r;
        r.add("white", [] { return makeImage(4, 4, [](float, float, int, int) { return Rgba{1, 1, 1, 1}; }); });
        return r;
    }();
    return registry;
}

}  // namespace rr

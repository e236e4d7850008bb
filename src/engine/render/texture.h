#pragma once
// Textures and UI sprites made in code and found by name, so the game ships no image assets.
#include <cstdint>
#include <functional>
#include <map>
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

struct Rgba {
    float r, g, b, a;
};

/// A `w` x `h` image from the colour of each texel (0..1 a channel), given its centre in 0..1 (u, v)
/// and its column and row (x, y).
Image makeImage(int w, int h, const std::function<Rgba(float u, float v, int x, int y)>& texel);

/// Procedural images by name. A sprite is a shape with clear edges, sampled clamped so its far edge
/// never bleeds in; every other image is a texture that tiles.
class ImageRegistry {
public:
    using Maker = std::function<Image()>;

    /// Adds `name`, in place of any image that had it.
    void add(std::string name, Maker make, bool sprite = false);
    bool has(std::string_view name) const { return entries_.find(name) != entries_.end(); }
    /// The image of `name`, made afresh; nullopt for a name that has none.
    std::optional<Image> make(std::string_view name) const;
    /// False for a tiling texture and for a name that has no image.
    bool isSprite(std::string_view name) const;
    std::vector<std::string> names() const;

private:
    struct Entry {
        Maker make;
        bool sprite = false;
    };
    std::map<std::string, Entry, std::less<>> entries_;
};

/// The process's procedural images, which every renderer draws from: the engine's own "white", and
/// what the game adds at start-up, before anything is drawn. Fill it before other threads read it.
ImageRegistry& proceduralImages();

}  // namespace rr

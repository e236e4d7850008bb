#include "engine/render/texture.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace rr {

namespace {

struct Rgba {
    float r, g, b, a;
};

uint8_t toByte(float v) { return uint8_t(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }

// A repeatable value noise: the same name always gives the same texels.
float hashNoise(int x, int y, int seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float((h ^ (h >> 16)) & 0xffff) / 65535.f;
}

float smoothNoise(float x, float y, int cell, int seed) {
    float fx = x / float(cell), fy = y / float(cell);
    int ix = int(std::floor(fx)), iy = int(std::floor(fy));
    float tx = fx - float(ix), ty = fy - float(iy);
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    int wrap = 256 / cell;  // tiles seamlessly at 256 texels
    auto n = [&](int a, int b) { return hashNoise(((a % wrap) + wrap) % wrap, ((b % wrap) + wrap) % wrap, seed); };
    float a = n(ix, iy) + (n(ix + 1, iy) - n(ix, iy)) * tx;
    float b = n(ix, iy + 1) + (n(ix + 1, iy + 1) - n(ix, iy + 1)) * tx;
    return a + (b - a) * ty;
}

Image make(int w, int h, const std::function<Rgba(float u, float v, int x, int y)>& f) {
    Image img{w, h, std::vector<uint8_t>(size_t(w) * size_t(h) * 4)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Rgba c = f((float(x) + 0.5f) / float(w), (float(y) + 0.5f) / float(h), x, y);
            uint8_t* p = &img.rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
            p[0] = toByte(c.r), p[1] = toByte(c.g), p[2] = toByte(c.b), p[3] = toByte(c.a);
        }
    return img;
}

float smoothstep(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.f, 1.f);
    return t * t * (3 - 2 * t);
}

struct Entry {
    const char* name;
    std::function<Image()> build;
};

const std::vector<Entry>& entries() {
    static const std::vector<Entry> list = {
        {"white", [] { return make(4, 4, [](float, float, int, int) { return Rgba{1, 1, 1, 1}; }); }},
        {"checker", [] {
             return make(64, 64, [](float, float, int x, int y) {
                 float c = ((x / 8 + y / 8) % 2) ? 1.f : 0.55f;
                 return Rgba{c, c, c, 1};
             });
         }},
        {"grid", [] {
             return make(64, 64, [](float, float, int x, int y) {
                 float c = (x % 32 < 2 || y % 32 < 2) ? 0.45f : 1.f;
                 return Rgba{c, c, c, 1};
             });
         }},
        {"stripes", [] {
             return make(64, 64, [](float, float, int x, int y) {
                 float c = ((x + y) / 8) % 2 ? 1.f : 0.15f;
                 return Rgba{c, c, c, 1};
             });
         }},
        {"asphalt", [] {
             return make(256, 256, [](float, float, int x, int y) {
                 float n = 0.6f * smoothNoise(float(x), float(y), 16, 1) + 0.4f * hashNoise(x, y, 2);
                 float c = 0.75f + 0.25f * n;
                 return Rgba{c, c, c, 1};
             });
         }},
        {"dirt", [] {
             return make(256, 256, [](float, float, int x, int y) {
                 float n = 0.5f * smoothNoise(float(x), float(y), 32, 3) + 0.3f * smoothNoise(float(x), float(y), 8, 4) +
                           0.2f * hashNoise(x, y, 5);
                 return Rgba{0.7f + 0.3f * n, 0.6f + 0.3f * n, 0.45f + 0.3f * n, 1};
             });
         }},
        {"wood", [] {
             return make(128, 128, [](float, float v, int x, int) {
                 float plank = float((x / 32) % 2) * 0.08f;
                 float grain = 0.5f + 0.5f * std::sin(v * 60.f + 6.f * smoothNoise(float(x), v * 128.f, 16, 6));
                 float seam = (x % 32 < 1) ? 0.6f : 1.f;
                 float c = (0.78f + 0.12f * grain - plank) * seam;
                 return Rgba{c, c * 0.8f, c * 0.55f, 1};
             });
         }},
        {"gradient", [] { return make(4, 64, [](float, float v, int, int) { return Rgba{v, v, v, 1}; }); }},
        {"particle", [] {
             return make(64, 64, [](float u, float v, int, int) {
                 float d = std::hypot(u - 0.5f, v - 0.5f) * 2;
                 float a = 1 - smoothstep(0.f, 1.f, d);
                 return Rgba{1, 1, 1, a * a};
             });
         }},
        {"flame", [] {
             return make(64, 64, [](float u, float v, int x, int y) {
                 float d = std::hypot((u - 0.5f) * 2.f, (v - 0.45f) * 1.6f);
                 float n = smoothNoise(float(x), float(y), 8, 7);
                 float a = 1 - smoothstep(0.2f, 1.f, d + 0.25f * (n - 0.5f));
                 return Rgba{1, 0.75f + 0.25f * (1 - d), 0.4f * (1 - d), a};
             });
         }},
        {"blob", [] {  // soft round shadow under the bike
             return make(64, 64, [](float u, float v, int, int) {
                 float d = std::hypot(u - 0.5f, v - 0.5f) * 2;
                 return Rgba{0, 0, 0, 1 - smoothstep(0.3f, 1.f, d)};
             });
         }},
        {"circle", [] {
             return make(128, 128, [](float u, float v, int, int) {
                 float d = std::hypot(u - 0.5f, v - 0.5f) * 2;
                 return Rgba{1, 1, 1, 1 - smoothstep(0.97f, 1.f, d)};
             });
         }},
        {"coin", [] {  // a gold coin face on: a rim, a raised disc and a glint
             return make(64, 64, [](float u, float v, int, int) {
                 float d = std::hypot(u - 0.5f, v - 0.5f) * 2;
                 float shade = d > 0.78f ? 0.75f : 1.f - 0.2f * d;
                 float glint = std::max(0.f, 1 - std::hypot(u - 0.38f, v - 0.62f) * 6) * 0.6f;
                 return Rgba{std::min(1.f, shade + glint), std::min(1.f, 0.8f * shade + glint), 0.2f * shade + glint,
                             1 - smoothstep(0.9f, 1.f, d)};
             });
         }},
        {"rounded", [] {  // a button face with rounded corners
             return make(128, 128, [](float u, float v, int, int) {
                 const float r = 0.2f;
                 float dx = std::max(std::abs(u - 0.5f) - (0.5f - r), 0.f), dy = std::max(std::abs(v - 0.5f) - (0.5f - r), 0.f);
                 float d = std::hypot(dx, dy) / r;
                 return Rgba{1, 1, 1, 1 - smoothstep(0.92f, 1.f, d)};
             });
         }},
        {"gloss", [] {  // a soft diagonal highlight band
             return make(128, 128, [](float u, float v, int, int) {
                 float d = std::abs((u + v) * 0.5f - 0.5f) * 4;
                 return Rgba{1, 1, 1, 1 - smoothstep(0.f, 1.f, d)};
             });
         }},
    };
    return list;
}

}  // namespace

uint32_t Image::pixel(int x, int y) const {
    const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

std::optional<Image> proceduralImage(std::string_view name) {
    for (const auto& e : entries())
        if (name == e.name) return e.build();
    return std::nullopt;
}

const std::vector<std::string>& proceduralImageNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (const auto& e : entries()) out.emplace_back(e.name);
        return out;
    }();
    return names;
}

}  // namespace rr

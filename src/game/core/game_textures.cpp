#include "game/core/game_textures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <mutex>

#include "engine/render/texture.h"
#include "game/core/palette.h"
#include "game/core/texture_noise.h"

namespace rr::game {

namespace {

constexpr bool kSprite = true, kTiles = false;

// The interface's icons are white shapes on clear texels, tinted by the image that shows them; each is
// a signed distance (negative inside, in texture units) smoothed over about a texel at the edge.
constexpr float kPi = 3.14159265f;
Rgba iconTexel(float distance) { return Rgba{1, 1, 1, 1 - smoothstep(-0.012f, 0.012f, distance)}; }
ImageRegistry::Maker icon(int size, float (*distance)(float u, float v)) {
    return [size, distance] {
        return makeImage(size, size,
                         [distance](float u, float v, int, int) { return iconTexel(distance(u, v)); });
    };
}

float boxDistance(float u, float v, float cx, float cy, float hx, float hy) {
    return std::max(std::abs(u - cx) - hx, std::abs(v - cy) - hy);
}

// A five-pointed star, by its polar profile: good enough for a filled icon.
float starDistance(float u, float v) {
    const float x = u - 0.5f, y = v - 0.53f;
    const float r = std::hypot(x, y), a = std::atan2(x, y);
    const float sector = 2 * kPi / 5;
    // 0 at a point, 1 midway between two.
    const float t = std::abs(std::fmod(a + kPi + sector * 10, sector) - sector / 2) / (sector / 2);
    const float outer = 0.47f, inner = 0.2f;
    return r - (inner + (outer - inner) * (1 - t) * (1 - t) * 0.9f) - 0.02f * (1 - t);
}

// An arrow pointing right: a shaft and a head, centred.
float arrowDistance(float u, float v) {
    const float shaft = boxDistance(u, v, 0.36f, 0.5f, 0.22f, 0.09f);
    const float x = u - 0.5f, y = std::abs(v - 0.5f);
    return std::min(shaft, std::max({-x, x + y * 0.9f - 0.38f, y - 0.4f}));
}

// Three quarters of a ring with an arrow head at its open end: a flip's turn.
float flipDistance(float u, float v) {
    const float r = std::hypot(u - 0.5f, v - 0.5f), a = std::atan2(v - 0.5f, u - 0.5f);
    float ring = std::abs(r - 0.3f) - 0.07f;
    if (a > 0 && a < kPi / 2) ring = std::max(ring, 0.05f);  // the gap the head points into
    const float hx = u - 0.8f, hy = v - 0.56f;               // the head, pointing up at the ring's end
    return std::min(ring, std::max({-hy, hy + std::abs(hx) * 1.1f - 0.2f, std::abs(hx) - 0.18f}));
}

float lockDistance(float u, float v) {
    const float body = boxDistance(u, v, 0.5f, 0.33f, 0.3f, 0.23f);
    float shackle = std::abs(std::hypot(u - 0.5f, v - 0.58f) - 0.18f) - 0.06f;
    if (v < 0.58f) shackle = std::max(shackle, 0.58f - v);
    const float keyhole =
        std::min(std::hypot(u - 0.5f, v - 0.36f) - 0.06f, boxDistance(u, v, 0.5f, 0.26f, 0.025f, 0.08f));
    return std::max(std::min(body, shackle), -keyhole);
}

// A locked level's cover: the shade that dims its button, and the padlock in the corner where the
// furthest open level wears its highlight dot, so a lock reads by its shape as well as by the dimming.
// It carries its own colours (the image shows it untinted): the shade's, and the padlock's highlight.
Image levelLockTile() {
    constexpr float kCorner = 0.5f + 40.f / 110.f, kSize = 34.f / 110.f;
    return makeImage(128, 128, [](float u, float v, int, int) {
        const float d = lockDistance((u - kCorner) / kSize + 0.5f, (v - kCorner) / kSize + 0.5f) * kSize;
        const Color c = lerp(palette::kLevelLock, palette::kHighlight, 1 - smoothstep(-0.006f, 0.006f, d));
        return Rgba{c.r, c.g, c.b, c.a};
    });
}

float pauseDistance(float u, float v) {
    return std::min(boxDistance(u, v, 0.33f, 0.5f, 0.1f, 0.32f), boxDistance(u, v, 0.67f, 0.5f, 0.1f, 0.32f));
}

float arrowLeftDistance(float u, float v) { return arrowDistance(1 - u, v); }
float arrowDownDistance(float u, float v) { return arrowDistance(1 - v, u); }

struct Entry {
    const char* name;
    ImageRegistry::Maker make;
    bool sprite;
};

void addAll() {
    const Entry entries[] = {
        {"checker", [] {
             return makeImage(64, 64, [](float, float, int x, int y) {
                 float c = ((x / 8 + y / 8) % 2) ? 1.f : 0.55f;
                 return Rgba{c, c, c, 1};
             });
         }, kTiles},
        {"grid", [] {
             return makeImage(64, 64, [](float, float, int x, int y) {
                 float c = (x % 32 < 2 || y % 32 < 2) ? 0.45f : 1.f;
                 return Rgba{c, c, c, 1};
             });
         }, kTiles},
        {"stripes", [] {
             return makeImage(64, 64, [](float, float, int x, int y) {
                 float c = ((x + y) / 8) % 2 ? 1.f : 0.15f;
                 return Rgba{c, c, c, 1};
             });
         }, kTiles},
        {"asphalt", [] {
             return makeImage(256, 256, [](float, float, int x, int y) {
                 float n = 0.6f * smoothNoise(float(x), float(y), 16, 1) + 0.4f * hashNoise(x, y, 2);
                 float c = 0.75f + 0.25f * n;
                 return Rgba{c, c, c, 1};
             });
         }, kTiles},
        {"dirt", [] {
             return makeImage(256, 256, [](float, float, int x, int y) {
                 float n = 0.5f * smoothNoise(float(x), float(y), 32, 3) + 0.3f * smoothNoise(float(x), float(y), 8, 4) +
                           0.2f * hashNoise(x, y, 5);
                 return Rgba{0.7f + 0.3f * n, 0.6f + 0.3f * n, 0.45f + 0.3f * n, 1};
             });
         }, kTiles},
        {"wood", [] {
             return makeImage(128, 128, [](float, float v, int x, int) {
                 float plank = float((x / 32) % 2) * 0.08f;
                 float grain = 0.5f + 0.5f * std::sin(v * 60.f + 6.f * smoothNoise(float(x), v * 128.f, 16, 6));
                 float seam = (x % 32 < 1) ? 0.6f : 1.f;
                 float c = (0.78f + 0.12f * grain - plank) * seam;
                 return Rgba{c, c * 0.8f, c * 0.55f, 1};
             });
         }, kTiles},
        {"gradient", [] { return makeImage(4, 64, [](float, float v, int, int) { return Rgba{v, v, v, 1}; }); }, kTiles},
        {"particle", [] {
             return makeImage(64, 64, [](float u, float v, int, int) {
                 float d = std::hypot(u - 0.5f, v - 0.5f) * 2;
                 float a = 1 - smoothstep(0.f, 1.f, d);
                 return Rgba{1, 1, 1, a * a};
             });
         }, kSprite},
        {"flame", [] {
             return makeImage(64, 64, [](float u, float v, int x, int y) {
                 float d = std::hypot((u - 0.5f) * 2.f, (v - 0.45f) * 1.6f);
                 float n = smoothNoise(float(x), float(y), 8, 7);
                 float a = 1 - smoothstep(0.2f, 1.f, d + 0.25f * (n - 0.5f));
                 return Rgba{1, 0.75f + 0.25f * (1 - d), 0.4f * (1 - d), a};
             });
         }, kSprite},
        {"blob", [] {  // soft round shadow under the bike
             return makeImage(64, 64, [](float u, float v, int, int) {
                 float d = std::hypot(u - 0.5f, v - 0.5f) * 2;
                 return Rgba{0, 0, 0, 1 - smoothstep(0.3f, 1.f, d)};
             });
         }, kSprite},
        {"circle", [] {
             return makeImage(128, 128, [](float u, float v, int, int) {
                 float d = std::hypot(u - 0.5f, v - 0.5f) * 2;
                 return Rgba{1, 1, 1, 1 - smoothstep(0.97f, 1.f, d)};
             });
         }, kSprite},
        {"coin", [] {  // a gold coin face on: a rim, a raised disc and a glint
             return makeImage(64, 64, [](float u, float v, int, int) {
                 float d = std::hypot(u - 0.5f, v - 0.5f) * 2;
                 float shade = d > 0.78f ? 0.75f : 1.f - 0.2f * d;
                 float glint = std::max(0.f, 1 - std::hypot(u - 0.38f, v - 0.62f) * 6) * 0.6f;
                 return Rgba{std::min(1.f, shade + glint), std::min(1.f, 0.8f * shade + glint), 0.2f * shade + glint,
                             1 - smoothstep(0.9f, 1.f, d)};
             });
         }, kSprite},
        {"rounded", [] {  // a button face with rounded corners
             return makeImage(128, 128, [](float u, float v, int, int) {
                 const float r = 0.2f;
                 float dx = std::max(std::abs(u - 0.5f) - (0.5f - r), 0.f), dy = std::max(std::abs(v - 0.5f) - (0.5f - r), 0.f);
                 float d = std::hypot(dx, dy) / r;
                 return Rgba{1, 1, 1, 1 - smoothstep(0.92f, 1.f, d)};
             });
         }, kSprite},
        {"icon_star", icon(96, starDistance), kSprite},
        {"icon_flip", icon(96, flipDistance), kSprite},
        {"icon_lock", icon(96, lockDistance), kSprite},
        {"level_lock", levelLockTile, kSprite},
        {"icon_pause", icon(64, pauseDistance), kSprite},
        {"icon_arrow_right", icon(96, arrowDistance), kSprite},
        {"icon_arrow_left", icon(96, arrowLeftDistance), kSprite},
        {"icon_arrow_down", icon(96, arrowDownDistance), kSprite},
        {"gloss", [] {  // a soft diagonal highlight band
             return makeImage(128, 128, [](float u, float v, int, int) {
                 float d = std::abs((u + v) * 0.5f - 0.5f) * 4;
                 return Rgba{1, 1, 1, 1 - smoothstep(0.f, 1.f, d)};
             });
         }, kSprite},
    };
    ImageRegistry& images = proceduralImages();
    for (const Entry& e : entries) images.add(e.name, e.make, e.sprite);
}

}  // namespace

void registerGameTextures() {
    static std::once_flag once;
    std::call_once(once, [] {
        addAll();
        addWorldTextures();
    });
}

}  // namespace rr::game

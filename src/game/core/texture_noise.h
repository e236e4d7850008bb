#pragma once
// The value noise the game's procedural textures are drawn from.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace rr::game {

// A repeatable value noise: the same name always gives the same texels.
inline float hashNoise(int x, int y, int seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return float((h ^ (h >> 16)) & 0xffff) / 65535.f;
}

inline float smoothNoise(float x, float y, int cell, int seed) {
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

inline float smoothstep(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.f, 1.f);
    return t * t * (3 - 2 * t);
}

}  // namespace rr::game

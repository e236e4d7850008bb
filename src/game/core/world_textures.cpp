#include <cmath>

#include "engine/render/texture.h"
#include "game/core/game_textures.h"
#include "game/core/texture_noise.h"

namespace rr::game {

namespace {

// Three octaves of the value noise, 0..1, tiling at 256 texels.
float fbm(int x, int y, int seed) {
    float fx = float(x), fy = float(y);
    return 0.5f * smoothNoise(fx, fy, 64, seed) + 0.3f * smoothNoise(fx, fy, 32, seed + 1) +
           0.2f * smoothNoise(fx, fy, 16, seed + 2);
}

Rgba shade(Rgba c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }

}  // namespace

void addWorldTextures() {
    ImageRegistry& images = proceduralImages();
    images.add("clouds", [] {
        return makeImage(256, 256, [](float, float, int x, int y) {
            float n = fbm(x, y, 11);
            return Rgba{n, n, n, 1};
        });
    });
    // Grass: patchy greens with fine blades.
    images.add("grass", [] {
        return makeImage(256, 256, [](float, float, int x, int y) {
            float patch = fbm(x, y, 21), blade = hashNoise(x, y / 3, 24);
            Rgba c{0.36f + 0.12f * patch, 0.5f + 0.13f * patch, 0.24f + 0.06f * patch, 1};
            return shade(c, 0.85f + 0.25f * blade);
        });
    });
    // A packed dirt track, its two ruts worn along the riding line.
    images.add("track", [] {
        return makeImage(256, 256, [](float u, float, int x, int y) {
            float n = fbm(x, y, 31), grit = hashNoise(x, y, 34);
            float rut = 1 - 0.18f * (smoothstep(0.06f, 0.0f, std::abs(u - 0.3f)) + smoothstep(0.06f, 0.0f, std::abs(u - 0.7f)));
            Rgba c{0.62f + 0.14f * n, 0.47f + 0.11f * n, 0.32f + 0.08f * n, 1};
            return shade(c, rut * (0.88f + 0.2f * grit));
        });
    });
    images.add("sand", [] {
        return makeImage(256, 256, [](float, float, int x, int y) {
            float n = fbm(x, y, 41), grit = hashNoise(x, y, 44);
            float ripple = 0.5f + 0.5f * std::sin(float(y) * 0.2f + 4 * n);
            return shade(Rgba{0.9f, 0.78f, 0.56f, 1}, 0.82f + 0.1f * n + 0.06f * ripple + 0.06f * grit);
        });
    });
    // Rock with darker cracks, for the quarry's roads.
    images.add("rock", [] {
        return makeImage(256, 256, [](float, float, int x, int y) {
            float n = fbm(x, y, 51);
            float crack = smoothstep(0.02f, 0.0f, std::abs(smoothNoise(float(x), float(y), 32, 55) - 0.5f));
            return shade(Rgba{0.6f, 0.56f, 0.52f, 1}, (0.75f + 0.35f * n) * (1 - 0.45f * crack));
        });
    });
    // Concrete slabs with seams, for barriers and stands.
    images.add("concrete", [] {
        return makeImage(128, 128, [](float, float, int x, int y) {
            float seam = (x % 64 < 2 || y % 64 < 2) ? 0.7f : 1.f;
            float n = 0.5f * smoothNoise(float(x), float(y), 16, 61) + 0.5f * hashNoise(x, y, 62);
            float c = (0.72f + 0.18f * n) * seam;
            return Rgba{c, c, c * 1.02f, 1};
        });
    });
    // The barrier boards' red and white.
    images.add("barrier", [] {
        return makeImage(64, 64, [](float, float, int x, int y) {
            return ((x + y) / 16) % 2 ? Rgba{0.92f, 0.92f, 0.92f, 1} : Rgba{0.85f, 0.12f, 0.1f, 1};
        });
    });
    // Rows of seats and the crowd on them: a person most seats, in shirts of every colour.
    images.add("crowd", [] {
        return makeImage(128, 128, [](float, float, int x, int y) {
            int row = y / 16, seat = x / 8;
            int dy = y % 16, dx = x % 8;
            bool person = hashNoise(seat, row, 71) < 0.8f;
            if (person && dy >= 4 && dy < 14 && dx >= 1 && dx < 7) {
                if (dy >= 11) return Rgba{0.95f, 0.78f, 0.62f, 1};  // the head
                float h = hashNoise(seat, row, 72) * 6;
                Rgba shirts[6] = {{0.9f, 0.2f, 0.2f, 1}, {0.2f, 0.4f, 0.9f, 1}, {0.95f, 0.85f, 0.2f, 1},
                                  {0.95f, 0.95f, 0.95f, 1}, {0.2f, 0.7f, 0.3f, 1}, {0.95f, 0.5f, 0.1f, 1}};
                return shirts[int(h) % 6];
            }
            return dy < 3 ? Rgba{0.35f, 0.36f, 0.4f, 1} : Rgba{0.5f, 0.52f, 0.58f, 1};
        });
    });
    // Far hills: grass that turns to rock and scrub.
    images.add("hills", [] {
        return makeImage(256, 256, [](float, float, int x, int y) {
            float n = fbm(x, y, 81);
            return Rgba{0.36f + 0.2f * n, 0.5f + 0.12f * n, 0.3f + 0.05f * n, 1};
        });
    });
}

}  // namespace rr::game

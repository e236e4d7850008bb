/*
 * Seeds and steps a xoshiro128** generator, whose 32-bit draws the range and value methods scale.
 */
#include "engine/core/random.h"

namespace rr {

namespace {
uint64_t splitmix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
uint32_t rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
}  // namespace

void Random::setSeed(uint64_t seed) {
    // Each call advances the seed, so the two words differ and the state cannot be all zero, which
    // would stick at zero.
    uint64_t a = splitmix(seed), b = splitmix(seed);
    s_[0] = uint32_t(a);
    s_[1] = uint32_t(a >> 32);
    s_[2] = uint32_t(b);
    s_[3] = uint32_t(b >> 32);
}

uint32_t Random::next() {
    uint32_t result = rotl(s_[1] * 5, 7) * 9;
    uint32_t t = s_[1] << 9;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 11);
    return result;
}

int Random::range(int minInclusive, int maxExclusive) {
    // An empty range consumes no draw.
    if (maxExclusive <= minInclusive) return minInclusive;
    uint64_t span = uint64_t(int64_t(maxExclusive) - int64_t(minInclusive));
    // Scales by multiply and shift: a draw of 2^31 over range(1, 7) gives 1 + 3 = 4.
    return int(int64_t(minInclusive) + int64_t((uint64_t(next()) * span) >> 32));
}

float Random::range(float min, float max) {
    // A float holds 24 bits exactly.
    float t = float(next() >> 8) * (1.0f / 16777215.0f);  // [0, 1] inclusive
    return min + (max - min) * t;
}

// Stays below 1.
double Random::value() { return double(next()) * (1.0 / 4294967296.0); }

}  // namespace rr

#pragma once
#include <cstdint>

namespace rr {

/// Seeded randomness (xoshiro128**): the same seed gives the same numbers on every build and platform.
class Random {
public:
    explicit Random(uint64_t seed = 1) { setSeed(seed); }
    void setSeed(uint64_t seed);
    uint32_t next();
    /// Integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    int range(int minInclusive, int maxExclusive);
    /// Float in [min, max], both ends included.
    float range(float min, float max);
    /// Double in [0, 1).
    double value();

private:
    uint32_t s_[4];
};

}  // namespace rr

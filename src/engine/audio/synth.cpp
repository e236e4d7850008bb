/*
 * Turns a raw sample buffer into a shared clip, scaling it to the peak first and fading its ends
 * after.
 */
#include "engine/audio/synth.h"

#include <memory>

namespace rr::synth {

ClipPtr finish(const char* name, std::vector<float> s, float peak, bool fades) {
    float m = 0;
    for (float v : s) m = std::max(m, std::abs(v));
    // A silent or empty buffer has no peak to divide by.
    if (m > 0)
        for (float& v : s) v *= peak / m;
    if (fades) {
        // At most half the buffer, so the two fades cannot overlap in a very short sound; 0.003 s
        // is 132 samples.
        size_t f = std::min<size_t>(s.size() / 2, size_t(0.003 * kRate));
        for (size_t i = 0; i < f; ++i) {
            float g = float(i) / float(f);
            s[i] *= g;
            s[s.size() - 1 - i] *= g;
        }
    }
    auto c = std::make_shared<AudioClip>();
    c->name = name;
    c->samples = std::move(s);
    return c;
}

}  // namespace rr::synth

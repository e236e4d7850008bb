#pragma once
// Building blocks for sounds made in code: oscillators, deterministic noise, filters, envelopes and the
// last step that turns a buffer into a clip.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "engine/audio/clip.h"

namespace rr::synth {

inline constexpr double kRate = AudioClip::kSampleRate;
inline constexpr double kTwoPi = 2 * std::numbers::pi;

/// Deterministic white noise, so every run makes the very same clips.
class Noise {
public:
    explicit Noise(uint32_t seed) : s_(seed ? seed : 1) {}
    float next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return float(s_) / float(UINT32_MAX) * 2.f - 1.f;
    }

private:
    uint32_t s_;
};

/// Phase accumulator for oscillators whose frequency changes while they play.
struct Osc {
    double phase = 0;  // 0..1
    double step(double hz) {
        phase += hz / kRate;
        phase -= std::floor(phase);
        return phase;
    }
};

inline float sine(double ph) { return float(std::sin(kTwoPi * ph)); }
// Shifted by the duty cycle so narrow pulses carry no offset that would thump when they start and stop.
inline float square(double ph, double duty = 0.5) { return float(1.4 * ((ph < duty ? 1.0 : 0.0) - duty)); }
inline float saw(double ph) { return float(2 * ph - 1); }
inline float tri(double ph) { return float(ph < 0.5 ? 4 * ph - 1 : 3 - 4 * ph); }

/// One-pole low-pass; `cutoff` in Hz.
struct LowPass {
    float y = 0;
    float operator()(float x, double cutoff) {
        float a = float(1 - std::exp(-kTwoPi * cutoff / kRate));
        y += a * (x - y);
        return y;
    }
};

/// Chamberlin state-variable band-pass, for swept noise.
struct BandPass {
    float low = 0, band = 0;
    float operator()(float x, double centre, float q = 0.5f) {
        float f = float(2 * std::sin(std::numbers::pi * std::min(centre, kRate / 6) / kRate));
        low += f * band;
        float high = x - low - q * band;
        band += f * high;
        return band;
    }
};

inline float expDecay(double t, double tau) { return float(std::exp(-t / tau)); }
inline double noteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

/// A silent buffer of `seconds`, to be filled sample by sample.
struct Builder {
    std::vector<float> s;
    explicit Builder(double seconds) : s(size_t(std::lround(seconds * kRate)), 0.f) {}
    size_t n() const { return s.size(); }
    static double t(size_t i) { return double(i) / kRate; }
};

/// Scales to a common peak and, with `fades`, softens the first and last milliseconds so the clip
/// neither starts nor stops with a click.
ClipPtr finish(const char* name, std::vector<float> s, float peak = 0.8f, bool fades = true);

}  // namespace rr::synth

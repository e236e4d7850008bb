#include "engine/audio/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace rr::synth {
namespace {

constexpr double kRate = AudioClip::kSampleRate;
constexpr double kTwoPi = 2 * std::numbers::pi;

/// Deterministic white noise, so every run of the game makes the very same clips.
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

float sine(double ph) { return float(std::sin(kTwoPi * ph)); }
// Shifted by the duty cycle so narrow pulses carry no offset that would thump when they start and stop.
float square(double ph, double duty = 0.5) { return float(1.4 * ((ph < duty ? 1.0 : 0.0) - duty)); }
float saw(double ph) { return float(2 * ph - 1); }
float tri(double ph) { return float(ph < 0.5 ? 4 * ph - 1 : 3 - 4 * ph); }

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

float expDecay(double t, double tau) { return float(std::exp(-t / tau)); }
double noteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

struct Builder {
    std::vector<float> s;
    explicit Builder(double seconds) : s(size_t(std::lround(seconds * kRate)), 0.f) {}
    size_t n() const { return s.size(); }
    static double t(size_t i) { return double(i) / kRate; }
};

/// Scales to a common peak and softens the first and last milliseconds so no clip starts or stops
/// with a click.
ClipPtr finish(const char* name, std::vector<float> s, float peak = 0.8f, bool fades = true) {
    float m = 0;
    for (float v : s) m = std::max(m, std::abs(v));
    if (m > 0)
        for (float& v : s) v *= peak / m;
    if (fades) {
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

ClipPtr click() {
    Builder b(0.05);
    Osc o;
    for (size_t i = 0; i < b.n(); ++i) b.s[i] = square(o.step(1200)) * expDecay(b.t(i), 0.012);
    return finish("click", std::move(b.s), 0.6f);
}

ClipPtr crash() {
    Builder b(0.6);
    Noise nz(7);
    LowPass lp;
    Osc thump;
    for (size_t i = 0; i < b.n(); ++i) {
        double t = b.t(i);
        float noise = lp(nz.next(), 2500 - 2000 * t) * expDecay(t, 0.15);
        float body = sine(thump.step(70 - 30 * t)) * expDecay(t, 0.08);
        b.s[i] = noise * 1.2f + body;
    }
    return finish("crash", std::move(b.s));
}

ClipPtr jump(const char* name, double from, double to, bool squareWave) {
    Builder b(0.25);
    Osc o;
    for (size_t i = 0; i < b.n(); ++i) {
        double t = b.t(i), u = t / 0.25;
        double hz = from + (to - from) * u;
        float v = squareWave ? square(o.step(hz), 0.3) : tri(o.step(hz));
        b.s[i] = v * float(1 - u) * float(std::min(1.0, t / 0.01));
    }
    return finish(name, std::move(b.s), 0.7f);
}

ClipPtr propDestroyed() {
    Builder b(0.5);
    Noise nz(11);
    BandPass bp;
    for (size_t i = 0; i < b.n(); ++i) {
        double t = b.t(i);
        // Splintering: short bursts that come ever sparser as the pieces settle.
        double burst = std::fmod(t, 0.04 + t * 0.12);
        float env = expDecay(burst, 0.01) * expDecay(t, 0.2);
        b.s[i] = bp(nz.next(), 900 + 600 * std::sin(t * 40)) * env;
    }
    return finish("prop_destroyed", std::move(b.s));
}

ClipPtr thud() {
    Builder b(0.15);
    Osc o;
    for (size_t i = 0; i < b.n(); ++i) b.s[i] = sine(o.step(90 - 200 * b.t(i))) * expDecay(b.t(i), 0.04);
    return finish("thud", std::move(b.s));
}

/// Notes of `len` seconds in a row, each a square lead with a sine an octave below.
std::vector<float> melody(const std::vector<int>& notes, double len, double tail) {
    Builder b(double(notes.size()) * len + tail);
    Osc lead, sub;
    for (size_t i = 0; i < b.n(); ++i) {
        double t = b.t(i);
        size_t k = std::min(notes.size() - 1, size_t(t / len));
        double local = t - double(k) * len;
        double hz = noteHz(notes[k]);
        bool last = k + 1 == notes.size();
        float env = expDecay(local, last ? tail * 0.4 : len * 0.6);
        b.s[i] = (square(lead.step(hz), 0.25) * 0.6f + sine(sub.step(hz / 2)) * 0.4f) * env;
    }
    return b.s;
}

ClipPtr levelClear() { return finish("level_clear", melody({72, 76, 79, 84}, 0.15, 0.6)); }

ClipPtr flip(const char* name, double from, double to, uint32_t seed) {
    Builder b(0.4);
    Noise nz(seed);
    BandPass bp;
    Osc chime;
    for (size_t i = 0; i < b.n(); ++i) {
        double t = b.t(i), u = t / 0.4;
        float air = bp(nz.next(), from + (to - from) * u, 0.3f) * float(std::sin(std::numbers::pi * u));
        float ring = t > 0.15 ? sine(chime.step(to * 1.5)) * expDecay(t - 0.15, 0.08) : 0.f;
        b.s[i] = air + ring * 0.5f;
    }
    return finish(name, std::move(b.s));
}

ClipPtr achievement() {
    Builder b(0.6);
    Osc a, c;
    for (size_t i = 0; i < b.n(); ++i) {
        double t = b.t(i);
        float first = sine(a.step(noteHz(88))) * expDecay(t, 0.12);
        float second = t > 0.12 ? sine(c.step(noteHz(95))) * expDecay(t - 0.12, 0.18) : 0.f;
        b.s[i] = first + second;
    }
    return finish("achievement", std::move(b.s));
}

ClipPtr coin() {
    Builder b(0.2);
    Osc o;
    for (size_t i = 0; i < b.n(); ++i) {
        double t = b.t(i);
        double hz = t < 0.06 ? noteHz(83) : noteHz(88);
        b.s[i] = square(o.step(hz)) * (t < 0.06 ? 1.f : expDecay(t - 0.06, 0.05));
    }
    return finish("coin", std::move(b.s), 0.6f);
}

ClipPtr tone(const char* name, double hz, double seconds, double tau) {
    Builder b(seconds);
    Osc o;
    for (size_t i = 0; i < b.n(); ++i) {
        double t = b.t(i);
        float body = sine(o.step(hz)) * 0.8f + sine(o.phase * 2) * 0.2f;
        b.s[i] = body * (t < seconds * 0.5 ? 1.f : expDecay(t - seconds * 0.5, tau));
    }
    return finish(name, std::move(b.s));
}

ClipPtr whoosh(const char* name, double seconds, double from, double to, uint32_t seed) {
    Builder b(seconds);
    Noise nz(seed);
    BandPass bp;
    for (size_t i = 0; i < b.n(); ++i) {
        double u = b.t(i) / seconds;
        // Swells in and fades out, the filter sweeping past like air around a moving object.
        float env = float(std::pow(std::sin(std::numbers::pi * u), 2));
        b.s[i] = bp(nz.next(), from + (to - from) * u, 0.4f) * env;
    }
    return finish(name, std::move(b.s));
}

ClipPtr stars() {
    Builder b(0.7);
    Noise pick(23);
    static constexpr int kSparkles = 6;
    double hz[kSparkles];
    for (double& h : hz) h = noteHz(84 + int((pick.next() + 1) * 6));
    for (size_t i = 0; i < b.n(); ++i) {
        double t = b.t(i);
        float v = 0;
        for (int k = 0; k < kSparkles; ++k) {
            double start = k * 0.08;
            if (t >= start) v += float(std::sin(kTwoPi * hz[k] * (t - start))) * expDecay(t - start, 0.07);
        }
        b.s[i] = v;
    }
    return finish("stars", std::move(b.s));
}

ClipPtr medalBar() {
    Builder b(0.8);
    Osc o, v;
    for (size_t i = 0; i < b.n(); ++i) {
        double t = b.t(i), u = t / 0.8;
        double hz = 300 * std::pow(4.0, u) * (1 + 0.01 * std::sin(kTwoPi * v.step(7)));
        b.s[i] = (tri(o.step(hz)) * 0.7f + saw(o.phase) * 0.3f) * float(std::min(1.0, (1 - u) * 6));
    }
    return finish("medal_bar", std::move(b.s));
}

}  // namespace

const char* effectName(int index) {
    static constexpr const char* kNames[kEffectCount] = {
        "click",       "crash", "jump_a",         "jump_b", "prop_destroyed", "thud",  "level_clear", "flip_a",
        "flip_b", "achievement", "coin", "countdown_beep", "go", "whoosh", "stars", "swish", "medal_bar"};
    return index >= 0 && index < kEffectCount ? kNames[index] : "";
}

ClipPtr makeEffect(int index) {
    switch (index) {
        case kClick: return click();
        case kCrash: return crash();
        case kJumpA: return jump("jump_a", 300, 700, false);
        case kJumpB: return jump("jump_b", 250, 600, true);
        case kPropDestroyed: return propDestroyed();
        case kThud: return thud();
        case kLevelClear: return levelClear();
        case kFlipA: return flip("flip_a", 400, 3000, 13);
        case kFlipB: return flip("flip_b", 3000, 400, 17);
        case kAchievement: return achievement();
        case kCoin: return coin();
        case kCountdownBeep: return tone("countdown_beep", 880, 0.2, 0.03);
        case kGo: return tone("go", 1760, 0.5, 0.1);
        case kWhoosh: return whoosh("whoosh", 0.5, 300, 2500, 31);
        case kStars: return stars();
        case kSwish: return whoosh("swish", 0.25, 2000, 6000, 37);
        case kMedalBar: return medalBar();
        default: return nullptr;
    }
}

ClipPtr makeEngineLoop() {
    // A whole number of firing cycles, with the noise made periodic too, so the loop has no seam.
    constexpr double kFiring = 40;  // Hz at pitch 1
    constexpr int kCycles = 20;
    Builder b(kCycles / kFiring);
    Noise nz(5);
    std::vector<float> grit(size_t(kRate / kFiring));
    for (float& g : grit) g = nz.next();
    for (size_t i = 0; i < b.n(); ++i) {
        double ph = std::fmod(b.t(i) * kFiring, 1.0);
        // Each firing rises fast and decays; built only from whole harmonics of the firing rate, so the
        // wave is continuous where the loop joins.
        float pulse = float(std::min(1.0, ph / 0.02)) * expDecay(ph, 0.12);
        float tone = sine(ph) * 0.5f + sine(ph * 2) * 0.3f + sine(ph * 3) * 0.2f;
        float g = grit[std::min(grit.size() - 1, size_t(ph * double(grit.size())))];
        b.s[i] = tone * (0.4f + 0.6f * pulse) + g * 0.15f * pulse;
    }
    return finish("engine_loop", std::move(b.s), 0.7f, false);
}

ClipPtr makeMusicLoop() {
    // Four bars of 4/4 at 120 bpm: a bass line, an arpeggiated lead and a kick and hat pattern.
    constexpr double kBeat = 0.5;
    constexpr int kBeats = 16;
    constexpr double kFade = 0.01;
    const size_t loopFrames = size_t(std::lround(kBeat * kBeats * kRate));
    Builder b(kBeat * kBeats + kFade);  // plays on past the end; the overhang is folded into the start
    static constexpr int kRoots[4] = {45, 41, 48, 43};  // A, F, C, G
    static constexpr int kArp[4] = {0, 7, 12, 16};
    Osc bass, lead, kick;
    Noise nz(3);
    LowPass hatFilter;
    for (size_t i = 0; i < b.n(); ++i) {
        double t = b.t(i);
        double beatPos = t / kBeat;
        int beat = int(beatPos);
        double inBeat = (beatPos - beat) * kBeat;
        int root = kRoots[(beat / 4) % 4];
        float bassV = saw(bass.step(noteHz(root))) * 0.35f * expDecay(inBeat, 0.3);
        double eighth = std::fmod(t, kBeat / 2);
        int step = int(t / (kBeat / 2)) % 4;
        float leadV = square(lead.step(noteHz(root + 24 + kArp[step])), 0.25) * 0.18f * expDecay(eighth, 0.12);
        float kickV = beat % 2 == 0 ? sine(kick.step(50 + 100 * expDecay(inBeat, 0.03))) * expDecay(inBeat, 0.12) : 0.f;
        float n = nz.next();
        float hatV = (n - hatFilter(n, 4000)) * 0.15f * expDecay(eighth, 0.02);
        b.s[i] = bassV + leadV + kickV * 0.6f + hatV;
    }
    // Crossfade the overhang into the first samples, so the wave that leaves the end is the one that
    // arrives at the start and the loop joins without a click.
    const size_t fade = b.n() - loopFrames;
    for (size_t i = 0; i < fade; ++i) {
        float g = float(i) / float(fade);
        b.s[i] = b.s[loopFrames + i] * (1 - g) + b.s[i] * g;
    }
    b.s.resize(loopFrames);
    return finish("music_loop", std::move(b.s), 0.6f, false);
}

}  // namespace rr::synth

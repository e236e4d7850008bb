/*
 * Synthesizes the game's sound effects, engine loop and music in code. Each recipe fills a
 * Builder's samples in a loop over time and passes them to finish() under the clip's name.
 * synthesized() makes the whole set once per process, and gameClips() puts it into a runtime's
 * ClipLibrary before returning that library. Noise sources take fixed seeds, so a recipe gives the
 * same clip each time.
 */
#include "game/core/game_sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "engine/audio/synth.h"

namespace rr::game {

using namespace synth;

namespace {

ClipPtr click(const char* name) {
    Builder b(0.05);
    Osc o;
    for (size_t i = 0; i < b.n(); ++i) b.s[i] = square(o.step(1200)) * expDecay(b.t(i), 0.012);
    return finish(name, std::move(b.s), 0.6f);
}

ClipPtr crash(const char* name) {
    Builder b(0.6);
    Noise nz(7);
    LowPass lp;
    Osc thump;
    for (size_t i = 0; i < b.n(); ++i) {
        double t = b.t(i);
        // The noise darkens as it fades: its cutoff falls from 2500 at the start to 1300 at 0.6
        // seconds, while the body below drops from 70 to 52 Hz.
        float noise = lp(nz.next(), 2500 - 2000 * t) * expDecay(t, 0.15);
        float body = sine(thump.step(70 - 30 * t)) * expDecay(t, 0.08);
        b.s[i] = noise * 1.2f + body;
    }
    return finish(name, std::move(b.s));
}

ClipPtr jump(const char* name, double from, double to, bool squareWave) {
    Builder b(0.25);
    Osc o;
    for (size_t i = 0; i < b.n(); ++i) {
        double t = b.t(i), u = t / 0.25;
        double hz = from + (to - from) * u;
        float v = squareWave ? square(o.step(hz), 0.3) : tri(o.step(hz));
        // The first factor fades to nothing at the clip's end, and the second ramps up over 10 ms
        // so the start does not click. Halfway through JumpA the pitch is 500 Hz at half level.
        b.s[i] = v * float(1 - u) * float(std::min(1.0, t / 0.01));
    }
    return finish(name, std::move(b.s), 0.7f);
}

ClipPtr propDestroyed(const char* name) {
    Builder b(0.5);
    Noise nz(11);
    BandPass bp;
    for (size_t i = 0; i < b.n(); ++i) {
        double t = b.t(i);
        // Splintering: short bursts that come ever sparser as the pieces settle.
        double burst = std::fmod(t, 0.04 + t * 0.12);
        float env = expDecay(burst, 0.01) * expDecay(t, 0.2);
        // The band's centre wobbles between 300 and 1500, which varies the colour of the bursts.
        b.s[i] = bp(nz.next(), 900 + 600 * std::sin(t * 40)) * env;
    }
    return finish(name, std::move(b.s));
}

ClipPtr thud(const char* name) {
    Builder b(0.15);
    Osc o;
    // The pitch sinks from 90 to 60 Hz over the 0.15 seconds; a much longer clip would take it
    // below zero.
    for (size_t i = 0; i < b.n(); ++i) b.s[i] = sine(o.step(90 - 200 * b.t(i))) * expDecay(b.t(i), 0.04);
    return finish(name, std::move(b.s));
}

/// Notes of `len` seconds in a row, each a square lead with a sine an octave below.
std::vector<float> melody(const std::vector<int>& notes, double len, double tail) {
    Builder b(double(notes.size()) * len + tail);
    Osc lead, sub;
    for (size_t i = 0; i < b.n(); ++i) {
        double t = b.t(i);
        // Past the last note's slot k stays on that note, so it rings on through the tail.
        // levelClear() has four notes of 0.15 seconds and a tail of 0.6: from 0.45 to 1.2 seconds
        // k is 3. The list must not be empty, as size() - 1 would wrap round.
        size_t k = std::min(notes.size() - 1, size_t(t / len));
        double local = t - double(k) * len;
        double hz = noteHz(notes[k]);
        bool last = k + 1 == notes.size();
        // local restarts with each note, and so does the decay. The last note takes its decay from
        // the tail instead, in levelClear() 0.24 against 0.09.
        float env = expDecay(local, last ? tail * 0.4 : len * 0.6);
        b.s[i] = (square(lead.step(hz), 0.25) * 0.6f + sine(sub.step(hz / 2)) * 0.4f) * env;
    }
    return b.s;
}

ClipPtr levelClear(const char* name) { return finish(name, melody({72, 76, 79, 84}, 0.15, 0.6)); }

ClipPtr flip(const char* name, double from, double to, uint32_t seed) {
    Builder b(0.4);
    Noise nz(seed);
    BandPass bp;
    Osc chime;
    for (size_t i = 0; i < b.n(); ++i) {
        double t = b.t(i), u = t / 0.4;
        float air = bp(nz.next(), from + (to - from) * u, 0.3f) * float(std::sin(std::numbers::pi * u));
        // The chime joins after 0.15 seconds at one and a half times the sweep's end: 4500 Hz for
        // FlipA, which rises to 3000, and 600 Hz for FlipB, which falls to 400.
        float ring = t > 0.15 ? sine(chime.step(to * 1.5)) * expDecay(t - 0.15, 0.08) : 0.f;
        b.s[i] = air + ring * 0.5f;
    }
    return finish(name, std::move(b.s));
}

ClipPtr achievement(const char* name) {
    Builder b(0.6);
    Osc a, c;
    for (size_t i = 0; i < b.n(); ++i) {
        double t = b.t(i);
        float first = sine(a.step(noteHz(88))) * expDecay(t, 0.12);
        // The second note has its own oscillator because the first is still fading when it enters.
        float second = t > 0.12 ? sine(c.step(noteHz(95))) * expDecay(t - 0.12, 0.18) : 0.f;
        b.s[i] = first + second;
    }
    return finish(name, std::move(b.s));
}

ClipPtr coin(const char* name) {
    Builder b(0.2);
    Osc o;
    for (size_t i = 0; i < b.n(); ++i) {
        double t = b.t(i);
        // One oscillator plays both notes, so the phase runs on unbroken when the pitch jumps at
        // 0.06 seconds.
        double hz = t < 0.06 ? noteHz(83) : noteHz(88);
        b.s[i] = square(o.step(hz)) * (t < 0.06 ? 1.f : expDecay(t - 0.06, 0.05));
    }
    return finish(name, std::move(b.s), 0.6f);
}

ClipPtr tone(const char* name, double hz, double seconds, double tau) {
    Builder b(seconds);
    Osc o;
    for (size_t i = 0; i < b.n(); ++i) {
        double t = b.t(i);
        // The overtone reads the phase just stepped, which locks it an octave above the main tone.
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
        // The squared sine is 0 at both ends and 1 in the middle. For Whoosh the centre there is
        // 1400, halfway from 300 to 2500.
        b.s[i] = bp(nz.next(), from + (to - from) * u, 0.4f) * env;
    }
    return finish(name, std::move(b.s));
}

ClipPtr stars(const char* name) {
    Builder b(0.7);
    Noise pick(23);
    static constexpr int kSparkles = 6;
    double hz[kSparkles];
    // A draw of 0 gives note 90 and a draw of -1 note 84. The fixed seed picks the same six
    // pitches each time.
    for (double& h : hz) h = noteHz(84 + int((pick.next() + 1) * 6));
    for (size_t i = 0; i < b.n(); ++i) {
        double t = b.t(i);
        float v = 0;
        for (int k = 0; k < kSparkles; ++k) {
            double start = k * 0.08;
            // Each sparkle counts time from its own start, so its sine begins at zero without a
            // click. They enter 0.08 seconds apart, the last at 0.4, and overlap as they fade.
            if (t >= start) v += float(std::sin(kTwoPi * hz[k] * (t - start))) * expDecay(t - start, 0.07);
        }
        b.s[i] = v;
    }
    return finish(name, std::move(b.s));
}

ClipPtr medalBar(const char* name) {
    Builder b(0.8);
    Osc o, v;
    for (size_t i = 0; i < b.n(); ++i) {
        double t = b.t(i), u = t / 0.8;
        // The power makes the rise even to the ear: 300 Hz at the start, 600 halfway and 1200 at
        // the end, with a 1% vibrato at 7 Hz.
        double hz = 300 * std::pow(4.0, u) * (1 + 0.01 * std::sin(kTwoPi * v.step(7)));
        // Full level for the first five sixths, then a straight fade to zero.
        b.s[i] = (tri(o.step(hz)) * 0.7f + saw(o.phase) * 0.3f) * float(std::min(1.0, (1 - u) * 6));
    }
    return finish(name, std::move(b.s));
}

/// Clips are immutable and the recipes deterministic, so one set serves every runtime of the process
/// instead of being made again for each scene build or test.
const std::vector<ClipPtr>& synthesized() {
    static const std::vector<ClipPtr> clips = [] {
        std::vector<ClipPtr> c;
        // The cast relies on the effects being numbered from 0 up to Count without gaps.
        for (int i = 0; i < int(SoundEffect::Count); ++i) c.push_back(makeSoundEffect(SoundEffect(i)));
        c.push_back(makeEngineLoop());
        c.push_back(makeMusicLoop());
        return c;
    }();
    return clips;
}

/// Present once the game's sounds are in the runtime's clip library.
struct GameClipsAdded : RuntimeService {
    // The constructor does the work, so asking for this service is what fills the library.
    explicit GameClipsAdded(Runtime& rt) {
        ClipLibrary& lib = rt.service<ClipLibrary>();
        for (const ClipPtr& c : synthesized()) lib.add(c);
    }
};

}  // namespace

ClipPtr makeSoundEffect(SoundEffect e) {
    const char* name = soundEffectName(e);
    switch (e) {
        case SoundEffect::Click: return click(name);
        case SoundEffect::Crash: return crash(name);
        case SoundEffect::JumpA: return jump(name, 300, 700, false);
        case SoundEffect::JumpB: return jump(name, 250, 600, true);
        case SoundEffect::PropDestroyed: return propDestroyed(name);
        case SoundEffect::Thud: return thud(name);
        case SoundEffect::LevelClear: return levelClear(name);
        case SoundEffect::FlipA: return flip(name, 400, 3000, 13);
        case SoundEffect::FlipB: return flip(name, 3000, 400, 17);
        case SoundEffect::Achievement: return achievement(name);
        case SoundEffect::Coin: return coin(name);
        case SoundEffect::CountdownBeep: return tone(name, 880, 0.2, 0.03);
        case SoundEffect::Go: return tone(name, 1760, 0.5, 0.1);
        case SoundEffect::Whoosh: return whoosh(name, 0.5, 300, 2500, 31);
        case SoundEffect::Stars: return stars(name);
        case SoundEffect::Swish: return whoosh(name, 0.25, 2000, 6000, 37);
        case SoundEffect::MedalBar: return medalBar(name);
        // An effect without a case gets null, which synthesized() would pass on to the library, so
        // a new effect needs its recipe above.
        default: return nullptr;
    }
}

ClipPtr makeEngineLoop() {
    // A whole number of firing cycles, with the noise made periodic too, so the loop has no seam.
    constexpr double kFiring = 40;  // Hz at pitch 1
    constexpr int kCycles = 20;
    Builder b(kCycles / kFiring);
    Noise nz(5);
    // One cycle's worth of noise, looked up by phase below so that each firing repeats the same
    // grit.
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
    return finish(kEngineLoopClip, std::move(b.s), 0.7f, false);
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
        // Each root lasts four beats. In the overhang beat is 16, which wraps to the first root,
        // so the overhang matches the bar it is blended into.
        int root = kRoots[(beat / 4) % 4];
        float bassV = saw(bass.step(noteHz(root))) * 0.35f * expDecay(inBeat, 0.3);
        double eighth = std::fmod(t, kBeat / 2);
        // Steps on every half beat, 0.25 seconds, so the four arpeggio notes span two beats. In
        // the first bar they start at 45 + 24 = 69.
        int step = int(t / (kBeat / 2)) % 4;
        float leadV = square(lead.step(noteHz(root + 24 + kArp[step])), 0.25) * 0.18f * expDecay(eighth, 0.12);
        // Sounds on even beats only, its pitch dropping from 150 towards 50 Hz for the punch.
        float kickV = beat % 2 == 0 ? sine(kick.step(50 + 100 * expDecay(inBeat, 0.03))) * expDecay(inBeat, 0.12) : 0.f;
        float n = nz.next();
        // Taking the low-passed noise from the same sample n leaves just the highs, so n is drawn
        // once and used twice.
        float hatV = (n - hatFilter(n, 4000)) * 0.15f * expDecay(eighth, 0.02);
        b.s[i] = bassV + leadV + kickV * 0.6f + hatV;
    }
    // Crossfade the overhang into the first samples, so the wave that leaves the end is the one that
    // arrives at the start and the loop joins without a click.
    const size_t fade = b.n() - loopFrames;
    for (size_t i = 0; i < fade; ++i) {
        float g = float(i) / float(fade);
        // At i = 0 the weight is all on the overhang, the sample that follows the loop's last one;
        // by the end of the fade the start's own samples have taken over.
        b.s[i] = b.s[loopFrames + i] * (1 - g) + b.s[i] * g;
    }
    // The overhang can be cut only now that it has been blended in. What remains is exactly 16
    // beats, 8 seconds.
    b.s.resize(loopFrames);
    return finish(kMusicLoopClip, std::move(b.s), 0.6f, false);
}

ClipLibrary& gameClips(Runtime& rt) {
    // Called for its side effect: the clips must be in the library before anyone looks one up.
    rt.service<GameClipsAdded>();
    return rt.service<ClipLibrary>();
}

std::vector<ClipPtr> soundEffectClips(Runtime& rt) {
    ClipLibrary& lib = gameClips(rt);
    std::vector<ClipPtr> out;
    // Pushed in enum order, so a clip's index in the result is its SoundEffect value.
    for (int i = 0; i < int(SoundEffect::Count); ++i) out.push_back(lib.get(soundEffectName(SoundEffect(i))));
    return out;
}

}  // namespace rr::game

/*
 * Measures the synthesised clips by their properties instead of comparing them with stored
 * waveforms. Small helpers walk the raw samples for loudness, offset and peak, and the tests hold
 * the results against limits. Effects must be the same object whether fetched by index or by name,
 * and loops must join end to start.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/clip_library.h"
#include "engine/audio/synth.h"

namespace rr {
namespace {

// Root mean square, summed in double to limit rounding over many samples. An empty clip gives 0
// instead of a division by zero, and so fails the audibility check.
float rms(const AudioClip& c) {
    double sum = 0;
    for (float v : c.samples) sum += double(v) * v;
    return c.samples.empty() ? 0.f : float(std::sqrt(sum / double(c.samples.size())));
}

float mean(const AudioClip& c) {
    double sum = 0;
    for (float v : c.samples) sum += v;
    return float(sum / double(c.samples.size()));
}

float peak(const AudioClip& c) {
    float m = 0;
    for (float v : c.samples) m = std::max(m, std::abs(v));
    return m;
}

TEST(SynthClips, EveryEffectHasItsLengthAndIsAudible) {
    struct Case {
        int index;
        const char* name;
        double seconds;
    };
    const Case cases[] = {
        {0, "click", 0.05},           {1, "crash", 0.6},         {2, "jump_a", 0.25},     {3, "jump_b", 0.25},
        {4, "prop_destroyed", 0.5},   {5, "thud", 0.15},         {6, "level_clear", 1.2}, {7, "flip_a", 0.4},
        {8, "flip_b", 0.4},           {9, "achievement", 0.6},   {10, "coin", 0.2},       {11, "countdown_beep", 0.2},
        {12, "go", 0.5},              {13, "whoosh", 0.5},       {14, "stars", 0.7},      {15, "swish", 0.25},
        {16, "medal_bar", 0.8},
    };
    Runtime rt;
    auto& lib = rt.service<ClipLibrary>();
    // Ties the table to the library: adding an effect without adding its row here fails at once.
    ASSERT_EQ(lib.effects().size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipPtr clip = lib.effect(c.index);
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->name, c.name);
        EXPECT_EQ(lib.get(c.name), clip);
        // One sample period of tolerance, because a clip can only be a whole number of samples
        // long.
        EXPECT_NEAR(clip->length(), c.seconds, 1.0 / AudioClip::kSampleRate);
        EXPECT_GT(rms(*clip), 0.02f);
        EXPECT_LE(peak(*clip), 1.f);
        EXPECT_LT(std::abs(mean(*clip)), 0.01f);  // an offset would thump on every start and stop
        // Effects fade in and out, so starting or ending one makes no click.
        EXPECT_LT(std::abs(clip->samples.front()), 0.01f);
        EXPECT_LT(std::abs(clip->samples.back()), 0.01f);
    }
    // Indices run from 0 to 16; one past either end gives an empty pointer.
    EXPECT_FALSE(lib.effect(17));
    EXPECT_FALSE(lib.effect(-1));
}

TEST(SynthClips, LoopsAreAudibleAndJoinWithoutAJump) {
    Runtime rt;
    auto& lib = rt.service<ClipLibrary>();
    for (const ClipPtr& clip : {lib.engineLoop(), lib.musicLoop()}) {
        ASSERT_TRUE(clip);
        SCOPED_TRACE(clip->name);
        EXPECT_GT(clip->length(), 0.2);
        EXPECT_GT(rms(*clip), 0.02f);
        EXPECT_LE(peak(*clip), 1.f);
        // The step from the last sample back to the first is no larger than steps inside the clip.
        float maxStep = 0;
        for (size_t i = 1; i < clip->samples.size(); ++i)
            maxStep = std::max(maxStep, std::abs(clip->samples[i] - clip->samples[i - 1]));
        // The limit comes from the clip itself: with a largest inner step of 0.1, a jump of 0.3 at
        // the join would fail.
        EXPECT_LE(std::abs(clip->samples.front() - clip->samples.back()), maxStep);
    }
    EXPECT_EQ(lib.get("engine_loop"), lib.engineLoop());
    EXPECT_EQ(lib.get("music_loop"), lib.musicLoop());
}

TEST(ClipLibrary, MissingNameIsReportedOnce) {
    Runtime rt;
    auto& lib = rt.service<ClipLibrary>();
    EXPECT_FALSE(lib.get("nope"));
    EXPECT_FALSE(lib.get("nope"));
    EXPECT_EQ(rt.log().count("no clip named \"nope\""), 1u);
}

}  // namespace
}  // namespace rr

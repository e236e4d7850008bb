/*
 * Judges the generated sounds by measuring their samples: loudness, peak, offset, length and the
 * values at both ends. One-shot effects have to begin and end near silence, while the engine and
 * music loops have to meet their own start smoothly. The effects are also looked up by name in the
 * runtime's ClipLibrary, which must hold the very same clips.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/core/game_sounds.h"

namespace rr::game {
namespace {

// An empty clip counts as silence, so it fails the loudness check instead of dividing by zero.
float rms(const AudioClip& c) {
    double sum = 0;
    for (float v : c.samples) sum += double(v) * v;
    return c.samples.empty() ? 0.f : float(std::sqrt(sum / double(c.samples.size())));
}

// Needs at least one sample: an empty clip would give 0 / 0, a NaN, which fails the comparison
// made with it.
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

TEST(GameSounds, EveryEffectHasItsLengthAndIsAudible) {
    struct Case {
        SoundEffect effect;
        const char* name;
        double seconds;
    };
    using enum SoundEffect;
    // The rows may stand in any order, because each clip is found by its enum value, which serves
    // as the index into the list.
    const Case cases[] = {
        {Click, "click", 0.05},
        {Crash, "crash", 0.6},
        {JumpA, "jump_a", 0.25},
        {JumpB, "jump_b", 0.25},
        {PropDestroyed, "prop_destroyed", 0.5},
        {Thud, "thud", 0.15},
        {LevelClear, "level_clear", 1.2},
        {FlipA, "flip_a", 0.4},
        {FlipB, "flip_b", 0.4},
        {Achievement, "achievement", 0.6},
        {Coin, "coin", 0.2},
        {CountdownBeep, "countdown_beep", 0.2},
        {Go, "go", 0.5},
        {Whoosh, "whoosh", 0.5},
        {Stars, "stars", 0.7},
        {Swish, "swish", 0.25},
        {MedalBar, "medal_bar", 0.8},
    };
    Runtime rt;
    const std::vector<ClipPtr> effects = soundEffectClips(rt);
    // The sizes must match before the loop, since the indexing there is unchecked.
    ASSERT_EQ(effects.size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipPtr clip = effects[size_t(c.effect)];
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->name, c.name);
        EXPECT_EQ(soundEffectName(c.effect), std::string(c.name));
        EXPECT_EQ(rt.service<ClipLibrary>().get(c.name), clip);
        // A clip holds a whole number of samples, so its length may miss the wanted seconds by up
        // to one sample.
        EXPECT_NEAR(clip->length(), c.seconds, 1.0 / AudioClip::kSampleRate);
        EXPECT_GT(rms(*clip), 0.02f);
        EXPECT_LE(peak(*clip), 1.f);
        EXPECT_LT(std::abs(mean(*clip)), 0.01f);  // an offset would thump on every start and stop
        // Effects fade in and out, so starting or ending one makes no click.
        EXPECT_LT(std::abs(clip->samples.front()), 0.01f);
        EXPECT_LT(std::abs(clip->samples.back()), 0.01f);
    }
    EXPECT_FALSE(makeSoundEffect(SoundEffect::Count));
    EXPECT_STREQ(soundEffectName(SoundEffect(-1)), "");
}

TEST(GameSounds, LoopsAreAudibleAndJoinWithoutAJump) {
    Runtime rt;
    ClipLibrary& lib = gameClips(rt);
    for (const ClipPtr& clip : {lib.get(kEngineLoopClip), lib.get(kMusicLoopClip)}) {
        ASSERT_TRUE(clip);
        SCOPED_TRACE(clip->name);
        EXPECT_GT(clip->length(), 0.2);
        EXPECT_GT(rms(*clip), 0.02f);
        EXPECT_LE(peak(*clip), 1.f);
        // The step from the last sample back to the first is no larger than steps inside the clip.
        float maxStep = 0;
        // The largest step between neighbours is the clip's own measure of smoothness. If it is
        // 0.05, a seam of 0.04 passes and one of 0.06 fails.
        for (size_t i = 1; i < clip->samples.size(); ++i)
            maxStep = std::max(maxStep, std::abs(clip->samples[i] - clip->samples[i - 1]));
        EXPECT_LE(std::abs(clip->samples.front() - clip->samples.back()), maxStep);
    }
}

}  // namespace
}  // namespace rr::game

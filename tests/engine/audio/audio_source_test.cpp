/*
 * Checks playback by rendering the mix by hand and comparing single output samples with products
 * of clip level and gains. The fixture owns a runtime with one source and puts the audio system in
 * pulled mode, so a test decides how far playback moves; one test switches that off and lets a
 * headless host drive time. Rendering moves the voices on, so the order of render calls matters
 * within a test. The last test leaves the mixer out and runs the sample ring between two threads.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/sample_ring.h"
#include "engine/core/host.h"

namespace rr {
namespace {

/// A clip of `frames` samples all at `level`: what comes out of the mix shows gains and timing exactly.
ClipPtr flat(size_t frames, float level, const char* name = "flat") {
    auto c = std::make_shared<AudioClip>();
    c->name = name;
    c->samples.assign(frames, level);
    return c;
}

struct AudioFixture : ::testing::Test {
    // Has to stay the first member: the references below are bound from it, in declaration order.
    Runtime rt;
    AudioSystem& audio = rt.service<AudioSystem>();
    GameObject& go = rt.createObject("Speaker");
    AudioSource& src = go.addComponent<AudioSource>();

    AudioFixture() { audio.setPulled(true); }  // the tests pull every sample themselves

    std::vector<float> render(size_t n) {
        std::vector<float> out(n);
        audio.render(out);
        return out;
    }
};

TEST_F(AudioFixture, PlaysAtVolumeTimesListenerUntilTheClipEnds) {
    src.setClip(flat(100, 0.5f));
    src.setVolume(0.5f);
    audio.setListenerVolume(0.8f);
    src.play();
    auto out = render(150);
    // 0.5 from the clip, times 0.5 and 0.8, is 0.2, the same value expected at sample 98. Sample
    // 100 is the first one past the 100-sample clip.
    EXPECT_FLOAT_EQ(out[0], 0.5f * 0.5f * 0.8f);
    EXPECT_FLOAT_EQ(out[98], 0.2f);
    EXPECT_FLOAT_EQ(out[100], 0.f);
    EXPECT_FALSE(src.isPlaying());
    EXPECT_EQ(audio.voiceCount(), 0u);
}

TEST_F(AudioFixture, VolumesClampToFullAndMuteSilences) {
    src.setClip(flat(100, 0.5f));
    src.loop = true;
    src.setVolume(7);  // a stored slider number used as a volume plays at full volume
    audio.setListenerVolume(3);
    EXPECT_FLOAT_EQ(src.volume(), 1.f);
    EXPECT_FLOAT_EQ(audio.listenerVolume(), 1.f);
    src.classDesc().field("pitch")->set(src, Value(9.f));  // writes by name clamp as well
    EXPECT_FLOAT_EQ(src.pitch(), 3.f);
    src.setPitch(1);
    src.play();
    EXPECT_FLOAT_EQ(render(10)[5], 0.5f);
    audio.setListenerVolume(0);
    EXPECT_FLOAT_EQ(render(10)[5], 0.f);
    audio.setListenerVolume(1);
    src.mute = true;
    EXPECT_FLOAT_EQ(render(10)[5], 0.f);
    EXPECT_TRUE(src.isPlaying());  // muted sources keep their place
}

TEST_F(AudioFixture, LoopWrapsAndPitchChangesTheRate) {
    auto ramp = std::make_shared<AudioClip>();
    for (int i = 0; i < 100; ++i) ramp->samples.push_back(float(i) / 100.f);
    src.setClip(ramp);
    src.loop = true;
    src.play();
    auto out = render(250);
    // Each ramp sample is its index over 100, so an output value tells the clip position: frame
    // 120 has wrapped to position 20, and frame 249, in the third pass, is at position 49.
    EXPECT_FLOAT_EQ(out[120], 0.2f);
    EXPECT_FLOAT_EQ(out[249], 0.49f);
    EXPECT_TRUE(src.isPlaying());

    src.loop = false;
    src.setPitch(2);
    // The looped voice stood at position 50 after 250 frames; playing again starts from 0, so at
    // two positions per frame, frame 10 reads position 20.
    src.play();
    out = render(60);
    EXPECT_FLOAT_EQ(out[10], 0.2f);  // twice as fast
    EXPECT_FLOAT_EQ(out[55], 0.f);   // so over in half the frames
    EXPECT_FALSE(src.isPlaying());
}

TEST_F(AudioFixture, OneShotsLayerOverTheMainVoiceAndEnd) {
    src.setClip(flat(1000, 0.1f));
    src.play();
    src.playOneShot(flat(50, 0.2f));
    src.playOneShot(flat(100, 0.3f), 0.5f);
    EXPECT_EQ(audio.voiceCount(), 3u);
    auto out = render(200);
    // The second one-shot is scaled by its own volume, 0.3 times 0.5. The 50-frame shot is gone by
    // frame 60 and the 100-frame one by frame 150.
    EXPECT_FLOAT_EQ(out[10], 0.1f + 0.2f + 0.15f);
    EXPECT_FLOAT_EQ(out[60], 0.1f + 0.15f);
    EXPECT_FLOAT_EQ(out[150], 0.1f);
    EXPECT_EQ(src.oneShotCount(), 0u);
    EXPECT_TRUE(src.isPlaying());
}

TEST_F(AudioFixture, InactiveObjectIsSilentAndPlayOnAwakeRestarts) {
    src.setClip(flat(1000, 0.5f));
    src.play();
    src.playOneShot(flat(1000, 0.25f));
    // Moves the main voice on to frame 300, so the zero time checked after reactivation shows a
    // restart and not a resume.
    render(300);
    go.setActive(false);
    EXPECT_FLOAT_EQ(render(10)[0], 0.f);
    src.play();
    src.playOneShot(flat(10, 0.25f));
    EXPECT_FLOAT_EQ(render(10)[0], 0.f);  // nothing starts while inactive
    EXPECT_EQ(audio.voiceCount(), 0u);

    go.setActive(true);  // play on awake: from the start, without the dropped one-shot
    EXPECT_TRUE(src.isPlaying());
    EXPECT_DOUBLE_EQ(src.time(), 0);
    EXPECT_FLOAT_EQ(render(10)[0], 0.5f);

    src.playOnAwake = false;
    go.setActive(false);
    go.setActive(true);
    EXPECT_FALSE(src.isPlaying());
}

TEST_F(AudioFixture, WithNobodyPullingPlaybackFollowsRealTime) {
    audio.setPulled(false);
    src.setClip(flat(AudioSystem::kSampleRate, 0.5f));  // one second
    src.play();
    src.playOneShot(flat(AudioSystem::kSampleRate / 10, 0.5f));
    HeadlessHost host(rt);
    rt.setTimeScale(0);  // sound keeps real time even while the game is paused
    host.seconds(0.5);
    EXPECT_EQ(src.oneShotCount(), 0u);
    EXPECT_NEAR(src.time(), 0.5, 0.02);
    // Brings the total to 1.1 s, past the end of the one-second clip.
    host.seconds(0.6);
    EXPECT_FALSE(src.isPlaying());
}

TEST(SampleRing, KeepsOrderAcrossThreadsAndWraps) {
    // Far smaller than the 20000 samples sent, so the storage is reused many times. Writes of up
    // to 24 and reads of up to 16 keep the two sides out of step.
    SampleRing ring(64);
    constexpr int kTotal = 20000;
    std::thread consumer([&] {
        std::vector<float> got;
        float buf[16];
        while (got.size() < size_t(kTotal)) {
            // Returns how many samples were copied; with none waiting the loop just asks again.
            size_t n = ring.read(buf);
            got.insert(got.end(), buf, buf + n);
        }
        for (int i = 0; i < kTotal; ++i)
            if (got[size_t(i)] != float(i)) {
                ADD_FAILURE() << "sample " << i << " read as " << got[size_t(i)];
                break;
            }
    });
    std::vector<float> chunk(24);
    for (int next = 0; next < kTotal;) {
        size_t n = std::min(chunk.size(), size_t(kTotal - next));
        for (size_t i = 0; i < n; ++i) chunk[i] = float(next + int(i));
        // A full ring may take only part of the chunk. Advancing by the accepted count makes the
        // next pass offer the remainder again, so no sample is skipped or sent twice.
        next += int(ring.write(std::span<const float>(chunk.data(), n)));
    }
    consumer.join();
    EXPECT_EQ(ring.size(), 0u);
    EXPECT_EQ(ring.write(std::vector<float>(100)), 64u);  // never more than it holds
}

}  // namespace
}  // namespace rr

#if RAMPRIDER_HAS_FRONTEND
#include "frontend/audio_device.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"

namespace rr {
namespace {

TEST(AudioDevice, DeviceThreadPullsTheMix) {
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");  // a device that consumes samples in real time, silently
    Runtime rt;
    auto clip = std::make_shared<AudioClip>();
    clip->samples.assign(size_t(AudioClip::kSampleRate) * 8, 0.25f);  // longer than the test, so time never wraps
    auto& src = rt.createObject("Music").addComponent<AudioSource>();
    src.setClip(clip);
    src.loop = true;
    src.play();
    {
        AudioDevice dev(rt);
        ASSERT_TRUE(dev.isOpen());
        EXPECT_TRUE(rt.service<AudioSystem>().pulled());
        for (int i = 0; i < 20; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            dev.update();
        }
        // About 0.2 s went to the device, plus what is buffered ahead.
        EXPECT_GT(src.time(), 0.1);
        EXPECT_LT(src.time(), 3.0);  // bounded by the time that passed, even on a loaded machine
    }
    EXPECT_FALSE(rt.service<AudioSystem>().pulled());
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "");
}

TEST(AudioDevice, WithoutASoundDeviceTheGameRunsSilently) {
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "no-such-driver");
    Runtime rt;
    AudioDevice dev(rt);
    dev.update();
    EXPECT_FALSE(dev.isOpen());
    EXPECT_FALSE(rt.service<AudioSystem>().pulled());  // playback keeps real time on its own
    EXPECT_EQ(rt.log().entries().size(), 1u);
    EXPECT_EQ(rt.log().entries()[0].level, LogLevel::Warning);
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "");
}

}  // namespace
}  // namespace rr
#endif

/*
 * Feeds SDL's audio callback from a ring that the game thread fills. The constructor opens the
 * device, fills the ring once and only then unpauses, so the first callback finds sound waiting.
 * From there update() renders the frames missing up to the target while pull() drains them on
 * SDL's thread, and atomics carry the mute flag and underrun count across. If the device fails to
 * open, update() returns at once.
 */
#include "frontend/audio_device.h"

#include <algorithm>
#include <cstring>
#include <fmt/format.h>

#include "engine/audio/audio_system.h"

namespace rr {
namespace {
constexpr int kDeviceBuffer = 1024;  // frames per device callback, about 23 ms
// Render this far ahead: two device buffers plus one slow frame, enough to ride out a 30 fps dip.
constexpr size_t kTargetFrames = 2 * kDeviceBuffer + AudioSystem::kSampleRate / 30;
}  // namespace

AudioDevice::AudioDevice(Runtime& rt)
    : rt_(rt), audio_(rt.service<AudioSystem>()), targetFrames_(kTargetFrames), ring_(kTargetFrames * 2) {
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            rt_.log().warning(fmt::format("audio: no sound system ({}); playing silently", SDL_GetError()));
            return;
        }
        ownsSubsystem_ = true;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = AudioSystem::kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = kDeviceBuffer;
    want.callback = &AudioDevice::pull;
    want.userdata = this;
    // No allowed changes: SDL converts our mono floats to whatever the hardware takes.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        rt_.log().warning(fmt::format("audio: no sound device ({}); playing silently", SDL_GetError()));
        return;
    }
    audio_.setPulled(true);
    update();
    SDL_PauseAudioDevice(device_, 0);
}

AudioDevice::~AudioDevice() {
    if (device_) {
        // Closing stops the callback first, so pull() cannot run while the ring and the atomics
        // are being destroyed.
        SDL_CloseAudioDevice(device_);
        audio_.setPulled(false);
    }
    if (ownsSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioDevice::update() {
    if (!device_) return;
    size_t queued = ring_.size();
    if (queued >= targetFrames_) return;
    scratch_.resize(targetFrames_ - queued);
    audio_.render(scratch_);
    ring_.write(scratch_);
}

void AudioDevice::pull(void* self, Uint8* stream, int len) {
    auto* d = static_cast<AudioDevice*>(self);
    auto* out = reinterpret_cast<float*>(stream);
    size_t want = size_t(len) / sizeof(float);
    size_t got = d->ring_.read({out, want});
    // A short read is padded with silence: with 1024 wanted and 600 read, the last 424 floats are
    // zeroed.
    if (got < want) {
        std::memset(out + got, 0, (want - got) * sizeof(float));
        d->underruns_.fetch_add(1, std::memory_order_relaxed);
    }
    // Muting comes after the read, so the ring keeps draining.
    if (d->muted_.load(std::memory_order_relaxed)) std::memset(out, 0, want * sizeof(float));
}

}  // namespace rr

#pragma once
#include <SDL.h>

#include <atomic>
#include <vector>

#include "engine/audio/sample_ring.h"
#include "engine/core/runtime.h"

namespace rr {

class AudioSystem;

/// Plays the runtime's mix through the default sound device. The game thread renders ahead into a
/// lock-free ring in `update()`; the device's own thread only copies out of it. Without a sound
/// device the game runs silently after one logged warning. Must not outlive its runtime.
class AudioDevice {
public:
    explicit AudioDevice(Runtime& rt);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    bool isOpen() const { return device_ != 0; }
    /// Tops the ring up to the target latency; call once a frame on the game thread.
    void update();
    /// Plays silence while set (the window is in the background); the mix runs on unheard.
    void setMuted(bool on) { muted_.store(on, std::memory_order_relaxed); }
    bool muted() const { return muted_.load(std::memory_order_relaxed); }
    /// Times the device found the ring empty (the game stalled longer than the buffered sound).
    uint64_t underruns() const { return underruns_.load(std::memory_order_relaxed); }

private:
    static void pull(void* self, Uint8* stream, int len);

    Runtime& rt_;
    AudioSystem& audio_;
    SDL_AudioDeviceID device_ = 0;
    bool ownsSubsystem_ = false;
    size_t targetFrames_ = 0;
    SampleRing ring_;
    std::vector<float> scratch_;
    std::atomic<uint64_t> underruns_{0};
    std::atomic<bool> muted_{false};
};

}  // namespace rr

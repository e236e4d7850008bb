#pragma once
#include <cstddef>
#include <span>
#include <vector>

#include "engine/core/runtime.h"

namespace rr {

class AudioSource;

/// The mix of every enabled audio source, scaled by the listener volume. It is pulled in blocks of
/// samples: the front end's device renders what its buffer needs each frame, tests render directly.
/// With nothing pulling, playback still advances with real time so one-shots end and loops keep
/// their place, just as they would if someone were listening.
class AudioSystem : public RuntimeService {
public:
    static constexpr int kSampleRate = 44100;

    explicit AudioSystem(Runtime& rt) : rt_(rt) {}

    /// The global listener volume, 0..1.
    float listenerVolume() const { return listenerVolume_; }
    void setListenerVolume(float v);

    /// Mixes the next `out.size()` mono samples (clamped to -1..1) and advances every voice.
    void render(std::span<float> out);
    /// Advances every voice by `frames` samples without mixing.
    void skip(size_t frames);

    /// Paused, the mix is silent and every voice keeps its place until it is resumed.
    bool paused() const { return paused_; }
    void setPaused(bool p) { paused_ = p; }

    /// A device that pulls samples turns the real-time advance off.
    void setPulled(bool pulled) { pulled_ = pulled; }
    bool pulled() const { return pulled_; }

    /// Voices playing now: main voices and one-shots.
    size_t voiceCount() const;

    void endOfFrame() override;

private:
    bool paused_ = false;
    friend class AudioSource;
    void add(AudioSource* s);
    void remove(AudioSource* s);
    void mix(float* out, size_t frames);

    Runtime& rt_;
    std::vector<AudioSource*> sources_;
    float listenerVolume_ = 1.f;
    bool pulled_ = false;
    double pendingFrames_ = 0;
};

}  // namespace rr

/*
 * Holds the play state of one source's voices without touching any samples. onEnable registers the
 * source with the AudioSystem, whose mix then reads and moves pos_, playing_ and the one-shots
 * directly; onDisable takes it out again. system_ is set only between those two calls, so play and
 * playOneShot do nothing outside them.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>

#include "engine/audio/audio_system.h"
#include "engine/core/runtime.h"

namespace rr {

RR_DESCRIBE(AudioSource, Component) {
    d.prop("volume", [](const AudioSource& s) { return s.volume(); }, [](AudioSource& s, float v) { s.setVolume(v); });
    d.prop("pitch", [](const AudioSource& s) { return s.pitch(); }, [](AudioSource& s, float p) { s.setPitch(p); });
    d.get("isPlaying", [](const AudioSource& s) { return s.isPlaying(); });
    d.get("clip", [](const AudioSource& s) { return s.clip() ? s.clip()->name : std::string(); });
    d.field("loop", &AudioSource::loop);
    d.field("playOnAwake", &AudioSource::playOnAwake);
    d.field("mute", &AudioSource::mute);
    d.op("Play", &AudioSource::play);
    d.op("Stop", &AudioSource::stop);
    d.op("Pause", &AudioSource::pause);
    d.op("UnPause", &AudioSource::unPause);
}

void AudioSource::setClip(ClipPtr c) {
    // The position counts frames of the old clip, so it is reset before the swap; a source that
    // was playing needs a new play().
    stop();
    clip_ = std::move(c);
}

void AudioSource::setVolume(float v) { volume_ = std::clamp(v, 0.f, 1.f); }
void AudioSource::setPitch(float p) { pitch_ = std::clamp(p, 0.f, 3.f); }

void AudioSource::play() {
    if (!system_ || !clip_) return;
    playing_ = true;
    paused_ = false;
    pos_ = 0;
}

void AudioSource::stop() {
    playing_ = false;
    paused_ = false;
    pos_ = 0;
}

void AudioSource::pause() {
    if (playing_) paused_ = true;
}
void AudioSource::unPause() { paused_ = false; }

double AudioSource::time() const { return clip_ ? pos_ / clip_->sampleRate : 0; }
void AudioSource::setTime(double seconds) {
    // Positions are kept in clip frames: 0.5 s of a 44100 Hz clip is frame 22050. A time past the
    // end lands on frames(), where the next mix ends a playing voice or wraps a loop.
    if (clip_) pos_ = std::clamp(seconds * clip_->sampleRate, 0.0, double(clip_->frames()));
}

void AudioSource::playOneShot(ClipPtr c, float volumeScale) {
    if (!system_ || !c || c->samples.empty()) return;
    oneShots_.push_back({std::move(c), 0, std::max(0.f, volumeScale)});
}

void AudioSource::onEnable() {
    system_ = &runtime().service<AudioSystem>();
    system_->add(this);
    if (playOnAwake && clip_) play();
}

void AudioSource::onDisable() {
    // Without this, a source that does not play on awake would carry on from its old position when
    // enabled again.
    stop();
    oneShots_.clear();
    if (system_) system_->remove(this);
    system_ = nullptr;
}

}  // namespace rr

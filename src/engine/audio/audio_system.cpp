/*
 * Mixes the voices of the registered sources into one mono stream. render and skip both go through
 * mix, which hands each voice to playVoice; a null buffer moves the positions without output.
 * endOfFrame uses skip to keep time while no device pulls. The mix writes the sources' own
 * positions and clears playing_ when a main voice runs out.
 */
#include "engine/audio/audio_system.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_source.h"

namespace rr {
namespace {

/// Adds `frames` samples of `clip` from `pos` at `rate` clip frames per output frame into `out`
/// (null: advance only). Returns false once a non-looping voice has run off its end.
bool playVoice(const AudioClip& clip, double& pos, double rate, bool loop, float gain, float* out, size_t frames) {
    const std::vector<float>& s = clip.samples;
    const size_t n = s.size();
    if (n == 0) return false;
    // A muted voice still moves, so unmuting finds it where it would have been.
    if (!out || gain == 0.f) {
        pos += rate * double(frames);
        if (pos < double(n)) return true;
        if (!loop) return false;
        // One step can pass several loops: a 100-frame clip at 90 moved by 250 reaches 340 and
        // wraps to 40.
        pos = std::fmod(pos, double(n));
        return true;
    }
    for (size_t i = 0; i < frames; ++i) {
        if (pos >= double(n)) {
            if (!loop) return false;
            pos = std::fmod(pos, double(n));
        }
        size_t k = size_t(pos);
        // Positions fall between samples; at 2.25 the output is three quarters of s[2] and one
        // quarter of s[3].
        float frac = float(pos - double(k));
        // A loop blends its last sample into its first; a one-off fades into silence.
        float next = k + 1 < n ? s[k + 1] : (loop ? s[0] : 0.f);
        out[i] += (s[k] + (next - s[k]) * frac) * gain;
        pos += rate;
    }
    return pos < double(n) || loop;
}

}  // namespace

void AudioSystem::setListenerVolume(float v) { listenerVolume_ = std::clamp(v, 0.f, 1.f); }

void AudioSystem::add(AudioSource* s) {
    // A source listed twice would be mixed twice and advance at double speed.
    if (std::find(sources_.begin(), sources_.end(), s) == sources_.end()) sources_.push_back(s);
}

void AudioSystem::remove(AudioSource* s) { std::erase(sources_, s); }

size_t AudioSystem::voiceCount() const {
    size_t n = 0;
    for (auto* s : sources_) n += (s->isPlaying() ? 1 : 0) + s->oneShots_.size();
    return n;
}

void AudioSystem::render(std::span<float> out) {
    std::fill(out.begin(), out.end(), 0.f);
    mix(out.data(), out.size());
    // Clamped only after the whole sum, since voices that are each in range can add up beyond it.
    for (float& v : out) v = std::clamp(v, -1.f, 1.f);
}

void AudioSystem::skip(size_t frames) { mix(nullptr, frames); }

void AudioSystem::mix(float* out, size_t frames) {
    if (paused_) return;
    for (AudioSource* s : sources_) {
        float gain = s->mute ? 0.f : s->volume_ * listenerVolume_;
        if (s->playing_ && !s->paused_ && s->clip_) {
            // Converts between sample rates as well as pitch: a 22050 Hz clip at pitch 1 moves 0.5
            // frames per output sample.
            double rate = double(s->pitch_) * s->clip_->sampleRate / kSampleRate;
            if (!playVoice(*s->clip_, s->pos_, rate, s->loop, gain, out, frames)) {
                s->playing_ = false;
                s->pos_ = 0;
            }
        }
        auto& shots = s->oneShots_;
        for (size_t i = 0; i < shots.size();) {
            auto& v = shots[i];
            double rate = double(s->pitch_) * v.clip->sampleRate / kSampleRate;
            if (playVoice(*v.clip, v.pos, rate, false, gain * v.gain, out, frames)) {
                ++i;
            } else {
                // The last voice fills the gap and i stays put, so the moved voice still gets its
                // turn in this block.
                shots[i] = std::move(shots.back());
                shots.pop_back();
            }
        }
    }
}

void AudioSystem::endOfFrame() {
    if (pulled_) return;
    pendingFrames_ += rt_.time().unscaledDeltaTime * kSampleRate;
    auto whole = size_t(pendingFrames_);
    // The fraction waits for later frames: at 144 frames a second each is worth 306.25 samples, so
    // 306 are skipped and about every fourth frame skips 307.
    pendingFrames_ -= double(whole);
    if (whole) skip(whole);
}

}  // namespace rr

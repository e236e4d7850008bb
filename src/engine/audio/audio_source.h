#pragma once
#include <vector>

#include "engine/audio/clip.h"
#include "engine/core/object.h"

namespace rr {

class AudioSystem;

/// Plays a clip into the mix: one main voice (play, stop, pause, loop) plus any number of
/// fire-and-forget one-shots. Like any sound in a scene it falls silent when its object goes inactive:
/// every voice stops, and a source set to play on awake starts again when the object comes back.
class AudioSource : public Component {
    RR_COMPONENT(AudioSource)
public:
    void setClip(ClipPtr c);
    const ClipPtr& clip() const { return clip_; }

    /// 0..1; larger values play at full volume.
    float volume() const { return volume_; }
    void setVolume(float v);
    /// Playback rate: 2 plays an octave up and twice as fast. Kept within 0..3.
    float pitch() const { return pitch_; }
    void setPitch(float p);

    bool loop = false;
    bool playOnAwake = true;
    bool mute = false;

    /// Starts the clip from the beginning (ignored while the object is inactive or without a clip).
    void play();
    void stop();
    void pause();
    void unPause();
    bool isPlaying() const { return playing_ && !paused_; }
    /// Playback position of the main voice in seconds of the clip.
    double time() const;
    void setTime(double seconds);

    /// Plays `c` once over whatever else this source plays, at volume × `volumeScale`.
    void playOneShot(ClipPtr c, float volumeScale = 1.f);
    size_t oneShotCount() const { return oneShots_.size(); }

protected:
    void onEnable() override;
    void onDisable() override;

private:
    friend class AudioSystem;
    struct Voice {
        ClipPtr clip;
        double pos = 0;  // in clip frames
        float gain = 1;
    };

    ClipPtr clip_;
    float volume_ = 1.f;
    float pitch_ = 1.f;
    bool playing_ = false;
    bool paused_ = false;
    double pos_ = 0;
    std::vector<Voice> oneShots_;
    AudioSystem* system_ = nullptr;  // set while enabled
};

}  // namespace rr

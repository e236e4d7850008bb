#pragma once
#include <string_view>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/audio/clip.h"
#include "engine/core/object.h"
#include "engine/core/statics.h"
#include "engine/ui/selectable.h"
#include "game/core/pref_keys.h"
#include "game/core/sound_effects.h"

namespace rr::game {

/// The sound and music switches, the two volume sliders and the one-shot effect player of a scene.
/// Every scene with sound has one; each applies the stored settings when it starts.
class SoundManager : public Component {
    RR_COMPONENT(SoundManager)
public:
    static inline Published<SoundManager> instance;

    static constexpr std::string_view _SOUND_PP = keys::kSound;
    static constexpr std::string_view _MUSIC_PP = keys::kMusic;
    static constexpr std::string_view _MUSIC_VOLUME_PP = keys::kMusicVolume;
    static constexpr std::string_view _SOUND_VOLUME_PP = keys::kSoundVolume;

    /// Effect clips in the order of SoundEffect.
    std::vector<ClipPtr> audioClips;
    Ref<AudioSource> sceneAudioSource;
    Ref<ui::Slider> musicVolumeSlider;
    Ref<ui::Slider> soundVolumeSlider;
    Ref<GameObject> SoundOnButton;
    Ref<GameObject> SoundOffButton;
    Ref<GameObject> MusicOnButton;
    Ref<GameObject> MusicOffButton;
    Ref<GameObject> Music;
    /// Further sources that follow the effects switch (engine loops, ambience).
    std::vector<Ref<GameObject>> allaudioSources;
    /// Slider changes are saved only while this is set; off while the sliders are being initialised.
    bool checkValueChanged = false;

    void PlayAudioSimple(int index);
    void PlayAudio(int index);
    void PlayAudio(int index, float newVolume);
    void PlayAudioSimple(SoundEffect e) { PlayAudioSimple(int(e)); }
    void PlayAudio(SoundEffect e) { PlayAudio(int(e)); }
    void PlayAudio(SoundEffect e, float newVolume) { PlayAudio(int(e), newVolume); }
    void PlayJumpSound();
    void SetSound(int choice);
    void SetMusic(int choice);
    void SetMusicVolume();
    void SetSoundVolume();

    /// What the effect player has started, for scripts, tests and the debug views: the last effect's
    /// index (-1 before any) and scaled time, and how often each index has played.
    int lastEffect() const { return lastEffect_; }
    double lastEffectTime() const { return lastEffectTime_; }
    int timesPlayed(int index) const;

protected:
    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    /// Effects play at a whole-number pitch drawn from [1, 2), which leaves only 1.
    float drawPitch();
    void playClip(int index);
    AudioSource* musicSource() const;
    float musicLevel() const;
    float soundLevel() const;

    int lastEffect_ = -1;
    double lastEffectTime_ = 0;
    std::vector<int> playCounts_;
};

/// Plays an effect through the scene's sound manager, when the scene has one.
void playSound(int index);
inline void playSound(SoundEffect e) { playSound(int(e)); }

}  // namespace rr::game

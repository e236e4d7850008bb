/*
 * Applies the stored sound and music settings to a scene and plays its one-shot effects. start()
 * restores the switches and volumes; after that the Set methods change the scene and store the
 * values they accept. The Play methods prepare the shared sceneAudioSource and hand the index to
 * playClip, which checks, plays and records it. The music slider drives the Music object's own
 * source, while the sound slider drives the AudioSystem's listener volume.
 */
#include "game/core/sound_manager.h"

#include <fmt/format.h>

#include "engine/audio/audio_system.h"
#include "engine/core/runtime.h"
#include "game/core/player_prefs.h"
#include "game/core/show.h"

namespace rr::game {

// The two volume getters read the sliders alone and give 0 without one, unlike musicLevel and
// soundLevel, which fall back to the stored value.
RR_DESCRIBE(SoundManager, Component) {
    d.ref("sceneAudioSource", &SoundManager::sceneAudioSource)
        .ref("musicVolumeSlider", &SoundManager::musicVolumeSlider)
        .ref("soundVolumeSlider", &SoundManager::soundVolumeSlider)
        .ref("SoundOnButton", &SoundManager::SoundOnButton)
        .ref("SoundOffButton", &SoundManager::SoundOffButton)
        .ref("MusicOnButton", &SoundManager::MusicOnButton)
        .ref("MusicOffButton", &SoundManager::MusicOffButton)
        .ref("Music", &SoundManager::Music)
        .ref("allaudioSources", &SoundManager::allaudioSources)
        .field("checkValueChanged", &SoundManager::checkValueChanged)
        .get("audioClips", [](const SoundManager& s) { return int(s.audioClips.size()); })
        .get("lastEffect", [](const SoundManager& s) { return s.lastEffect(); })
        .get("lastEffectTime", [](const SoundManager& s) { return float(s.lastEffectTime()); })
        .get("musicVolume",
             [](const SoundManager& s) { return s.musicVolumeSlider ? s.musicVolumeSlider->value() : 0.f; })
        .get("soundVolume",
             [](const SoundManager& s) { return s.soundVolumeSlider ? s.soundVolumeSlider->value() : 0.f; });
    // Both names are overloaded, so the casts select the versions that take a plain index.
    d.op("PlayAudioSimple", static_cast<void (SoundManager::*)(int)>(&SoundManager::PlayAudioSimple))
        .op("PlayAudio", static_cast<void (SoundManager::*)(int)>(&SoundManager::PlayAudio))
        .op("PlayJumpSound", &SoundManager::PlayJumpSound)
        .op("SetSound", &SoundManager::SetSound)
        .op("SetMusic", &SoundManager::SetMusic)
        .op("SetMusicVolume", &SoundManager::SetMusicVolume)
        .op("SetSoundVolume", &SoundManager::SetSoundVolume);
}

// The first manager to wake stays published; a later one does not replace it.
void SoundManager::awake() {
    if (!instance) instance.set(this);
}

void SoundManager::onDestroy() {
    instance.clearIf(this);
}

// The flag stays false until the sliders hold their stored values. With nothing stored, both
// switches start on, music at 4 (volume 0.4) and sound at 10 (volume 1.0).
void SoundManager::start() {
    checkValueChanged = false;
    SetSound(PlayerPrefs::GetInt(_SOUND_PP, 1));
    SetMusic(PlayerPrefs::GetInt(_MUSIC_PP, 1));
    SetMusicVolume();
    SetSoundVolume();
    // Moving the sliders fires their change handlers, which must not write the values back yet.
    if (musicVolumeSlider) musicVolumeSlider->setValue(float(PlayerPrefs::GetInt(_MUSIC_VOLUME_PP, 4)));
    if (soundVolumeSlider) soundVolumeSlider->setValue(float(PlayerPrefs::GetInt(_SOUND_VOLUME_PP, 10)));
    // Set directly, because the change handlers return early while the flag is off and also when
    // there is no slider.
    if (AudioSource* m = musicSource()) m->setVolume(musicLevel() / 10.f);
    runtime().service<AudioSystem>().setListenerVolume(soundLevel() / 10.f);
    checkValueChanged = true;
}

// A scene without a slider (a settings group that has not been built) still plays at the stored level.
float SoundManager::musicLevel() const {
    return musicVolumeSlider ? musicVolumeSlider->value() : float(PlayerPrefs::GetInt(_MUSIC_VOLUME_PP, 4));
}

float SoundManager::soundLevel() const {
    return soundVolumeSlider ? soundVolumeSlider->value() : float(PlayerPrefs::GetInt(_SOUND_VOLUME_PP, 10));
}

// Null when Music is unset, so callers test the result before using it.
AudioSource* SoundManager::musicSource() const {
    return Music ? Music->getComponent<AudioSource>() : nullptr;
}

// Values other than 0 and 1 are ignored and leave both the scene and the stored switch as they
// were.
void SoundManager::SetSound(int choice) {
    if (choice != 0 && choice != 1) return;
    bool on = choice == 1;
    // The button shown is the one that flips the switch.
    show(SoundOnButton, !on);
    show(SoundOffButton, on);
    for (auto& go : allaudioSources) show(go, on);
    PlayerPrefs::SetInt(_SOUND_PP, choice);
}

void SoundManager::SetMusic(int choice) {
    if (choice != 0 && choice != 1) return;
    bool on = choice == 1;
    show(MusicOnButton, !on);
    show(MusicOffButton, on);
    show(Music, on);
    PlayerPrefs::SetInt(_MUSIC_PP, choice);
}

// The stored value drops the fraction but the source keeps it: a slider at 7.5 saves 7 and plays
// at 0.75.
void SoundManager::SetMusicVolume() {
    if (!checkValueChanged || !musicVolumeSlider) return;
    float v = musicVolumeSlider->value();
    PlayerPrefs::SetInt(_MUSIC_VOLUME_PP, int(v));
    if (AudioSource* m = musicSource()) m->setVolume(v / 10.f);
}

void SoundManager::SetSoundVolume() {
    if (!checkValueChanged || !soundVolumeSlider) return;
    float v = soundVolumeSlider->value();
    PlayerPrefs::SetInt(_SOUND_VOLUME_PP, int(v));
    runtime().service<AudioSystem>().setListenerVolume(v / 10.f);
}

float SoundManager::drawPitch() {
    return float(runtime().random().range(1, 2));
}

// Callers must have checked sceneAudioSource. A bad index or an empty clip slot is logged and
// leaves the last effect and the counts unchanged.
void SoundManager::playClip(int index) {
    if (index < 0 || size_t(index) >= audioClips.size() || !audioClips[size_t(index)]) {
        runtime().log().error(
            fmt::format("SoundManager on '{}' has no effect clip {}", gameObject().path(), index));
        return;
    }
    sceneAudioSource->playOneShot(audioClips[size_t(index)]);
    lastEffect_ = index;
    lastEffectTime_ = runtime().time().time;
    // The counts grow on demand: playing 16 first makes 17 entries, the others zero.
    if (playCounts_.size() <= size_t(index)) playCounts_.resize(size_t(index) + 1);
    ++playCounts_[size_t(index)];
}

// An index beyond the counts has not been played yet, so it gives 0 like a negative one.
int SoundManager::timesPlayed(int index) const {
    return index >= 0 && size_t(index) < playCounts_.size() ? playCounts_[size_t(index)] : 0;
}

void SoundManager::PlayAudioSimple(int index) {
    if (!sceneAudioSource) return;
    sceneAudioSource->setPitch(1);
    sceneAudioSource->setVolume(1);
    playClip(index);
}

// Leaves the volume as the last call set it: after PlayAudio(i, 0.5f) this one also plays at 0.5.
void SoundManager::PlayAudio(int index) {
    if (!sceneAudioSource) return;
    sceneAudioSource->setPitch(drawPitch());
    playClip(index);
}

void SoundManager::PlayAudio(int index, float newVolume) {
    if (!sceneAudioSource) return;
    sceneAudioSource->setVolume(newVolume);
    sceneAudioSource->setPitch(drawPitch());
    playClip(index);
}

void SoundManager::PlayJumpSound() {
    if (!sceneAudioSource) return;
    sceneAudioSource->setVolume(1);
    sceneAudioSource->setPitch(drawPitch());
    // The upper bound is exclusive, so the + 1 keeps JumpB in the draw: range(2, 4) gives 2 or 3.
    playClip(runtime().random().range(int(SoundEffect::JumpA), int(SoundEffect::JumpB) + 1));
}

void playSound(int index) {
    if (SoundManager* sm = SoundManager::instance.get()) sm->PlayAudio(index);
}

}  // namespace rr::game

/*
 * Builds a scene's sound objects and, separately, the controls that operate them. The manager has
 * to exist before its settings group, which binds sliders and buttons to the manager's handlers by
 * name and stores references to them back in the manager.
 */
#include "game/scenes/sound_setup.h"

#include "engine/audio/audio_source.h"
#include "game/core/game_sounds.h"
#include "game/core/ui_build.h"

namespace rr::game::build {

SoundManager& soundManager(Runtime& rt) {
    GameObject& go = rt.createObject("SoundManager");
    auto& sm = go.addComponent<SoundManager>();
    sm.audioClips = soundEffectClips(rt);

    // Effects get a source of their own, apart from the music, and playOnAwake is off so that it
    // makes no sound merely because the scene starts.
    auto& effects = rt.createObject("sceneAudioSource", &go.transform()).addComponent<AudioSource>();
    effects.playOnAwake = false;
    sm.sceneAudioSource = &effects;

    GameObject& music = rt.createObject("Music", &go.transform());
    auto& src = music.addComponent<AudioSource>();
    src.setClip(gameClips(rt).get(kMusicLoopClip));
    src.loop = true;
    // Here the manager receives the whole object, whereas for effects it receives the source
    // component.
    sm.Music = &music;
    return sm;
}

namespace {

// The track image carries the slider itself, with the fill and the handle as its children.
// `handler` must be the name of a handler the manager offers, since it is bound by name.
ui::Slider& volumeSlider(Runtime& rt, const std::string& name, GameObject& parent, Vec2 pos, SoundManager& sm,
                         const std::string& handler) {
    ui::Image& track = image(rt, name, parent, pos, {360, 24}, Color{0.2f, 0.2f, 0.25f, 1});
    auto& slider = track.gameObject().addComponent<ui::Slider>();
    slider.minValue = 0;
    slider.maxValue = 10;
    slider.wholeNumbers = true;
    ui::Image& fill = image(rt, "Fill", track.gameObject(), {}, {}, Color{0.95f, 0.55f, 0.1f, 1});
    // The fill lies over the track, so it must not take pointer hits meant for the slider beneath
    // it.
    fill.raycastTarget = false;
    slider.fillRect = fill.gameObject().getComponent<ui::RectTransform>();
    ui::Image& handle = image(rt, "Handle", track.gameObject(), {}, {28, 40}, Color::white());
    slider.handleRect = handle.gameObject().getComponent<ui::RectTransform>();
    // Bound last, so setting the range above cannot call into the manager while the slider is half
    // built.
    slider.onValueChanged.push_back(ui::Binding::to(sm, handler));
    return slider;
}

}  // namespace

GameObject& soundSettings(Runtime& rt, GameObject& parent, SoundManager& sm) {
    GameObject& group = stretched(rt, "SoundSettings", parent).gameObject();
    text(rt, "MusicLabel", group, {-300, 60}, {200, 40}, "MUSIC", type::kSmall);
    sm.musicVolumeSlider = &volumeSlider(rt, "musicVolumeSlider", group, {0, 60}, sm, "SetMusicVolume");
    text(rt, "SoundLabel", group, {-300, -20}, {200, 40}, "SOUND", type::kSmall);
    sm.soundVolumeSlider = &volumeSlider(rt, "soundVolumeSlider", group, {0, -20}, sm, "SetSoundVolume");
    // The button on show is the one that flips the switch, so "on" buttons switch on and "off" off.
    auto switchButton = [&](const std::string& name, float y, const std::string& label, const std::string& op,
                            int choice) {
        // The on and off buttons of a pair share one spot (x 280, same y), so only one of them
        // should be active at a time; this function does not pick which. Both call the same
        // handler and differ only in the argument, 1 for on and 0 for off.
        return Ref<GameObject>(
            button(rt, name, group, {280, y}, {140, 48}, label, sm, op, Value(choice)).gameObject());
    };
    sm.MusicOnButton = switchButton("MusicOnButton", 60, "MUSIC ON", "SetMusic", 1);
    sm.MusicOffButton = switchButton("MusicOffButton", 60, "MUSIC OFF", "SetMusic", 0);
    sm.SoundOnButton = switchButton("SoundOnButton", -20, "SOUND ON", "SetSound", 1);
    sm.SoundOffButton = switchButton("SoundOffButton", -20, "SOUND OFF", "SetSound", 0);
    return group;
}

}  // namespace rr::game::build

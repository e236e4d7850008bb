/*
 * Drives the SoundManager in small scenes put together by the game's own builders. Stored volumes
 * and switches are applied at start, then the sliders, buttons and calls by name change them, and
 * the tests compare what is stored with what is heard. To tell which effect played, the clips are
 * swapped for one-sample markers of different levels, and a single mixed sample is read back.
 * PlayerPrefs works on the current Runtime, so values must be stored after it is created and
 * before its first frame.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/core/host.h"
#include "engine/core/runtime.h"
#include "game/core/player_prefs.h"
#include "game/core/sound_manager.h"
#include "game/core/ui_build.h"
#include "game/scenes/sound_setup.h"

namespace rr::game {
namespace {

/// A one-sample clip at `level`: rendering a single sample after a one-shot tells which clip played.
ClipPtr marker(float level) {
    auto c = std::make_shared<AudioClip>();
    c->samples = {level};
    return c;
}

/// A scene with a sound manager as the builders make it, its settings group, and two extra sources
/// that follow the effects switch. Stored values are set before `start`.
struct SoundScene : ::testing::Test {
    // The order of these members matters: the host and the audio reference are both initialised
    // from the Runtime, so it has to come first.
    Runtime rt;
    HeadlessHost host{rt};
    AudioSystem& audio = rt.service<AudioSystem>();
    SoundManager* sm = nullptr;
    GameObject* engineLoop = nullptr;
    GameObject* ambience = nullptr;

    // The test draws the mix itself, one sample at a time, in played().
    SoundScene() { audio.setPulled(true); }

    void start() {
        // The sliders, switches and extra sources are all attached before the first frame, so the
        // stored values have something to act on when they are applied.
        rt.batch([&] {
            sm = &build::soundManager(rt);
            build::soundSettings(rt, build::canvas(rt, "Canvas"), *sm);
            engineLoop = &rt.createObject("EngineLoop");
            ambience = &rt.createObject("Ambience");
            sm->allaudioSources = {engineLoop, ambience};
        });
        host.frame();
    }
    float musicVolume() const { return sm->Music->getComponent<AudioSource>()->volume(); }
    /// The effect clips replaced by markers, with the music off so that only effects reach the mix.
    void startWithMarkers() {
        // Has to come before start(), which is when the stored switch is applied.
        PlayerPrefs::SetInt("Music", 0);
        start();
        sm->audioClips.clear();
        // Clip i has the level (i + 1) / 100, so clip 0 is not silent and a level of 0.07 means
        // clip 6.
        for (int i = 0; i < 17; ++i) sm->audioClips.push_back(marker(float(i + 1) / 100));
    }
    /// The level of the clip the effect source just started, or nullopt when it started none.
    std::optional<float> played() {
        // Asks for the count first, because a rendered 0 could not tell silence from no effect.
        // Rendering one sample also uses up the one-sample marker, so the next call sees only what
        // was started since.
        if (sm->sceneAudioSource->oneShotCount() == 0) return std::nullopt;
        float s = 0;
        audio.render({&s, 1});
        return s;
    }
};

TEST_F(SoundScene, StartAppliesTheStoredVolumesWithoutSavingThem) {
    struct Case {
        std::optional<int> music, sound;
        float musicVolume, listener;
    };
    // With nothing stored, the music plays at 0.4 and the listener at full volume. Stored values
    // are tenths, so 7 gives 0.7, and a stored 0 means silence, not the default.
    for (const Case& c : {Case{{}, {}, 0.4f, 1.f}, Case{7, 3, 0.7f, 0.3f}, Case{0, 0, 0.f, 0.f}}) {
        SCOPED_TRACE(testing::Message()
                     << "music " << c.music.value_or(-1) << " sound " << c.sound.value_or(-1));
        // Each case needs preferences that nobody has written to, so it builds its own Runtime
        // instead of using the fixture's.
        Runtime fresh;
        HeadlessHost h{fresh};
        if (c.music) PlayerPrefs::SetInt("MusicVolume", *c.music);
        if (c.sound) PlayerPrefs::SetInt("SoundVolume", *c.sound);
        SoundManager* m = nullptr;
        fresh.batch([&] {
            m = &build::soundManager(fresh);
            build::soundSettings(fresh, build::canvas(fresh, "Canvas"), *m);
        });
        h.frame();
        EXPECT_FLOAT_EQ(m->Music->getComponent<AudioSource>()->volume(), c.musicVolume);
        EXPECT_FLOAT_EQ(fresh.service<AudioSystem>().listenerVolume(), c.listener);
        // Moving the sliders into place fired their handlers; none of them may have written anything.
        EXPECT_EQ(PlayerPrefs::HasKey("MusicVolume"), c.music.has_value());
        EXPECT_EQ(PlayerPrefs::HasKey("SoundVolume"), c.sound.has_value());
        // The flag is up once the start is over; from then on slider moves are saved, as the next
        // test shows.
        EXPECT_TRUE(m->checkValueChanged);
    }
}

TEST_F(SoundScene, SliderMovesAfterStartAreSavedAndHeard) {
    start();
    sm->musicVolumeSlider->setValue(6);
    sm->soundVolumeSlider->setValue(2);
    EXPECT_EQ(PlayerPrefs::GetInt("MusicVolume"), 6);
    EXPECT_EQ(PlayerPrefs::GetInt("SoundVolume"), 2);
    // The music slider sets the volume of the music source alone, while the sound slider sets the
    // listener's.
    EXPECT_FLOAT_EQ(musicVolume(), 0.6f);
    EXPECT_FLOAT_EQ(audio.listenerVolume(), 0.2f);
}

TEST_F(SoundScene, SoundSwitchTogglesTheExtraSourcesButNotTheListenerVolume) {
    PlayerPrefs::SetInt("SoundVolume", 5);
    start();
    // Each button is named for what pressing it does, so the Off button is the one showing while
    // the sound is on.
    EXPECT_FALSE(sm->SoundOnButton->activeSelf());
    ASSERT_TRUE(sm->SoundOffButton->activeSelf());

    sm->SoundOffButton->getComponent<ui::Button>()->press();
    EXPECT_FALSE(engineLoop->activeSelf());
    EXPECT_FALSE(ambience->activeSelf());
    EXPECT_TRUE(sm->SoundOnButton->activeSelf());
    EXPECT_FALSE(sm->SoundOffButton->activeSelf());
    // The fallback is the opposite of the expected value, here and after switching back on, so a
    // key that was never written would fail.
    EXPECT_EQ(PlayerPrefs::GetInt("Sound", 1), 0);
    EXPECT_FLOAT_EQ(audio.listenerVolume(), 0.5f);

    sm->SoundOnButton->getComponent<ui::Button>()->press();
    EXPECT_TRUE(engineLoop->activeSelf());
    EXPECT_TRUE(ambience->activeSelf());
    EXPECT_EQ(PlayerPrefs::GetInt("Sound", 0), 1);
}

TEST_F(SoundScene, StoredSwitchesAreAppliedAtStart) {
    PlayerPrefs::SetInt("Sound", 0);
    PlayerPrefs::SetInt("Music", 0);
    start();
    EXPECT_FALSE(sm->Music->activeSelf());
    EXPECT_TRUE(sm->MusicOnButton->activeSelf());
    EXPECT_FALSE(sm->MusicOffButton->activeSelf());
    EXPECT_FALSE(engineLoop->activeSelf());

    sm->MusicOnButton->getComponent<ui::Button>()->press();
    EXPECT_TRUE(sm->Music->activeSelf());
    // Switching the music on does more than activate the object: its source must be playing as
    // well.
    EXPECT_TRUE(sm->Music->getComponent<AudioSource>()->isPlaying());
    EXPECT_EQ(PlayerPrefs::GetInt("Music"), 1);
}

TEST_F(SoundScene, SwitchValuesOtherThanZeroOrOneChangeNothing) {
    start();
    for (int v : {-1, 2, 7}) {
        SCOPED_TRACE(v);
        rt.call(*sm, "SetSound", Value(v));
        rt.call(*sm, "SetMusic", Value(v));
        EXPECT_TRUE(engineLoop->activeSelf());
        EXPECT_TRUE(sm->Music->activeSelf());
        EXPECT_TRUE(sm->SoundOffButton->activeSelf());
        EXPECT_TRUE(sm->MusicOffButton->activeSelf());
        // GetInt falls back to 0, so a 1 here was really stored while the scene was set up, and
        // the odd values did not replace it.
        EXPECT_EQ(PlayerPrefs::GetInt("Sound"), 1);
        EXPECT_EQ(PlayerPrefs::GetInt("Music"), 1);
    }
    // A stored value out of range is ignored at start as well: the scene keeps what it was built with.
    Runtime fresh;
    HeadlessHost h{fresh};
    PlayerPrefs::SetInt("Music", 3);
    SoundManager* m = nullptr;
    // No settings group is built here, so the manager also has to start without sliders or switch
    // buttons.
    fresh.batch([&] { m = &build::soundManager(fresh); });
    h.frame();
    EXPECT_TRUE(m->Music->activeSelf());
    EXPECT_EQ(PlayerPrefs::GetInt("Music"), 3);
}

TEST_F(SoundScene, EffectsPlayTheirClipAtTheirVolume) {
    startWithMarkers();
    AudioSource& src = *sm->sceneAudioSource;

    sm->PlayAudio(6, 0.5f);
    EXPECT_FLOAT_EQ(src.volume(), 0.5f);
    // Clip 6 has the level 0.07, and at half volume 0.035 reaches the mix.
    EXPECT_FLOAT_EQ(*played(), 0.07f * 0.5f);

    // Without a volume the source keeps the one it has.
    ASSERT_TRUE(rt.call(*sm, "PlayAudio", Value(10)));
    EXPECT_FLOAT_EQ(*played(), 0.11f * 0.5f);
    EXPECT_FLOAT_EQ(src.pitch(), 1.f);

    // Unlike PlayAudio without a volume, this call puts the source back to full volume.
    ASSERT_TRUE(rt.call(*sm, "PlayAudioSimple", Value(0)));
    EXPECT_FLOAT_EQ(src.volume(), 1.f);
    EXPECT_FLOAT_EQ(*played(), 0.01f);

    // The last marker has been used up, so nothing is left to be mistaken for the refused effects
    // below.
    EXPECT_FALSE(played());
    // 17 is one past the last clip and -1 lies before the first. Each is refused with one line in
    // the log, which makes the two counted below.
    sm->PlayAudio(17);
    sm->PlayAudioSimple(-1);
    EXPECT_FALSE(played());
    EXPECT_EQ(rt.log().count("has no effect clip"), 2u);

    // The record shows what was heard, and nothing of the refused calls.
    EXPECT_EQ(sm->lastEffect(), 0);
    EXPECT_EQ(sm->timesPlayed(6), 1);
    EXPECT_EQ(sm->timesPlayed(10), 1);
    EXPECT_EQ(sm->timesPlayed(17), 0);
}

TEST_F(SoundScene, JumpSoundIsOneOfTheTwoJumpClipsAtFullVolume) {
    startWithMarkers();
    // Starts from a lower volume to show that the jump sound raises it. At 0.3 the levels would
    // also decode to the wrong clips.
    sm->sceneAudioSource->setVolume(0.3f);
    std::set<int> heard;
    // If both clips are equally likely, 40 draws practically never miss one of them.
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(rt.call(*sm, "PlayJumpSound"));
        // Turns the level back into an index: 0.03 * 100 + 0.5 is 3.5, cut to 3, and less 1 gives
        // clip 2. The half keeps a product such as 2.9999 from being cut to 2.
        heard.insert(int(*played() * 100 + 0.5f) - 1);
    }
    EXPECT_EQ(heard, (std::set<int>{2, 3}));
    EXPECT_FLOAT_EQ(sm->sceneAudioSource->volume(), 1.f);
}

TEST_F(SoundScene, FirstManagerStaysPublishedUntilItIsDestroyed) {
    start();
    EXPECT_EQ(SoundManager::instance.get(), sm);
    GameObject& second = rt.createObject("SoundManager2");
    second.addComponent<SoundManager>();
    EXPECT_EQ(SoundManager::instance.get(), sm);
    rt.destroy(second);
    // The frame lets the destruction finish. The second manager was never the published one, so
    // its end must not clear the instance.
    host.frame();
    EXPECT_EQ(SoundManager::instance.get(), sm);
    rt.destroy(sm->gameObject());
    host.frame();
    EXPECT_FALSE(SoundManager::instance);
}

}  // namespace
}  // namespace rr::game

/*
 * Drives the splash, the loading scene and the fake loading panel in a headless runtime, stepping
 * frames and reading back the active scene index, volumes, scales and label texts. The scene tests
 * share a fixture in which opening a scene does nothing but change the active build index. Stored
 * preferences have to be written before the first frame, because the loading manager applies them
 * when it starts. Timed steps are checked once just short of the expected moment and once just
 * past it.
 */
#include <gtest/gtest.h>

#include <optional>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/host.h"
#include "engine/core/runtime.h"
#include "engine/ui/graphic.h"
#include "game/core/player_prefs.h"
#include "game/menus/fake_loading_panel.h"
#include "game/menus/loading_manager.h"
#include "game/menus/splash_manager.h"

namespace rr::game {
namespace {

/// A runtime whose scenes 1 and 3 are empty stand-ins, so a test sees when they are asked for.
struct SceneChain : ::testing::Test {
    Runtime rt;
    HeadlessHost host{rt};

    SceneChain() {
        rt.scenes().registerScene(1, "Menu", [](Runtime&) {});
        rt.scenes().registerScene(3, "Gameplay", [](Runtime&) {});
    }
    int scene() { return rt.scenes().activeBuildIndex(); }
};

TEST_F(SceneChain, SplashWaitsItsLoadTimeInScaledSecondsThenOpensTheMenu) {
    rt.setTimeScale(0);  // left over from a paused level: the splash must not stay frozen
    rt.createObject("SplashManager").addComponent<SplashManager>().LoadTime = 2.5f;
    host.frame();
    EXPECT_DOUBLE_EQ(rt.time().timeScale, 1);
    // 2.4 s falls short of the 2.5 s load time, and the next 0.2 s crosses it.
    host.seconds(2.4);
    EXPECT_NE(scene(), 1);
    host.seconds(0.2);
    EXPECT_EQ(scene(), 1);
}

struct LoadingScene : SceneChain {
    LoadingManager* lm = nullptr;
    GameObject* music = nullptr;

    void start() {
        rt.batch([&] {
            music = &rt.createObject("Music");
            auto& src = music->addComponent<AudioSource>();
            src.loop = true;
            GameObject& go = rt.createObject("LoadingManager");
            // Starting at half size makes the later scale of 1 proof of the scale-in; an object at
            // the default scale would pass without any animation.
            go.transform().setLocalScale({0.5f, 0.5f, 0.5f});
            lm = &go.addComponent<LoadingManager>();
            lm->Music = music;
        });
        host.frame();
    }
    float volume() const { return music->getComponent<AudioSource>()->volume(); }
};

TEST_F(LoadingScene, PlaysTheStoredMusicNumberItselfAsTheVolume) {
    struct Case {
        std::optional<int> stored;
        float volume;
    };
    // A stored 7 gives full volume, so the number is capped at 1 and not read as a step on a
    // longer scale. The unset case runs first, before the loop has stored anything.
    for (const Case& c : {Case{{}, 1.f}, Case{7, 1.f}, Case{1, 1.f}, Case{0, 0.f}}) {
        SCOPED_TRACE(c.stored.value_or(-1));
        Runtime fresh;
        HeadlessHost h{fresh};
        if (c.stored) PlayerPrefs::SetInt("MusicVolume", *c.stored);
        GameObject* m = nullptr;
        fresh.batch([&] {
            m = &fresh.createObject("Music");
            m->addComponent<AudioSource>();
            fresh.createObject("LoadingManager").addComponent<LoadingManager>().Music = m;
        });
        h.frame();
        EXPECT_FLOAT_EQ(m->getComponent<AudioSource>()->volume(), c.volume);
    }
}

TEST_F(LoadingScene, AppliesTheStoredMusicSwitchAndIgnoresOtherValues) {
    PlayerPrefs::SetInt("Music", 0);
    start();
    EXPECT_FALSE(music->activeSelf());
    // A value other than 0 or 1 must neither switch the object nor overwrite the stored 0.
    lm->SetMusic(4);
    EXPECT_FALSE(music->activeSelf());
    EXPECT_EQ(PlayerPrefs::GetInt("Music"), 0);
    ASSERT_TRUE(rt.call(*lm, "SetMusic", Value(1)));
    EXPECT_TRUE(music->activeSelf());
    EXPECT_EQ(PlayerPrefs::GetInt("Music"), 1);
}

TEST_F(LoadingScene, ScalesInForASecondThenAsksForGameplayAboutEightSecondsIn) {
    // A scale other than 1 beforehand shows that the manager resets it; the seconds counted below
    // rely on that reset.
    rt.setTimeScale(1.2);
    start();
    EXPECT_DOUBLE_EQ(rt.time().timeScale, 1);
    host.seconds(1.05);
    EXPECT_FLOAT_EQ(lm->transform().localScale().x, 1.f);
    host.seconds(6.85);  // 7.9 s in
    EXPECT_NE(scene(), 3);
    host.seconds(0.2);
    EXPECT_EQ(scene(), 3);
}

TEST(FakeLoadingPanel, PercentRoundsHalvesToTheEvenNeighbour) {
    struct Case {
        float fill;
        const char* text;
    };
    // The eighths are exact in binary, so they are true ties: 12.5 goes down to 12, 37.5 up to 38
    // and 62.5 down to 62. 12.6 is no tie and rounds up to 13.
    for (const Case& c : {Case{0, "0 %"}, Case{0.125f, "12 %"}, Case{0.375f, "38 %"}, Case{0.625f, "62 %"},
                          Case{0.5f, "50 %"}, Case{0.126f, "13 %"}, Case{0.999f, "100 %"}, Case{1, "100 %"}})
        EXPECT_EQ(FakeLoadingPanel::percentLabel(c.fill), c.text) << c.fill;
}

TEST(FakeLoadingPanel, FollowsItsBarEveryFrameAndHidesItselfOnRequest) {
    Runtime rt;
    HeadlessHost host{rt};
    GameObject& panel = rt.createObject("FakeLoadingPanel");
    auto& fake = panel.addComponent<FakeLoadingPanel>();
    auto& bar = rt.createObject("fillBar", &panel.transform()).addComponent<ui::Image>();
    auto& text = rt.createObject("percentText", &panel.transform()).addComponent<ui::Text>();
    fake.fillBar = &bar;
    fake.percentText = &text;
    bar.setFillAmount(0.375f);
    host.frame();
    EXPECT_EQ(text.text, "38 %");
    // A second value shows that the label is refreshed by later frames and not just filled once.
    bar.setFillAmount(0.9f);
    host.frame();
    EXPECT_EQ(text.text, "90 %");
    // The call addresses the object by method name. It deactivates the panel without destroying
    // it, so the reference stays readable.
    ASSERT_TRUE(rt.call(panel, "killThis"));
    EXPECT_FALSE(panel.activeSelf());
}

}  // namespace
}  // namespace rr::game

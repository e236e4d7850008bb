/*
 * Checks the splash settings reader, then runs the game's scenes without a window and inspects
 * what they build. The settings tests feed text or a file to the parser and look at the returned
 * values, the error string or the runtime's error log. The scene tests share a fixture that owns a
 * runtime and a headless host: a test loads a scene by build index, advances time through the
 * host, then reads the active scene, named objects, manager instances or the draw list.
 * Preferences and the static manager instances live outside the fixture's runtime, so the order of
 * setting, loading and reading matters.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../../platform/scratch_dir.h"
#include "engine/core/host.h"
#include "engine/core/runtime.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/texture.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"
#include "game/ads/ads_manager.h"
#include "game/core/game_platform.h"
#include "game/core/modes.h"
#include "game/core/player_prefs.h"
#include "game/core/pref_keys.h"
#include "game/menus/fake_loading_panel.h"
#include "game/menus/loading_manager.h"
#include "game/menus/splash_manager.h"
#include "game/scenes/game_scenes.h"
#include "game/scenes/scene_values.h"
#include "game/services/fire_base_remote_config.h"
#include "layout_check.h"

namespace rr::game {
namespace {

TEST(SplashValues, RefusedFilesNameTheFileThePlaceAndTheReason) {
    struct Case {
        const char* text;
        const char* place;
        const char* reason;
    };
    const Case cases[] = {
        {"{\n  \"LoadTime\": \n}", "splash.json:3:1", "not valid JSON"},
        {"[3]", "splash.json: /:", "expected an object"},
        {R"({"LoadTime": "3"})", "splash.json: /LoadTime:", "expected a number of seconds"},
        {R"({"LoadTime": -1})", "splash.json: /LoadTime:", "0 or more"},
        {R"({"Loadtime": 3})", "splash.json: /Loadtime:", "not a splash scene value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Declared inside the loop so a message from one case cannot satisfy the next.
        std::string error;
        EXPECT_FALSE(parseSplashValues(c.text, "splash.json", error));
        EXPECT_NE(error.find(c.place), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    std::string error;
    auto ok = parseSplashValues(R"({"LoadTime": 1.5})", "splash.json", error);
    ASSERT_TRUE(ok) << error;
    EXPECT_FLOAT_EQ(ok->LoadTime, 1.5f);
}

TEST(SplashValues, TheShippedFileIsAccepted) {
    Runtime rt;
    loadSplashValues(rt, sceneDataDir() / "splash.json");
    EXPECT_TRUE(rt.log().errors().empty());
}

// The value `true` is valid JSON of the wrong type, so this reaches the type check rather than the
// syntax error. The expected number comes from a default-constructed SplashValues, so changing the
// built-in default does not break the test.
TEST(SplashValues, ABadFileFallsBackToTheBuiltInValuesWithOneError) {
    test::ScratchDir scratch;
    auto file = scratch.path() / "splash.json";
    std::ofstream(file) << R"({"LoadTime": true})";
    Runtime rt;
    SplashValues v = loadSplashValues(rt, file);
    std::filesystem::remove(file);
    EXPECT_FLOAT_EQ(v.LoadTime, SplashValues{}.LoadTime);
    ASSERT_EQ(rt.log().errors().size(), 1u);
    EXPECT_NE(rt.log().errors()[0].find("/LoadTime"), std::string::npos);

    // A second runtime gives the missing file its own error log, so its count of one does not
    // include the error above.
    Runtime missing;
    loadSplashValues(missing, "/nonexistent/splash.json");
    EXPECT_EQ(missing.log().errors().size(), 1u);
}

/// The game's scenes, with an empty stand-in for each one that is not in the build yet.
struct GameScenes : ::testing::Test {
    // Must stay declared before `host`, whose initializer takes a reference to it.
    Runtime rt;
    HeadlessHost host{rt};
    // Online: an offline start holds the splash still behind the no-internet notice.
    platform::SettableReachability online{platform::NetworkReachability::ViaWifi};

    GameScenes() {
        rt.service<GamePlatform>().setReachability(&online);
        registerGameScenes(rt);
        for (int i : {scene::kMenu, scene::kGameplay})
            if (!rt.scenes().hasScene(i)) rt.scenes().registerScene(i, "StandIn", [](Runtime&) {});
    }
    // The loading test stores bike 4 through static calls, not through `rt`; removing the key
    // keeps that choice from reaching later tests.
    ~GameScenes() override { PlayerPrefs::DeleteKey(PrefKeys::_CURRENT_BIKE_PP); }
    int scene() { return rt.scenes().activeBuildIndex(); }
    void load(int i) {
        rt.scenes().loadScene(i);
        host.frame();
    }
    // Needs the loading scene to be active, as the object is dereferenced without a check.
    std::string percent() { return rt.find("percentText")->getComponent<ui::Text>()->text; }
};

TEST_F(GameScenes, SplashShowsItsTitleForItsLoadTimeThenOpensTheMenu) {
    load(scene::kSplash);
    EXPECT_EQ(rt.scenes().activeScene().name(), "Splash");
    ASSERT_TRUE(SplashManager::instance);
    EXPECT_EQ(SplashManager::instance->gameObject().name, "SplashManager");
    // Copied now because the instance is gone once the menu has loaded.
    float wait = SplashManager::instance->LoadTime;
    EXPECT_FLOAT_EQ(wait, loadSplashValues(rt, sceneDataDir() / "splash.json").LoadTime);
    EXPECT_EQ(rt.find("Title")->getComponent<ui::Text>()->text, "RAMP RIDER");

    // The two steps bracket the change: with a LoadTime of 3, the splash must still be up after
    // 2.9 seconds and the menu open after 3.1.
    host.seconds(wait - 0.1);
    EXPECT_EQ(scene(), scene::kSplash);
    host.seconds(0.2);
    EXPECT_EQ(scene(), scene::kMenu);
    EXPECT_FALSE(SplashManager::instance);
    EXPECT_TRUE(rt.log().errors().empty());
    // The remote-configuration holder and the ad manager the splash created stay across the load, and
    // only once.
    ASSERT_TRUE(FireBaseRemoteConfig::instance);
    ASSERT_TRUE(AdsManager::instance);
    EXPECT_EQ(rt.findAllNamed("FireBaseRemoteConfig").size(), 1u);
    // A second visit to the splash runs its setup again, which is what would leave duplicates of
    // the objects kept from the first.
    load(scene::kSplash);
    host.frame();
    EXPECT_EQ(rt.findAllNamed("FireBaseRemoteConfig").size(), 1u);
    EXPECT_EQ(rt.findAllNamed("AdsManager").size(), 1u);
}

TEST_F(GameScenes, LoadingBarCountsUpWhileTheSceneRunsAndThenGameplayLoads) {
    // Set before the load, since the scene picks the body on the stand from this preference.
    PlayerPrefs::SetInt(PrefKeys::_CURRENT_BIKE_PP, 4);
    load(scene::kLoading);
    // The bike about to be ridden turns on its stand behind the panel.
    ASSERT_TRUE(rt.find("LoadingBike/Turntable/Bike"));
    EXPECT_TRUE(rt.find("LoadingBike/Turntable/Bike")->transform().find("BikeBody4"));
    EXPECT_EQ(rt.scenes().activeScene().name(), "Loading");
    ASSERT_TRUE(LoadingManager::instance);
    EXPECT_EQ(LoadingManager::instance->gameObject().name, "LoadingManager");
    auto* fake = rt.find("FakeLoadingPanel")->getComponent<FakeLoadingPanel>();
    EXPECT_TRUE(fake->fillBar && fake->percentText && fake->topBar && fake->fakeImage);
    EXPECT_TRUE(LoadingManager::instance->Music);

    // Half the bar at 4 seconds puts the end near 8: the scene must still be loading at 7.9 and
    // gone by 8.1.
    host.seconds(4);
    EXPECT_EQ(percent(), "50 %");
    host.seconds(3.9);
    EXPECT_EQ(scene(), scene::kLoading);
    host.seconds(0.2);
    EXPECT_EQ(scene(), scene::kGameplay);
    EXPECT_TRUE(rt.log().errors().empty());
}

TEST_F(GameScenes, ScenesLayOutOnScreen) {
    for (int i : {scene::kSplash, scene::kLoading}) {
        SCOPED_TRACE(i);
        load(i);
        const ui::DrawList& list = rt.service<ui::UiSystem>().drawList();
        size_t texts = 0;
        for (const ui::DrawCmd& cmd : list) {
            texts += cmd.kind == ui::DrawKind::Text;
            // Only the horizontal extent is tested here, with a pixel of slack on each side: a
            // 1280-wide screen accepts -1 to 1281.
            for (const Vec2& p : cmd.corners) {
                EXPECT_GE(p.x, -1.f);
                EXPECT_LE(p.x, float(rt.device().screenWidth) + 1);
            }
        }
        // Keeps an empty draw list from passing, since the corner loop would then have checked
        // nothing.
        EXPECT_GE(texts, 2u);
        for (const std::string& fault : layout::layoutFaults(rt)) ADD_FAILURE() << fault;
    }
}

// Every texture a scene names (meshes, particles, interface images) is one the renderer can make; a
// missing one is drawn as a plain white square.
TEST_F(GameScenes, EveryTextureTheScenesNameExists) {
    for (int i : {scene::kSplash, scene::kMenu, scene::kLoading, scene::kGameplay}) {
        SCOPED_TRACE(i);
        load(i);
        host.frame();
        std::vector<std::string> named;
        for (GameObject* go : rt.allObjects()) {
            // A renderer may have no material, so that is tested before its texture name is read.
            if (auto* r = go->getComponent<MeshRenderer>(); r && r->material) named.push_back(r->material->mainTexture());
            if (auto* p = go->getComponent<ParticleSystem>()) named.push_back(p->texture);
            if (auto* img = go->getComponent<ui::Image>()) named.push_back(img->sprite);
        }
        // An empty name counts as no texture chosen and passes; any other must be known to the
        // procedural images.
        for (const std::string& name : named) EXPECT_TRUE(name.empty() || proceduralImages().has(name)) << name;
    }
}

}  // namespace
}  // namespace rr::game

#include <gtest/gtest.h>

#include <string>

#include "engine/core/host.h"
#include "engine/core/runtime.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/graphic.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "game/core/modes.h"
#include "game/core/player_prefs.h"
#include "game/menus/garage_manager.h"
#include "game/menus/garage_values.h"
#include "game/menus/main_manager.h"
#include "game/scenes/game_scenes.h"

namespace rr::game {
namespace {

TEST(GarageValues, RefusedFilesNameTheFileThePlaceAndTheReason) {
    const std::string bike = R"({"name": "A", "price": 10})";
    // Puts the entry under test first and fills up with five valid bikes. The list then has the
    // required six, so the parser gets as far as the entry, and its errors point at /Bikes/0.
    auto six = [&](const std::string& first) {
        return R"({"Bikes": [)" + first + "," + bike + "," + bike + "," + bike + "," + bike + "," + bike +
               "]}";
    };
    // Place and reason are parts of the message, searched for separately, so the wording around
    // them may change. In the first case the stray brace is the first character of the third line,
    // hence 3:1.
    struct Case {
        std::string text;
        const char* place;
        const char* reason;
    } cases[] = {
        {"{\n \"Bikes\": [\n}", "garage.json:3:1", "not valid JSON"},
        {R"({"Bikes": []})", "garage.json: /Bikes:", "list of the 6 bikes"},
        {R"({"Prices": []})", "garage.json: /Prices:", "not a garage value"},
        {"{}", "garage.json: /Bikes:", "missing"},
        {six(R"({"name": "A", "price": -5})"), "/Bikes/0/price:", "0 or more"},
        {six(R"({"name": "A", "price": 2.5})"), "/Bikes/0/price:", "whole number of coins"},
        {six(R"({"name": "A"})"), "/Bikes/0:", "needs its price"},
        {six(R"({"name": "A", "price": 1, "color": "blurple"})"), "/Bikes/0/color:", "expected a colour"},
        {six(R"({"name": "A", "price": 1, "speed": 11})"), "/Bikes/0/speed:", "0 to 10"},
        {six(R"({"name": "A", "price": 1, "weight": 3})"), "/Bikes/0/weight:", "not a value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(parseGarageValues(c.text, "garage.json", error));
        EXPECT_NE(error.find(c.place), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    std::string error;
    // FF0000 becomes red 1, green 0 and blue 0, and the alpha is 1 though the text gives none.
    auto v = parseGarageValues(six(R"({"name": "B", "price": 7, "color": "#FF0000", "grip": 9})"),
                               "garage.json", error);
    ASSERT_TRUE(v) << error;
    EXPECT_EQ(v->bikes[0].price, 7);
    EXPECT_EQ(v->bikes[0].grip, 9);
    EXPECT_EQ(v->bikes[0].color, (Color{1, 0, 0, 1}));
}

struct MenuScene : ::testing::Test {
    Runtime rt;
    HeadlessHost host{rt};

    // Stored coins or progress that the menu should start with must be written before this call.
    void load() {
        registerGameScenes(rt);
        rt.scenes().loadScene(scene::kMenu);
        host.frame();
        host.frame();
    }
};

TEST_F(MenuScene, BuildsWholeWithThePricesFromData) {
    load();
    EXPECT_EQ(rt.log().errors(), std::vector<std::string>{});
    ASSERT_TRUE(MainManager::instance);
    ASSERT_TRUE(GarageManager::instance);
    MainManager& mm = *MainManager::instance.get();
    EXPECT_EQ(mm.LevelLocks.size(), 40u);
    EXPECT_EQ(mm.timeLocks.size(), 40u);
    EXPECT_EQ(mm.difficultLocks.size(), 20u);
    EXPECT_EQ(mm.TournamentLocks.size(), 3u);

    // Reads the data a second time instead of repeating numbers here, so a changed price does not
    // break the test.
    GarageValues data = loadGarageValues(rt);
    GarageManager& g = *GarageManager::instance.get();
    // The sizes are asserted before any indexing, since a short list would otherwise be read past
    // its end.
    ASSERT_EQ(g.BikePrices.size(), 6u);
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(g.BikePrices[i], data.bikes[i].price);
    ASSERT_EQ(g.BikeTransitionMaterials.size(), 6u);
    EXPECT_EQ(g.BikeTransitionMaterials[0]->shader(), ShaderKind::Reveal);
    // The bikes on show are the looks the player rides; each reveal copy is drawn in its bike's reveal.
    ASSERT_EQ(g.BikeBodies.size(), 6u);
    ASSERT_EQ(g.BikeTransitionBodies.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        // Object names count from 1 and the lists from 0, so index 0 has to hold BikeBody1.
        const std::string shell = "BikeBody" + std::to_string(i + 1);
        EXPECT_TRUE(g.BikeBodies[i]->transform().find(shell)) << shell;
        Transform* copy = g.BikeTransitionBodies[i]->transform().find(shell);
        ASSERT_TRUE(copy) << shell;
        // The copy must be drawn with the material the manager keeps at the same index; with
        // another one, changes the manager makes to its own would not show on this bike.
        EXPECT_EQ(copy->gameObject().getComponent<MeshRenderer>()->material, g.BikeTransitionMaterials[i]);
    }
}

// The level grid's scroll bar keeps its handle inside the track, at either end of the scroll.
TEST_F(MenuScene, TheLevelScrollBarsHandleStaysInsideItsTrack) {
    load();
    // The panel is shown and given a frame before its parts are measured.
    rt.find("LevelsPanel")->setActive(true);
    host.frame();
    GameObject* trackObject = rt.find("levelsScrollBar");
    ASSERT_TRUE(trackObject);
    Transform* handleObject = trackObject->transform().find("Handle");
    ASSERT_TRUE(handleObject);
    ui::RectTransform& track = *trackObject->getComponent<ui::RectTransform>();
    ui::RectTransform& handle = *handleObject->gameObject().getComponent<ui::RectTransform>();
    auto* bar = trackObject->getComponent<ui::Scrollbar>();
    for (float v : {0.f, 1.f}) {
        bar->setValue(v);
        host.frame();
        Vec2 t[4], h[4];
        // Corner 0 serves as the low x and y and corner 2 as the high ones. The 0.01 allows for
        // rounding.
        track.worldCorners(t);
        handle.worldCorners(h);
        EXPECT_GE(h[0].x, t[0].x - 0.01f) << v;
        EXPECT_LE(h[2].x, t[2].x + 0.01f) << v;
        EXPECT_NEAR(h[0].y, t[0].y, 0.01f) << v;
        EXPECT_NEAR(h[2].y, t[2].y, 0.01f) << v;
        // A handle shrunk to nothing would also lie inside the track, so it has to keep some
        // width.
        EXPECT_GT(h[2].x - h[0].x, 1) << v;
    }
}

TEST_F(MenuScene, BuyingFromThePanelButtonSpendsTheDataPrice) {
    // Index 2 is the third bike, the same one as BikePanel3 and bikeLockKey(3) below. With the
    // price plus 5 in the store, exactly 5 coins remain whatever the data says.
    int price = loadGarageValues(rt).bikes[2].price;
    PlayerPrefs::SetInt(PrefKeys::_COINS_PP, price + 5);
    load();
    rt.call(*rt.find("MainManager"), "_On_Play");
    // The garage begins at the first bike, so two presses lead to the third.
    for (int i = 0; i < 2; ++i) rt.call(*rt.find("Canvas/GaragePanel/NextBikeButton/Next"), "Press");
    rt.call(*rt.find("Canvas/GaragePanel/BikePanels/BikePanel3/BikeLock/BuyButton"), "Press");
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::_COINS_PP), 5);
    // A stored 1 marks the bike as bought.
    EXPECT_EQ(PlayerPrefs::GetInt(bikeLockKey(3)), 1);
    EXPECT_FALSE(rt.find("Canvas/GaragePanel/BikePanels/BikePanel3/BikeLock")->activeSelf());
    EXPECT_EQ(rt.find("coinsAmount")->getComponent<ui::Text>()->text, "5/-");
}

}  // namespace
}  // namespace rr::game

namespace rr::game {
namespace {

// The menu to a level and back, with a gameplay scene that only records what it was asked to play:
// a cleared level is written to the store the way a clear writes it, then the player goes home.
TEST_F(MenuScene, ALevelChosenInTheMenuReachesTheGameplaySceneAndTheMenuComesBackUpdated) {
    // Filled by the gameplay builder below, which captures them by reference. A value still at 0
    // means that it never ran or found nothing stored.
    int playedMode = 0, playedLevel = 0;
    load();
    // After the game's scenes are registered, so this stand-in takes the real gameplay scene's place.
    rt.scenes().registerScene(scene::kGameplay, "Gameplay", [&](Runtime&) {
        playedMode = PlayerPrefs::GetInt(PrefKeys::_CURRENT_MODE_PP);
        playedLevel = PlayerPrefs::GetInt(PrefKeys::_CAMPIAGN_CURRENT_LEVEL_PP);
    });
    // The default of 1 makes a missing key fail the check, so a 0 must really have been stored.
    EXPECT_EQ(PlayerPrefs::GetInt(keys::kFirstTime, 1), 0);
    // The way to a level leads through the garage and the modes panel, so the presses have to come
    // in this order.
    rt.call(*rt.find("PlayButton"), "Press");
    rt.call(*rt.find("Canvas/GaragePanel/BikePanels/BikePanel1/SelectButton"), "Press");
    rt.call(*rt.find("Mode1"), "Press");
    rt.call(*rt.find("Canvas/LevelsPanel/CampaignLevels/Viewport/Content/Level1"), "Press");
    // Waiting in two steps shows that the loading scene really comes in between. Both are
    // asserted, as the checks after them mean nothing if gameplay was not reached.
    ASSERT_TRUE(host.until([&] { return rt.scenes().activeBuildIndex() == scene::kLoading; }, 1));
    ASSERT_TRUE(host.until([&] { return rt.scenes().activeBuildIndex() == scene::kGameplay; }, 10));
    EXPECT_EQ(playedMode, 1);
    EXPECT_EQ(playedLevel, 1);

    // Two unlocked levels are what clearing the first one leaves. The values must be stored before
    // the menu is loaded again.
    PlayerPrefs::SetInt(PrefKeys::_CAMPIAGN_UNLOCKED_LEVELS_PP, 2);
    PlayerPrefs::SetInt(PrefKeys::_COINS_PP, 750);
    rt.scenes().loadScene(scene::kMenu);
    host.frames(2);
    ASSERT_TRUE(MainManager::instance);
    // Taken after the reload, because the first menu's controller belongs to the scene that was
    // left.
    MainManager& mm = *MainManager::instance.get();
    EXPECT_EQ(mm.campaign_UL, 2);
    // The circle marks the newest unlocked level: 2 unlocked means index 1, and the one at index 0
    // has to be off again.
    EXPECT_TRUE(mm.currentLevelYellowCircle[1]->activeSelf());
    EXPECT_FALSE(mm.currentLevelYellowCircle[0]->activeSelf());
    EXPECT_EQ(mm.coinsAmount->text, "750/-");
    EXPECT_TRUE(mm.ShowCoins->activeSelf());
    EXPECT_FALSE(mm.FirstTimePanels[0]->activeSelf());
    // The total of 120 fits 40 levels at three each, and the one cleared level gives 3.
    EXPECT_EQ(mm.campaignModeProgressText->text, "3/120");
}

}  // namespace
}  // namespace rr::game

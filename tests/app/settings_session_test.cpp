// The controls settings as a player meets them: a rebind in the menu's settings panel, kept in the data
// directory, and a later start of the game that rides with it.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/session.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_system.h"
#include "game/core/modes.h"
#include "game/menus/settings_pages.h"
#include "game/race/level_manager.h"
#include "platform/files/own_temp_dir.h"

namespace rr::app {
namespace {

struct DataDir {
    std::filesystem::path path = platform::makeOwnTempDir("settings-test");
    ~DataDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

void click(GameSession& s, const char* name) {
    GameObject* go = s.runtime().find(name);
    ASSERT_NE(go, nullptr) << name;
    ASSERT_TRUE(s.runtime().service<ui::UiSystem>().click(go)) << name;
    s.frame();
}

void tap(GameSession& s, Key k) {
    s.runtime().input().setKey(k, true);
    s.frame();
    s.runtime().input().setKey(k, false);
    s.frame();
}

std::string label(GameSession& s, const char* name) {
    GameObject* go = s.runtime().find(name);
    if (!go) return "(no " + std::string(name) + ")";
    return go->transform().find("Label")->gameObject().getComponent<ui::Text>()->text;
}

TEST(SettingsSession, ARebindSurvivesARestartAndDrivesTheBike) {
    DataDir dir;
    {
        SessionOptions o;
        o.dataDir = dir.path;
        GameSession menu(o);
        ASSERT_TRUE(menu.load(game::scene::kMenu));
        menu.seconds(1);
        click(menu, "SettingsButton");
        click(menu, "CONTROLSTab");
        click(menu, "Throttle.0");
        EXPECT_EQ(label(menu, "Throttle.0"), "PRESS A KEY");
        tap(menu, Key::I);
        EXPECT_EQ(label(menu, "Throttle.0"), "I");
        // Up was the throttle's second key: the jump takes it and the throttle gets the jump's Space.
        click(menu, "Jump.0");
        tap(menu, Key::Up);
        EXPECT_EQ(label(menu, "Jump.0"), "UP");
        EXPECT_EQ(label(menu, "Throttle.1"), "SPACE");
        // Escape gives up a rebind and leaves the panel open.
        click(menu, "LeanBack.0");
        tap(menu, Key::Escape);
        EXPECT_EQ(label(menu, "LeanBack.0"), "A");
        EXPECT_TRUE(menu.runtime().find("SettingsPanel")->activeSelf());
        // The next Escape goes back to the main panel.
        tap(menu, Key::Escape);
        EXPECT_FALSE(menu.runtime().find("SettingsPanel")->activeSelf());
        EXPECT_TRUE(menu.runtime().find("MainPanel")->activeSelf());
    }
    SessionOptions o;
    o.dataDir = dir.path;
    GameSession ride(o);
    game::mode::storeChoice(ride.prefs(), game::mode::kClassic, 2);
    ASSERT_TRUE(ride.load(game::scene::kGameplay));
    game::LevelManager* lm = game::LevelManager::instance.get();
    ASSERT_NE(lm, nullptr);
    for (int i = 0; i < 600 && lm->phase() != game::RunPhase::Riding; ++i) ride.frame();
    ASSERT_EQ(lm->phase(), game::RunPhase::Riding);
    // The same second of the ride twice from the start line, once on W, once on I.
    auto rideOn = [&](Key k) {
        const float start = lm->MainRigidBody->transform().position().z;
        ride.runtime().input().setKey(k, true);
        ride.seconds(1.5);
        ride.runtime().input().setKey(k, false);
        return lm->MainRigidBody->transform().position().z - start;
    };
    const float onW = rideOn(Key::W);  // no longer the throttle's: the bike only rolls off the line
    ride.seconds(3);
    lm->Restart();
    for (int i = 0; i < 1200 && !(game::LevelManager::instance && game::LevelManager::instance.get() != lm); ++i) ride.frame();
    lm = game::LevelManager::instance.get();
    for (int i = 0; i < 600 && lm->phase() != game::RunPhase::Riding; ++i) ride.frame();
    ASSERT_EQ(lm->phase(), game::RunPhase::Riding);
    const float onI = rideOn(Key::I);
    EXPECT_GT(onI, 2 * onW) << "I drives the bike (" << onI << " m against " << onW << " m on W)";
}

}  // namespace
}  // namespace rr::app

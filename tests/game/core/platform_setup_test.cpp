/*
 * Runs the desktop setup against real files in a scratch directory. A first Runtime stores coins
 * and fetches a remote document; a second one opens the same data directory, finds the coins again
 * and has its fetch fail. Fetching happens on another thread, so both wait for the service and
 * then run a frame before looking at the outcome.
 */
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/host.h"
#include "engine/core/runtime.h"
#include "game/core/game_platform.h"
#include "game/core/platform_setup.h"
#include "game/core/player_prefs.h"
#include "game/core/pref_keys.h"
#include "game/services/fire_base_remote_config.h"
#include "platform/remote/desktop_remote_config.h"
#include "../../platform/scratch_dir.h"

namespace rr::game {
namespace {

TEST(DesktopPlatform, ProgressLandsInTheDataDirectoryAndRemoteValuesInTheHolder) {
    test::ScratchDir dir;
    const auto doc = dir.path() / "remote.json";
    std::ofstream(doc) << R"({"entries": {"interNetwork": "2"}, "state": "UPDATE"})";
    PlatformOptions opts{.dataDir = (dir.path() / "data").string(), .remoteConfig = doc.string()};
    {
        // The scope ends this Runtime before the second opens the same directory. Save is not
        // called, so the coins must reach the disk without it.
        Runtime rt;
        HeadlessHost host(rt);
        setUpDesktopPlatform(rt, opts);
        PlayerPrefs::SetInt(PrefKeys::_COINS_PP, 900);
        auto& holder = rt.createObject("FireBaseRemoteConfig").addComponent<FireBaseRemoteConfig>();
        auto* svc = dynamic_cast<platform::DesktopRemoteConfig*>(rt.service<GamePlatform>().remoteConfig());
        ASSERT_NE(svc, nullptr);
        // Waiting ends the fetch, and the frame after it lets the result reach the holder. Without
        // both, the check could run too early.
        svc->waitIdle();
        host.frame();
        EXPECT_EQ(holder.interNetwork, "2");
        EXPECT_TRUE(rt.log().errors().empty());
    }
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "data" / "prefs.db"));
    Runtime rt;
    HeadlessHost host(rt);
    // Only the document's path changes. The data directory stays the same, which is what brings
    // the coins back.
    opts.remoteConfig = (dir.path() / "missing.json").string();
    setUpDesktopPlatform(rt, opts);
    EXPECT_EQ(PlayerPrefs::GetInt(PrefKeys::_COINS_PP), 900);
    rt.createObject("FireBaseRemoteConfig").addComponent<FireBaseRemoteConfig>();
    dynamic_cast<platform::DesktopRemoteConfig*>(rt.service<GamePlatform>().remoteConfig())->waitIdle();
    host.frame();
    // The service's own reason reaches the log from the fetch thread, beside the holder's line.
    EXPECT_TRUE(rt.log().contains("missing.json"));
    EXPECT_TRUE(rt.log().contains("FetchComplete was unsuccessful\nLastFetchStatus: Failure"));
}

}  // namespace
}  // namespace rr::game

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <thread>

#include "app/ad_overlay.h"
#include "app/script/check_scene.h"
#include "app/script/runner.h"
#include "app/session.h"
#include "game/core/game_platform.h"

namespace rr::app {
namespace {

const std::string kInter1 = "3f1a9c0e5b7d2468";  // the default of maxInter1
const std::string kAdMobInter2 = "ca-app-pub-7310000000000000/4100000002";

// A stand-in for the game's ad code: asks the session's MAX for the slot-1 interstitial after the first
// frame (when the script's settings are made) and shows it as soon as it has loaded, noting the frame of
// each event and the thread it ran on.
struct ShowWhenLoaded {
    GameSession& session;
    std::vector<int64_t> loadedFrames;
    bool offMain = false;
    std::thread::id mainThread = std::this_thread::get_id();

    explicit ShowWhenLoaded(GameSession& s) : session(s) {
        platform::MaxSdk& max = *s.runtime().service<game::GamePlatform>().max();
        max.interstitial.loaded.subscribe([this, &max](const std::string& id, const platform::MaxAdInfo&) {
            if (std::this_thread::get_id() != mainThread) offMain = true;
            loadedFrames.push_back(session.runtime().time().frameCount);
            max.showInterstitial(id, "test");
        });
        s.setFrameObserver([this, &max] {
            if (!asked) max.loadInterstitial(kInter1);
            asked = true;
        });
    }
    bool asked = false;
};

struct ScriptResult {
    int code;
    std::string err;
    std::vector<int64_t> loadedFrames;
};

ScriptResult runScript(const std::string& text, bool withShow) {
    GameSession session;
    std::optional<ShowWhenLoaded> game;
    if (withShow) game.emplace(session);
    std::ostringstream out, err;
    int code = script::ScriptRunner(session, out, err).run(text, "t.rrs");
    if (game) {
        EXPECT_FALSE(game->offMain);
    }
    return {code, err.str(), game ? game->loadedFrames : std::vector<int64_t>{}};
}

TEST(SessionAds, TheGameIsHandedTheSessionsNetworks) {
    GameSession session;
    auto& platform = session.runtime().service<game::GamePlatform>();
    EXPECT_EQ(platform.max(), &session.max());
    EXPECT_EQ(platform.admob(), &session.admob());
}

// The ad is up from about a second in; the game has lost the focus under it while frames run on, and
// gets it back once the script closes it.
TEST(SessionAds, AShownAdTakesTheFocusUntilAScriptClosesIt) {
    const char* script = R"(load 99
expect ad none
until ad showing inter1 max timeout 2
expect not ad showing inter1 admob
expect not ad showing rewarded max
frames 2
expect field CheckController focused == false
wait 1
expect ad showing all max
sim ad close
frames 2
expect field CheckController focused == true
expect ad none
expect ad loads inter1 max == 1
expect ad loads all max == 1
expect ad loads inter2 max == 0
expect ad loads inter1 admob == 0
sim ad close
)";
    ScriptResult a = runScript(script, true);
    EXPECT_EQ(a.code, 2) << a.err;  // the last close finds no ad
    EXPECT_NE(a.err.find("t.rrs:18"), std::string::npos) << a.err;
    EXPECT_NE(a.err.find("no full-screen ad is up"), std::string::npos) << a.err;
    ASSERT_EQ(a.loadedFrames.size(), 1u);
    EXPECT_NEAR(double(a.loadedFrames[0]), 62, 1);  // a second at 60 Hz after the first frame
    ScriptResult b = runScript(script, true);
    EXPECT_EQ(b.loadedFrames, a.loadedFrames);
}

TEST(SessionAds, ScriptsSetHowEachNetworkAnswers) {
    // Silent slot 1 is never answered; slot 2 of AdMob is the game's default id, no fill, counted.
    ScriptResult r = runScript(R"(sim max silent inter1
sim max init-delay never
sim admob fill inter2 off
sim admob latency all 0.5
sim max display-fail all
sim max display-fail all off
wait 30
expect ad none
expect ad loads inter1 max == 1
)",
                      true);
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(r.loadedFrames.empty());

    GameSession session;
    std::ostringstream out, err;
    ASSERT_EQ(script::ScriptRunner(session, out, err).run("sim admob fill inter2 off\nsim max init-delay 3\n", "t.rrs"), 0)
        << err.str();
    const platform::AdMobLoadAdError* failed = nullptr;
    platform::AdMobLoadAdError copy;
    session.admob().loadInterstitial(kAdMobInter2, {}, [&](auto, const platform::AdMobLoadAdError* e) {
        if (e) copy = *e;
        failed = e ? &copy : nullptr;
    });
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->code, int(platform::AdMobErrorCode::NoFill));
    session.max().initializeSdk();
    session.seconds(2.9);
    EXPECT_FALSE(session.max().isInitialized());
    session.seconds(0.2);
    EXPECT_TRUE(session.max().isInitialized());
}

// The texts the window draws over the game for the ad that is up.
std::vector<std::string> overlayTexts(GameSession& session) {
    ui::DrawList list;
    session.drawUi(list);
    std::vector<std::string> out;
    for (const auto& cmd : list)
        if (cmd.layer == ui::DrawLayer::Overlay && cmd.kind == ui::DrawKind::Text) out.push_back(cmd.text);
    return out;
}

bool has(const std::vector<std::string>& texts, const std::string& t) {
    return std::find(texts.begin(), texts.end(), t) != texts.end();
}

TEST(AdOverlay, ARewardedAdCountsDownInWholeSecondsToItsReward) {
    struct Case {
        double left;  // seconds to the reward
        const char* line;
    } cases[] = {{5, "Reward in 5"}, {4.01, "Reward in 5"}, {4, "Reward in 4"}, {0.5, "Reward in 1"},
                 {1e-12, "Reward earned"}, {0, "Reward earned"}, {-30, "Reward earned"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.left);
        platform::ShownAd ad{platform::AdNetwork::AdMob, platform::AdFormat::Rewarded, "unit", "Test ad", 100 + c.left};
        ui::DrawList list;
        drawAdOverlay(ad, 100, 1280, 720, list);
        std::vector<std::string> texts;
        for (const auto& cmd : list)
            if (cmd.kind == ui::DrawKind::Text) texts.push_back(cmd.text);
        EXPECT_TRUE(has(texts, c.line));
        // While it counts, the player is told what closing costs.
        EXPECT_EQ(has(texts, "Close now and lose the reward"), std::string(c.line) != "Reward earned");
    }
    ui::DrawList list;
    platform::ShownAd inter{platform::AdNetwork::Max, platform::AdFormat::Interstitial, "unit", "Test ad", {}};
    drawAdOverlay(inter, 0, 1280, 720, list);
    for (const auto& cmd : list) EXPECT_EQ(cmd.text.find("Reward"), std::string::npos) << cmd.text;
}

// The test ad counts on the session's clock from the frame the ad is shown; the reward reaches the game
// as the count runs out, and a MAX rewarded ad has paid as soon as it is up.
TEST(SessionAds, TheRewardedTestAdCountsDownOnTheSessionsClock) {
    GameSession session;
    std::ostringstream out, err;
    script::ScriptRunner runner(session, out, err);
    ASSERT_EQ(runner.run("load 99\nremote field openAd \"0\"\nremote field AppSwitch \"0\"\nremote field rewardNetwork \"0\"\nsim admob reward-delay 3\ncall CheckAds WatchRewarded admob\nframes 1\n", "t.rrs"),
              0)
        << err.str();
    auto* watcher = session.runtime().find("CheckAds")->getComponent<CheckAds>();
    EXPECT_TRUE(has(overlayTexts(session), "Test ad: AdMob rewarded"));
    EXPECT_TRUE(has(overlayTexts(session), "Reward in 3"));
    session.seconds(1);
    EXPECT_TRUE(has(overlayTexts(session), "Reward in 2"));
    session.seconds(1.9);
    EXPECT_TRUE(has(overlayTexts(session), "Reward in 1"));
    EXPECT_EQ(watcher->rewards, 0);
    session.seconds(0.1);
    EXPECT_TRUE(has(overlayTexts(session), "Reward earned"));
    session.frames(1);
    EXPECT_EQ(watcher->rewards, 1);
    EXPECT_EQ(watcher->events, "opened reward");

    const char* max = "sim ad close\ncall CheckAds WatchRewarded max\nuntil ad showing rewarded max timeout 2\n";
    ASSERT_EQ(runner.run(max, "t.rrs"), 0) << err.str();
    EXPECT_TRUE(has(overlayTexts(session), "Reward earned"));
}

}  // namespace
}  // namespace rr::app

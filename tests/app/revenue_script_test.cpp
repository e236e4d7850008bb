/*
 * Plays short scripts against a real GameSession and checks the lines that concern ad reports, ad
 * revenue and banners. State is set on one side and read on the other: C++ calls to the simulated
 * services are checked by script lines, and script lines are checked through the session's
 * accessors. An exit code of 0 means every line held, 1 a failed expectation and 2 a line that
 * cannot be run. A session can take several scripts in turn and keeps its state between them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "app/script/runner.h"
#include "app/session.h"
#include "game/core/game_platform.h"

namespace rr::app::script {
namespace {

struct ScriptResult {
    int code;
    std::string err;
};

ScriptResult run(GameSession& session, const std::string& text) {
    std::ostringstream out, err;
    int code = ScriptRunner(session, out, err).run(text, "t.rrs");
    return {code, err.str()};
}

TEST(RevenueScript, ReportLinesReadWhatFirebaseAndSolarEngineReceived) {
    GameSession session{SessionOptions{}};
    auto& platform = session.runtime().service<game::GamePlatform>();
    const std::vector<platform::FirebaseParameter> params{{"ad_format", std::string("REWARDED")}, {"value", 0.0123}};
    // Both events carry the same parameters, so the field checks below hold whichever of the two
    // is read, while the bare line counts 2.
    platform.firebase()->logEvent("ad_impression", params);
    platform.firebase()->logEvent("ad_impression", params);
    platform::SolarEngineImpression r;
    r.ad_platform = "AdMob";
    r.ad_type = 5;
    r.ad_ecpm = 4.5;
    platform.solarEngine()->trackAdImpression(r);

    ScriptResult ok = run(session, R"(expect report firebase ad_impression == 2
expect report firebase ad_impression value == 0.0123
expect report firebase ad_impression ad_format == REWARDED
expect report solarengine impression == 1
expect report solarengine impression ad_type == 5
expect report solarengine impression ad_ecpm == 4.5
expect report solarengine impression ad_platform == AdMob
expect report solarengine init == 0
expect report analytics ad_impression == 0
)");
    EXPECT_EQ(ok.code, 0) << ok.err;
    // The event exists but lacks this field, so a well-formed line fails with 1, not 2.
    ScriptResult missing = run(session, "expect report firebase ad_impression ad_platform == AppLovin\n");
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.err.find("no such field"), std::string::npos) << missing.err;
}

TEST(RevenueScript, RevenueLinesSetWhatTheNextImpressionsPay) {
    GameSession session{SessionOptions{}};
    // The two networks take different units: the MAX amount is stored as written, while AdMob's is
    // in micros, so 4500 stands for 0.0045.
    ScriptResult ok = run(session, "sim max revenue rewarded 0.0123\nsim admob revenue mrec 4500\nsim max revenue inter 0\n");
    ASSERT_EQ(ok.code, 0) << ok.err;
    EXPECT_EQ(session.max().revenue(platform::AdFormat::Rewarded), 0.0123);
    EXPECT_EQ(session.max().revenue(platform::AdFormat::Interstitial), 0);
    EXPECT_EQ(session.admob().revenueMicros(platform::AdFormat::MRec), 4500);

    // Micros must be whole, so 1.5 is refused for AdMob though MAX takes fractions.
    for (const char* bad : {"sim max revenue rewarded lots", "sim admob revenue banner 1.5", "sim max revenue inter1 0.1",
                            "sim admob revenue all 100", "sim max revenue banner", "expect report gameanalytics x == 1",
                            "expect report firebase"}) {
        EXPECT_EQ(run(session, std::string(bad) + "\n").code, 2) << bad;
    }
}

TEST(RevenueScript, BannerLinesSeeTheViewsOnTheScreen) {
    GameSession session{SessionOptions{}};
    platform::SimulatedMax& max = session.max();
    max.setBannerWidth("d4f6a8c0e2b41357", 468);
    max.createBanner("d4f6a8c0e2b41357", platform::MaxAdViewPosition::TopRight);
    max.showBanner("d4f6a8c0e2b41357");
    // The banner is not up right after showBanner, hence the wait. The last line passes with the
    // banner still showing, so "ad none" does not count banners.
    ScriptResult ok = run(session, R"(expect not ad showing banner max
wait 1.1
expect ad showing banner max
expect not ad showing mrec max
expect not ad showing banner admob
expect ad none
)");
    EXPECT_EQ(ok.code, 0) << ok.err;

    // The window draws it at the top right of the 1280 x 720 screen, one pixel a point at 96 dpi; the
    // draw list counts from the bottom left.
    ui::DrawList list;
    session.drawUi(list);
    auto caption = std::find_if(list.begin(), list.end(), [](const ui::DrawCmd& c) {
        return c.kind == ui::DrawKind::Text && c.text.starts_with("Test ad: MAX banner");
    });
    ASSERT_NE(caption, list.end());
    EXPECT_EQ(caption->layer, ui::DrawLayer::Overlay);
    // The left edge is 1280 - 468 = 812 and the bottom edge is 720 - 50 = 670; the caption sits 2
    // pixels inside the banner on every side.
    EXPECT_NEAR(caption->corners[0].x, 812 + 2, 1e-3);
    EXPECT_NEAR(caption->corners[0].y, 670 + 2, 1e-3);
    EXPECT_NEAR(caption->corners[2].x, 1280 - 2, 1e-3);
    EXPECT_NEAR(caption->corners[2].y, 720 - 2, 1e-3);
}

}  // namespace
}  // namespace rr::app::script

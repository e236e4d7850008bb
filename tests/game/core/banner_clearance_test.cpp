/*
 * Puts fake ad banners on a small canvas and checks that controls with a BannerClearance move out
 * from under them and return afterwards. The test changes the ad screen, runs a frame so the
 * components can react, and then compares rectangles taken from world corners. Reading a rectangle
 * before that frame would give the old layout.
 */
#include <gtest/gtest.h>

#include "engine/core/runtime.h"
#include "game/core/banner_clearance.h"
#include "game/core/game_platform.h"
#include "game/core/ui_build.h"
#include "platform/ads/ad_relay.h"
#include "platform/ads/ad_screen.h"

namespace rr::game {
namespace {

/// A screen of `w` by `h` with a control at its top right, another under it, and a panel in the
/// middle, beside an ad screen whose banners the test puts up.
struct ClearanceScene {
    // The order of these members matters: the relay is built from the runtime and the screen from
    // the relay, and destruction runs the other way.
    Runtime rt;
    platform::AdRelay relay{rt.service<GamePlatform>().mainThread()};
    platform::AdScreen screen{relay};
    ui::RectTransform *pause = nullptr, *skip = nullptr, *panel = nullptr;

    void build(int w, int h) {
        rt.device().screenWidth = w;
        rt.device().screenHeight = h;
        rt.service<GamePlatform>().setAdScreen(&screen);
        GameObject& canvas = build::canvas(rt, "Canvas");
        pause = &build::element(rt, "Pause", canvas, {-60, -50}, {80, 80}, {1, 1});
        pause->gameObject().addComponent<BannerClearance>();
        skip = &build::element(rt, "Skip", canvas, {-100, -130}, {160, 60}, {1, 1});
        // Skip sits right under Pause, so it names Pause as the one to follow. Pause moving down
        // could otherwise land on it.
        skip->gameObject().addComponent<BannerClearance>().after = {pause};
        ui::RectTransform& root = build::stretched(rt, "Root", canvas);
        panel = &build::element(rt, "Panel", root.gameObject(), {}, {760, 620});
        auto& c = root.gameObject().addComponent<BannerClearance>();
        c.away = BannerClearance::Away::Left;
        // Root is stretched over the canvas, so the panel inside it gives the area that has to
        // stay clear.
        c.bounds = panel;
    }
    // The runtime outlives the screen, so the pointer to the screen is withdrawn before the
    // members are destroyed.
    ~ClearanceScene() { rt.service<GamePlatform>().setAdScreen(nullptr); }
    void put(platform::AdFormat f, platform::BannerAnchor a, float w, float hgt) {
        platform::ShownBanner b;
        b.format = f;
        b.anchor = a;
        b.width = w;
        b.height = hgt;
        screen.setBanner(platform::AdNetwork::AdMob, f, "unit", b);
    }
    ui::Rect rectOf(const ui::RectTransform& r) {
        Vec2 c[4];
        r.worldCorners(c);
        // Corners 0 and 2 are opposite each other and serve as the minimum and maximum.
        return {c[0], c[2]};
    }
    static bool overlap(const ui::Rect& a, const ui::Rect& b) {
        // Strict comparisons let rectangles that only share an edge count as apart.
        return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
    }
};

TEST(BannerClearance, ControlsStepAsideFromTheBannersThatAreUpAndBackWhenTheyGo) {
    for (auto [w, h] : {std::pair{1280, 720}, std::pair{800, 600}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        ClearanceScene t;
        t.build(w, h);
        t.rt.frame(0.02);
        const ui::Rect pauseHome = t.rectOf(*t.pause);
        t.put(platform::AdFormat::Banner, platform::BannerAnchor::TopRight, 468, 58);
        t.put(platform::AdFormat::MRec, platform::BannerAnchor::BottomRight, 300, 250);
        t.rt.frame(0.02);
        const float H = float(h);
        // Y grows upward from the bottom. At 1280 by 720 the banner covers x 812 to 1280 and y 662
        // to 720.
        const ui::Rect banner{{float(w) - 468, H - 58}, {float(w), H}};
        const ui::Rect mrec{{float(w) - 300, 0}, {float(w), 250}};
        for (const ui::RectTransform* r : {t.pause, t.skip}) {
            EXPECT_FALSE(ClearanceScene::overlap(t.rectOf(*r), banner));
            EXPECT_GE(t.rectOf(*r).min.y, 0);
        }
        EXPECT_FALSE(ClearanceScene::overlap(t.rectOf(*t.pause), t.rectOf(*t.skip)));
        const ui::Rect p = t.rectOf(*t.panel);
        EXPECT_FALSE(ClearanceScene::overlap(p, mrec));
        EXPECT_GE(p.min.x, 0);
        // An empty value takes the banner down. The MRec stays up, and Pause must still return to
        // its old height.
        t.screen.setBanner(platform::AdNetwork::AdMob, platform::AdFormat::Banner, "unit", std::nullopt);
        t.rt.frame(0.02);
        EXPECT_EQ(t.rectOf(*t.pause).min.y, pauseHome.min.y);
    }
}

}  // namespace
}  // namespace rr::game

/*
 * Checks where the small and large banners show and how the backdrop follows them, on both AdMob
 * and MAX. Remote values are changed after the start, because they are read whenever a banner is
 * asked for. Position 1 is the menu and position 2 the ride. The last test builds the banner
 * canvases and lets frames pass, since the backdrop is sized and switched by its component's
 * update.
 */
#include "ads_fixture.h"
#include "engine/ui/rect_transform.h"
#include "game/ads/banner_canvas.h"

namespace rr::game::test {
namespace {

using Banners = AdsFixture;

TEST_F(Banners, BannerAdDecidesWhereTheSmallBannerShowsAndWhetherItStaysBesideTheLargeOne) {
    struct Case {
        const char* bannerAd;
        const char* rectBanner;
        bool smallInMenu, smallInRide, smallAfterLarge, large;
    };
    // bannerAd "1" allows the small banner in the ride only, "2" in the menu too, and "3" also
    // keeps it up beside the large one, while "0" turns it off. In the last row the large banner
    // is off, yet asking for it still takes the small one down.
    const Case cases[] = {
        {"1", "1", false, true, false, true},
        {"2", "1", true, true, false, true},
        {"3", "1", true, true, true, true},
        {"0", "1", false, false, false, true},
        {"2", "0", true, true, false, false},
    };
    startOnNetworks();
    // The start creates the small banner's view first and the large one's second, and the indexes
    // below rely on that order.
    ASSERT_EQ(admob.views.size(), 2u);
    FakeAdMobBannerView& small = *admob.views[0];
    FakeAdMobBannerView& large = *admob.views[1];
    EXPECT_TRUE(small.loaded && !small.shown);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("bannerAd ") + c.bannerAd + ", RectBanner " + c.rectBanner);
        remote->bannerAd = c.bannerAd;
        remote->RectBanner = c.rectBanner;
        // Both are hidden so that no row inherits a banner from the row before.
        ads->HideSmallBanner();
        ads->HideLargeBanner();
        ads->ShowSmallBanner(1);
        EXPECT_EQ(small.shown, c.smallInMenu);
        ads->ShowSmallBanner(2);
        EXPECT_EQ(small.shown, c.smallInRide);
        ads->ShowLargeBanner(2);
        EXPECT_EQ(large.shown, c.large);
        EXPECT_EQ(small.shown, c.smallAfterLarge);
    }
}

TEST_F(Banners, AFailedMaxBannerShowsOnlyAfterItsNextLoad) {
    remote->smllBnrNetwork = "1";
    startOnNetworks();
    ads->ShowSmallBanner(2);
    EXPECT_FALSE(max.bannerShown);
    platform::MaxErrorInfo e;
    e.code = platform::MaxErrorCode::NoFill;
    max.banner.loaded.raise(ads->BannerAdUnitId, FakeMax::info(ads->BannerAdUnitId));
    // The failure cancels the load that came just before it, so the next request shows nothing
    // until another load succeeds.
    max.banner.loadFailed.raise(ads->BannerAdUnitId, e);
    ads->ShowSmallBanner(2);
    EXPECT_FALSE(max.bannerShown);
    EXPECT_EQ(rt.log().count("Banner ad failed to load with error code: NoFill"), 1u);
    max.banner.loaded.raise(ads->BannerAdUnitId, FakeMax::info(ads->BannerAdUnitId));
    ads->ShowSmallBanner(2);
    EXPECT_TRUE(max.bannerShown);
    // Hiding needs no open gate: the ad-free grant hides what is up.
    PlayerPrefs::SetInt(keys::kAdsUnlocked, 1);
    ads->HideSmallBanner();
    EXPECT_FALSE(max.bannerShown);
    ads->ShowSmallBanner(2);
    EXPECT_FALSE(max.bannerShown);
}

TEST_F(Banners, TheBackdropIsTheBannerSizeInPixelsAndShowsWithItsBanner) {
    rt.device().dpi = 480;
    startOnNetworks();
    buildBannerCanvases(rt);
    auto& fit = *rt.find("SmallBannerCanvas")->getComponent<AdaptiveBannerBG>();
    fit.BannerSize = {320, 50};
    rt.frame(0.02);
    GameObject& bg = *rt.find("SmallBannerBG");
    // Banner sizes are in units of 1/160 inch, so 480 dpi makes the factor 3: 320 x 50 becomes 960
    // x 150 pixels.
    EXPECT_EQ(bg.getComponent<ui::RectTransform>()->sizeDelta, (Vec2{960, 150}));
    EXPECT_EQ(rt.find("SmallBannerCanvas")->getComponent<ui::CanvasScaler>()->referenceResolution,
              (Vec2{1280, 720}));
    EXPECT_FALSE(bg.activeSelf());
    ads->ShowSmallBanner(1);
    // The backdrop follows its banner on the next frame, not within the call.
    rt.frame(0.02);
    EXPECT_TRUE(bg.activeSelf());
}

}  // namespace
}  // namespace rr::game::test

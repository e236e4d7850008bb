/*
 * Raises paid-impression events on fake ad networks and checks the revenue records that arrive at
 * the fake Firebase and SolarEngine. Each test starts the networks first, since the fixture's ad
 * unit ids and ad views are used after that, then raises one or more events and reads the recorded
 * calls by index. A MAX impression ends up in both sinks, an AdMob one in SolarEngine alone.
 */
#include "ads_fixture.h"

namespace rr::game::test {
namespace {

using Revenue = AdsFixture;

platform::MaxAdInfo impression(const std::string& id, const std::string& format, double revenue) {
    platform::MaxAdInfo i = FakeMax::info(id);
    i.adFormat = format;
    i.networkName = "AppLovin Exchange";
    i.revenue = revenue;
    return i;
}

TEST_F(Revenue, AMaxImpressionGoesToFirebaseAndToSolarEngineInSinglePrecision) {
    startOnNetworks();
    EXPECT_TRUE(solar.config.logEnabled);
    EXPECT_FALSE(solar.config.isGDPRArea);
    solar.config.initCompleted(0);
    EXPECT_EQ(rt.log().count("Solar Engine Init Code: 0"), 1u);

    max.rewarded.revenuePaid.raise(ads->RewardedAdUnitId, impression(ads->RewardedAdUnitId, "REWARDED", 0.0123));
    // This has to stop the test on failure, because the next line takes a reference to the first
    // event.
    ASSERT_EQ(firebase.events.size(), 1u);
    const auto& event = firebase.events[0];
    EXPECT_EQ(event.name, "ad_impression");
    std::vector<std::string> names;
    for (const auto& p : event.parameters) names.push_back(p.name);
    // The comparison covers order as well as names, which is what lets the checks below pick
    // parameters by index: 0, 1 and 4.
    EXPECT_EQ(names, (std::vector<std::string>{"ad_platform", "ad_source", "ad_unit_name", "ad_format", "value",
                                               "currency"}));
    EXPECT_EQ(std::get<std::string>(event.parameters[0].value), "AppLovin");
    EXPECT_EQ(std::get<std::string>(event.parameters[1].value), "AppLovin Exchange");
    EXPECT_EQ(std::get<double>(event.parameters[4].value), 0.0123);
    ASSERT_EQ(solar.impressions.size(), 1u);
    const platform::SolarEngineImpression& r = solar.impressions[0];
    EXPECT_EQ(r.ad_platform, "MAX");
    EXPECT_EQ(r.mediation_platform, "MAX");
    EXPECT_EQ(r.ad_type, 1);
    // The value is revenue per thousand impressions worked out in float. 0.0123 narrows to about
    // 0.0122999996, and times 1000 that rounds to 12.29999924. Multiplying in double and narrowing
    // last would give 12.30000019 and fail this exact comparison.
    EXPECT_EQ(r.ad_ecpm, 12.299999237060547);
    EXPECT_EQ(r.ad_id, ads->RewardedAdUnitId);
    EXPECT_EQ(rt.log().count("TrackAdImpressionSend"), 1u);
}

TEST_F(Revenue, EachFormatMapsToItsAdTypeAndAnUnknownOneWarns) {
    remote->smllBnrNetwork = "1";
    remote->rectBnrNetwork = "1";
    remote->openAdNetwork = "1";
    remote->AppSwitch = "1";
    startOnNetworks();
    // The four events are raised in the order in which the results are indexed below.
    max.mrec.revenuePaid.raise(ads->MRecAdUnitId, impression(ads->MRecAdUnitId, "MREC", 0.01));
    max.banner.revenuePaid.raise(ads->BannerAdUnitId, impression(ads->BannerAdUnitId, "BANNER", 0.01));
    max.appOpen.revenuePaid.raise(ads->AppOpenAdUnitId, impression(ads->AppOpenAdUnitId, "APPOPEN", 0.01));
    max.interstitial.revenuePaid.raise(ads->InterstitialAdUnitId_2,
                                       impression(ads->InterstitialAdUnitId_2, "INTER", 0.01));
    ASSERT_EQ(solar.impressions.size(), 4u);
    EXPECT_EQ(solar.impressions[0].ad_type, 10);
    EXPECT_EQ(solar.impressions[1].ad_type, 5);
    EXPECT_EQ(solar.impressions[2].ad_type, 0);
    // The unrecognised format is logged and sent with type 0, not dropped, so both sinks still
    // count four impressions.
    EXPECT_EQ(rt.log().count("Unknown ad format: APPOPEN"), 1u);
    EXPECT_EQ(solar.impressions[3].ad_type, 3);
    EXPECT_EQ(firebase.events.size(), 4u);
}

TEST_F(Revenue, AnAdMobImpressionGoesToSolarEngineAloneFromMicroUnits) {
    startOnNetworks();
    ASSERT_EQ(admob.views.size(), 2u);
    platform::AdMobAdValue value;
    value.value = 4500;
    value.currencyCode = "USD";
    admob.views[1]->onAdPaid.raise(value);
    ASSERT_EQ(solar.impressions.size(), 1u);
    EXPECT_EQ(solar.impressions[0].ad_platform, "AdMob");
    EXPECT_EQ(solar.impressions[0].mediation_platform, "None");
    EXPECT_EQ(solar.impressions[0].ad_type, 5);
    // 4500 millionths is 0.0045 of the currency unit, and a thousand such impressions make 4.5.
    EXPECT_EQ(solar.impressions[0].ad_ecpm, 4.5);
    EXPECT_EQ(solar.impressions[0].ad_id, ads->admob_LargeBannerID);
    EXPECT_TRUE(firebase.events.empty());
    EXPECT_EQ(rt.log().count("TrackAdmobImpressionSend"), 1u);
}

}  // namespace
}  // namespace rr::game::test

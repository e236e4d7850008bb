/*
 * Runs a whole game session on the simulated networks, once for each interstitial network, and
 * checks that all three slots are filled and that the observed MAX events arrive on the main
 * thread. Subscriptions are made before the first scene loads, so that the initialization event is
 * not missed.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "app/session.h"
#include "game/ads/ads_manager.h"
#include "game/core/modes.h"
#include "game/core/pref_keys.h"
#include "game/services/fire_base_remote_config.h"

namespace rr::game {
namespace {

// The manager on the session's simulated networks, whose answers come from their own thread.
TEST(AdsOnSimulatedNetworks, EachNetworkFillsItsThreeSlotsWithEventsOnTheMainThreadOnly) {
    for (const char* network : {"1", "2"}) {
        SCOPED_TRACE(network);
        app::GameSession s;
        s.prefs().setInt(keys::kFirstTimer, 1);
        const auto mainThread = std::this_thread::get_id();
        std::vector<std::thread::id> seen;
        auto note = [&](auto&&...) { seen.push_back(std::this_thread::get_id()); };
        s.max().initialized.subscribe(note);
        s.max().interstitial.loaded.subscribe(note);

        ASSERT_TRUE(s.load(scene::kSplash));
        // Written once the splash scene has loaded and before any time runs, so the slots make
        // their first loads on the chosen network.
        FireBaseRemoteConfig::instance->interNetwork = network;
        // Slots 2 and 3 ask about four and eight seconds after slot 1, so the run has to outlast
        // the last one's answer.
        s.seconds(4 + 8 + 1.5);
        AdsManager* ads = AdsManager::instance.get();
        ASSERT_TRUE(ads);
        ASSERT_TRUE(AdsManager::IsInitialize);
        if (std::string_view(network) == "1") {
            for (const std::string& id : {ads->InterstitialAdUnitId, ads->InterstitialAdUnitId_2,
                                          ads->InterstitialAdUnitId_3})
                EXPECT_TRUE(s.max().isInterstitialReady(id)) << id;
            EXPECT_TRUE(ads->maxInterLoaded_1 && ads->maxInterLoaded_2 && ads->maxInterLoaded_3);
            // One initialization and three loaded events, one for each slot.
            EXPECT_EQ(seen.size(), 4u);
        } else {
            for (const auto* ad : {&ads->interstitial, &ads->interstitial_2, &ads->interstitial_3})
                EXPECT_TRUE(*ad && (*ad)->canShowAd());
            EXPECT_FALSE(ads->maxInterLoaded_1);
        }
        // A flag left set would keep its slot from asking for another ad.
        EXPECT_FALSE(ads->InterstitalRequest_Insession || ads->InterstitalRequest_Insession_2 ||
                     ads->InterstitalRequest_Insession_3);
        for (auto id : seen) EXPECT_EQ(id, mainThread);
    }
}

}  // namespace
}  // namespace rr::game

#pragma once
#include <cstdint>
#include <map>
#include <memory>

#include "platform/ads/admob_sdk.h"
#include "platform/ads/simulated_ad_network.h"

namespace rr::platform {

/// AdMob as its development build behaves: a load is answered inside the call unless it has a latency
/// or the network is asynchronous, in which case the answer comes from the SDK's thread at its time;
/// each ad object is shown once. An ad-unit id not of the form ca-app-pub-<16 digits>/<10 digits> fails
/// with the invalid-request error. A rewarded ad earns its reward once it has been up for the reward
/// delay, on the relay's clock; closed before, it pays nothing. Ad objects must not outlive the network.
class SimulatedAdMob : public AdMobSdk, public SimulatedAdNetwork {
public:
    SimulatedAdMob(AdRelay& relay, AdScreen& screen);

    static bool validAdUnitId(const std::string& id);

    /// Every answer, also one without latency, comes from the SDK's thread in a later frame.
    void setAsynchronous(bool on) { asynchronous_ = on; }
    /// Seconds of a rewarded ad the player watches, from when it opens, to earn its reward (5 at first);
    /// for the ads shown from now on.
    void setRewardDelay(double seconds) { rewardDelay_ = seconds < 0 ? 0 : seconds; }

    /// What the next impressions of format `f` pay, in micro-dollars (by default a small test value per
    /// format).
    void setRevenueMicros(AdFormat f, int64_t micros) { micros_[f] = micros; }
    int64_t revenueMicros(AdFormat f) const;

    void initialize(std::function<void(const AdMobInitializationStatus&)> onComplete) override;
    void loadInterstitial(const std::string& id, const AdMobAdRequest& request,
                          AdMobLoadCallback<AdMobInterstitialAd> onLoaded) override;
    void loadRewarded(const std::string& id, const AdMobAdRequest& request,
                      AdMobLoadCallback<AdMobRewardedAd> onLoaded) override;
    void loadAppOpen(const std::string& id, const AdMobAdRequest& request,
                     AdMobLoadCallback<AdMobAppOpenAd> onLoaded) override;
    std::shared_ptr<AdMobBannerView> createBannerView(const std::string& id, AdMobAdSize size,
                                                      AdMobAdPosition position) override;

    // The pieces the ad objects are made of (simulated_admob.cpp).
    template <class Base>
    class FullScreenAd;
    class BannerView;

private:
    template <class Ad>
    void load(AdFormat f, const std::string& id, AdMobLoadCallback<Ad> onLoaded);
    /// Runs `answer` now or, when the load has a latency or the network is asynchronous, at its time.
    void deliver(AdFormat f, const std::string& id, std::function<void()> answer);
    std::optional<AdMobLoadAdError> loadError(AdFormat f, const std::string& id) const;
    /// `earn` is a rewarded ad's reward callback, empty for the other formats.
    void showFullScreen(const std::shared_ptr<AdMobFullScreenAd>& ad, AdFormat f, const std::string& id,
                        std::function<void()> earn);

    bool asynchronous_ = false;
    double rewardDelay_ = 5;
    std::map<AdFormat, int64_t> micros_;
};

}  // namespace rr::platform

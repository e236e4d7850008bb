#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/ads/ad_event.h"
#include "platform/ads/ad_format.h"

namespace rr::platform {

/// The codes AdMob reports a failed load with (its common error codes).
enum class AdMobErrorCode { InternalError = 0, InvalidRequest = 1, NetworkError = 2, NoFill = 3 };

/// Which mediated network answered a request, and how.
struct AdMobResponseInfo {
    std::string responseId;
    std::string mediationAdapterClassName;
    /// The whole record as text, as the game logs it.
    std::string toString() const;
};

struct AdMobAdError {
    int code = 0;
    std::string domain;
    std::string message;
    /// "Code: 3, Message: No fill., Domain: com.google.android.gms.ads"
    std::string toString() const;
};

struct AdMobLoadAdError : AdMobAdError {
    AdMobResponseInfo responseInfo;
};

/// An impression's value. `value` is in micro-units of `currencyCode`.
struct AdMobAdValue {
    enum class Precision { Unknown, Estimated, PublisherProvided, Precise };
    Precision precision = Precision::Unknown;
    int64_t value = 0;
    std::string currencyCode;
};

struct AdMobReward {
    std::string type;
    double amount = 0;
};

/// A request carries nothing the game sets; it is passed so the calls read as the SDK's.
struct AdMobAdRequest {
    std::map<std::string, std::string> extras;
};

struct AdMobAdSize {
    int width = 0, height = 0;
    bool adaptive = false;
    static AdMobAdSize mediumRectangle() { return {300, 250, false}; }
    /// The anchored adaptive banner for a width in the current orientation.
    static AdMobAdSize currentOrientationAnchoredAdaptive(int width);
};

enum class AdMobAdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

/// A loaded full-screen ad. It can be shown once; its handlers live with the object. Every event runs on
/// the game's main thread.
class AdMobFullScreenAd {
public:
    virtual ~AdMobFullScreenAd() = default;
    /// False once shown or destroyed.
    virtual bool canShowAd() const = 0;
    virtual void destroy() = 0;
    virtual AdMobResponseInfo responseInfo() const = 0;

    AdEvent<const AdMobAdValue&> onAdPaid;
    AdEvent<> onAdImpressionRecorded;
    AdEvent<> onAdClicked;
    AdEvent<> onAdFullScreenContentOpened;
    AdEvent<> onAdFullScreenContentClosed;
    AdEvent<const AdMobAdError&> onAdFullScreenContentFailed;
};

class AdMobInterstitialAd : public AdMobFullScreenAd {
public:
    virtual void show() = 0;
};

class AdMobRewardedAd : public AdMobFullScreenAd {
public:
    /// `userEarnedReward` runs when the player has watched enough of the ad to earn it.
    virtual void show(std::function<void(const AdMobReward&)> userEarnedReward) = 0;
};

class AdMobAppOpenAd : public AdMobFullScreenAd {
public:
    virtual void show() = 0;
};

/// A banner or medium rectangle view, shown where it was anchored once it has loaded.
class AdMobBannerView {
public:
    virtual ~AdMobBannerView() = default;
    virtual void loadAd(const AdMobAdRequest& request) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void destroy() = 0;
    virtual AdMobResponseInfo responseInfo() const = 0;

    AdEvent<> onBannerAdLoaded;
    AdEvent<const AdMobLoadAdError&> onBannerAdLoadFailed;
    AdEvent<const AdMobAdValue&> onAdPaid;
    AdEvent<> onAdClicked;
};

/// Exactly one of the two is set.
template <class Ad>
using AdMobLoadCallback = std::function<void(std::shared_ptr<Ad> ad, const AdMobLoadAdError* error)>;

struct AdMobInitializationStatus {
    /// Each adapter's class name and whether it is ready.
    std::map<std::string, bool> adapters;
};

/// Google Mobile Ads (AdMob) as the game uses it. Completions and events run on the game's main thread.
class AdMobSdk {
public:
    virtual ~AdMobSdk() = default;

    virtual void initialize(std::function<void(const AdMobInitializationStatus&)> onComplete) = 0;

    virtual void loadInterstitial(const std::string& adUnitId, const AdMobAdRequest& request,
                                  AdMobLoadCallback<AdMobInterstitialAd> onLoaded) = 0;
    virtual void loadRewarded(const std::string& adUnitId, const AdMobAdRequest& request,
                              AdMobLoadCallback<AdMobRewardedAd> onLoaded) = 0;
    virtual void loadAppOpen(const std::string& adUnitId, const AdMobAdRequest& request,
                             AdMobLoadCallback<AdMobAppOpenAd> onLoaded) = 0;
    /// A view of the size at the position, hidden until it loads; it loads when told to.
    virtual std::shared_ptr<AdMobBannerView> createBannerView(const std::string& adUnitId, AdMobAdSize size,
                                                              AdMobAdPosition position) = 0;
};

}  // namespace rr::platform

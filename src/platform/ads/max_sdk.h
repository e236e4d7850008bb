#pragma once
#include <string>

#include "platform/ads/ad_event.h"
#include "platform/ads/ad_format.h"

namespace rr::platform {

/// The codes MAX reports a failed load or show with.
enum class MaxErrorCode {
    Unspecified = -1,
    NoFill = 204,
    AdLoadFailed = -5001,
    AdDisplayFailed = -4205,
    NetworkError = -1000,
    NetworkTimeout = -1001,
    NoNetwork = -1009,
    FullscreenAdAlreadyShowing = -23,
    FullscreenAdNotReady = -24,
    InvalidAdUnitId = -5603,
};

/// The code's name, as the game writes it in its log ("NoFill").
std::string_view maxErrorCodeName(MaxErrorCode c);

struct MaxErrorInfo {
    MaxErrorCode code = MaxErrorCode::Unspecified;
    std::string message;
    /// The mediated network's own code and message, when it gave one.
    int mediatedNetworkErrorCode = 0;
    std::string mediatedNetworkErrorMessage;
};

/// What MAX tells about an ad with each of its events.
struct MaxAdInfo {
    std::string adUnitIdentifier;
    /// The format as MAX names it (maxFormatLabel).
    std::string adFormat;
    /// The mediated network that served the ad.
    std::string networkName;
    std::string networkPlacement;
    /// The placement the game passed to show, empty otherwise.
    std::string placement;
    /// In US dollars; -1 when the network reports none.
    double revenue = 0;
    /// "publisher_defined", "exact", "estimated" or "undefined".
    std::string revenuePrecision;
};

struct MaxReward {
    std::string label;
    int amount = 0;
};

struct MaxSdkConfiguration {
    bool isSuccessfullyInitialized = false;
    std::string countryCode;
};

enum class MaxAdViewPosition { TopLeft, TopCenter, TopRight, Centered, BottomLeft, BottomCenter, BottomRight };

struct MaxColor {
    float r = 0, g = 0, b = 0, a = 1;
};

/// The events of a full-screen format. Every subscriber receives the events of every ad unit of the
/// format and tells them apart by the ad-unit id.
struct MaxFullScreenEvents {
    AdEvent<const std::string&, const MaxAdInfo&> loaded;
    AdEvent<const std::string&, const MaxErrorInfo&> loadFailed;
    AdEvent<const std::string&, const MaxAdInfo&> displayed;
    AdEvent<const std::string&, const MaxErrorInfo&, const MaxAdInfo&> displayFailed;
    AdEvent<const std::string&, const MaxAdInfo&> clicked;
    AdEvent<const std::string&, const MaxAdInfo&> hidden;
    AdEvent<const std::string&, const MaxAdInfo&> revenuePaid;
};

struct MaxRewardedEvents : MaxFullScreenEvents {
    AdEvent<const std::string&, const MaxReward&, const MaxAdInfo&> receivedReward;
};

/// The events of a banner or medium rectangle.
struct MaxAdViewEvents {
    AdEvent<const std::string&, const MaxAdInfo&> loaded;
    AdEvent<const std::string&, const MaxErrorInfo&> loadFailed;
    AdEvent<const std::string&, const MaxAdInfo&> clicked;
    AdEvent<const std::string&, const MaxAdInfo&> revenuePaid;
};

/// The AppLovin MAX mediation SDK as the game uses it. Every event is raised on the game's main thread,
/// in a frame's hand-over of work from other threads, never inside the call that caused it.
class MaxSdk {
public:
    virtual ~MaxSdk() = default;

    virtual void setHasUserConsent(bool consent) = 0;
    /// Starts the SDK; `initialized` is raised once it is ready (and again for a later call).
    virtual void initializeSdk() = 0;
    virtual bool isInitialized() const = 0;
    AdEvent<const MaxSdkConfiguration&> initialized;

    virtual void showMediationDebugger() = 0;

    virtual void loadInterstitial(const std::string& adUnitId) = 0;
    virtual bool isInterstitialReady(const std::string& adUnitId) const = 0;
    virtual void showInterstitial(const std::string& adUnitId, const std::string& placement = {}) = 0;
    MaxFullScreenEvents interstitial;

    virtual void loadRewardedAd(const std::string& adUnitId) = 0;
    virtual bool isRewardedAdReady(const std::string& adUnitId) const = 0;
    virtual void showRewardedAd(const std::string& adUnitId, const std::string& placement = {}) = 0;
    MaxRewardedEvents rewarded;

    virtual void loadAppOpenAd(const std::string& adUnitId) = 0;
    virtual bool isAppOpenAdReady(const std::string& adUnitId) const = 0;
    virtual void showAppOpenAd(const std::string& adUnitId, const std::string& placement = {}) = 0;
    MaxFullScreenEvents appOpen;

    /// A banner starts loading (and refreshing) when it is created, hidden until shown.
    virtual void createBanner(const std::string& adUnitId, MaxAdViewPosition position) = 0;
    virtual void setBannerWidth(const std::string& adUnitId, float width) = 0;
    virtual void setBannerBackgroundColor(const std::string& adUnitId, MaxColor color) = 0;
    virtual void showBanner(const std::string& adUnitId) = 0;
    virtual void hideBanner(const std::string& adUnitId) = 0;
    virtual void destroyBanner(const std::string& adUnitId) = 0;
    MaxAdViewEvents banner;

    virtual void createMRec(const std::string& adUnitId, MaxAdViewPosition position) = 0;
    virtual void showMRec(const std::string& adUnitId) = 0;
    virtual void hideMRec(const std::string& adUnitId) = 0;
    virtual void destroyMRec(const std::string& adUnitId) = 0;
    MaxAdViewEvents mrec;
};

}  // namespace rr::platform

#pragma once
#include <map>
#include <optional>

#include "platform/ads/max_sdk.h"
#include "platform/ads/simulated_ad_network.h"

namespace rr::platform {

/// MAX as its development build behaves: initialised 0.1 s after it is asked, each load answered about
/// 1 s later from the SDK's thread, each loaded ad shown once. An ad-unit id that is not 16 hexadecimal
/// digits fails to load with InvalidAdUnitId. A rewarded ad has earned its reward as soon as it is up.
class SimulatedMax : public MaxSdk, public SimulatedAdNetwork {
public:
    SimulatedMax(AdRelay& relay, AdScreen& screen);

    static bool validAdUnitId(const std::string& id);

    void setHasUserConsent(bool consent) override { consent_ = consent; }
    std::optional<bool> userConsent() const { return consent_; }
    void initializeSdk() override;
    bool isInitialized() const override { return initialized_; }
    void showMediationDebugger() override { ++debuggerShown_; }
    int mediationDebuggerShown() const { return debuggerShown_; }

    void loadInterstitial(const std::string& id) override { load(AdFormat::Interstitial, interstitial, id); }
    bool isInterstitialReady(const std::string& id) const override { return ready(AdFormat::Interstitial, id); }
    void showInterstitial(const std::string& id, const std::string& placement) override {
        show(AdFormat::Interstitial, interstitial, id, placement);
    }
    void loadRewardedAd(const std::string& id) override { load(AdFormat::Rewarded, rewarded, id); }
    bool isRewardedAdReady(const std::string& id) const override { return ready(AdFormat::Rewarded, id); }
    void showRewardedAd(const std::string& id, const std::string& placement) override {
        show(AdFormat::Rewarded, rewarded, id, placement);
    }
    void loadAppOpenAd(const std::string& id) override { load(AdFormat::AppOpen, appOpen, id); }
    bool isAppOpenAdReady(const std::string& id) const override { return ready(AdFormat::AppOpen, id); }
    void showAppOpenAd(const std::string& id, const std::string& placement) override {
        show(AdFormat::AppOpen, appOpen, id, placement);
    }

    void createBanner(const std::string& id, MaxAdViewPosition p) override { createView(AdFormat::Banner, banner, id, p); }
    void setBannerWidth(const std::string& id, float width) override { views_[id].width = width; }
    void setBannerBackgroundColor(const std::string& id, MaxColor c) override { views_[id].background = c; }
    void showBanner(const std::string& id) override { setVisible(banner, id, true); }
    void hideBanner(const std::string& id) override { setVisible(banner, id, false); }
    void destroyBanner(const std::string& id) override { destroyView(id); }
    void createMRec(const std::string& id, MaxAdViewPosition p) override { createView(AdFormat::MRec, mrec, id, p); }
    void showMRec(const std::string& id) override { setVisible(mrec, id, true); }
    void hideMRec(const std::string& id) override { setVisible(mrec, id, false); }
    void destroyMRec(const std::string& id) override { destroyView(id); }

    /// What the next impressions of format `f` pay, in dollars (by default a small test value per format).
    void setRevenue(AdFormat f, double dollars) { revenue_[f] = dollars; }
    double revenue(AdFormat f) const;

    /// A banner or MREC as the game has placed it.
    struct View {
        AdFormat format = AdFormat::Banner;
        MaxAdViewPosition position = MaxAdViewPosition::TopRight;
        float width = 0;
        MaxColor background;
        bool visible = false;
        bool loaded = false;
        bool paid = false;
    };
    const View* view(const std::string& id) const;

private:
    struct Unit {
        bool loading = false;
        std::optional<MaxAdInfo> ad;
    };
    void load(AdFormat f, MaxFullScreenEvents& events, const std::string& id);
    bool ready(AdFormat f, const std::string& id) const;
    void show(AdFormat f, MaxFullScreenEvents& events, const std::string& id, const std::string& placement);
    void createView(AdFormat f, MaxAdViewEvents& events, const std::string& id, MaxAdViewPosition p);
    void setVisible(MaxAdViewEvents& events, const std::string& id, bool visible);
    void payView(MaxAdViewEvents& events, const std::string& id);
    /// Tells the screen whether the view is up: shown and loaded.
    void syncView(const std::string& id);
    void destroyView(const std::string& id);
    MaxAdInfo info(AdFormat f, const std::string& id, const std::string& placement = {}) const;
    /// The error of a load that does not fill, or nothing for one that does.
    std::optional<MaxErrorInfo> loadError(AdFormat f, const std::string& id) const;

    std::optional<bool> consent_;
    bool initialized_ = false;
    int debuggerShown_ = 0;
    std::map<std::pair<AdFormat, std::string>, Unit> units_;
    std::map<std::string, View> views_;
    std::map<AdFormat, double> revenue_;
};

}  // namespace rr::platform

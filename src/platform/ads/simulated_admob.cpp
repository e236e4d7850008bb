/*
 * Plays AdMob on top of the shared relay and screen. A load is counted and then, unless it is to
 * stay silent, passes through loadError and deliver; the caller gets an error or a new ad object,
 * while a banner view raises events on itself. Showing an ad object goes through showWith, which
 * lets it pass once, to showFullScreen, which takes the screen and posts the opened, paid, reward
 * and closed events to the relay. Queued work holds a shared_ptr to its ad, so an ad dropped by
 * its owner lives until those events are raised.
 */
#include "platform/ads/simulated_admob.h"

#include <regex>

namespace rr::platform {

namespace {

constexpr const char* kDomain = "com.google.android.gms.ads";

BannerAnchor anchorOf(AdMobAdPosition p) {
    switch (p) {
        case AdMobAdPosition::Top: return BannerAnchor::TopCenter;
        case AdMobAdPosition::Bottom: return BannerAnchor::BottomCenter;
        case AdMobAdPosition::TopLeft: return BannerAnchor::TopLeft;
        case AdMobAdPosition::TopRight: return BannerAnchor::TopRight;
        case AdMobAdPosition::BottomLeft: return BannerAnchor::BottomLeft;
        case AdMobAdPosition::BottomRight: return BannerAnchor::BottomRight;
        case AdMobAdPosition::Center: return BannerAnchor::Center;
    }
    // Reached only by a value outside the enumerators, since the switch returns for each named
    // position.
    return BannerAnchor::TopCenter;
}

AdMobResponseInfo responseFor(const std::string& id) {
    return {.responseId = "sim-" + id, .mediationAdapterClassName = "com.google.ads.mediation.admob.AdMobAdapter"};
}

AdMobAdError showError(int code, std::string message) { return {code, kDomain, std::move(message)}; }

}  // namespace

// The three full-screen formats differ only in their show call.
template <class Base>
class SimulatedAdMob::FullScreenAd : public Base, public std::enable_shared_from_this<FullScreenAd<Base>> {
public:
    FullScreenAd(SimulatedAdMob& net, AdFormat f, std::string id) : net_(net), format_(f), id_(std::move(id)) {}

    bool canShowAd() const override { return !used_ && !destroyed_; }
    void destroy() override { destroyed_ = true; }
    AdMobResponseInfo responseInfo() const override { return responseFor(id_); }

    // Lets the ad through once. A refused show is reported by an event posted to the relay, not
    // raised inside the call; self keeps the ad alive until then. The used flag is copied at the
    // call, and it decides the message when the ad has been both shown and destroyed.
    void showWith(std::function<void()> earn) {
        if (destroyed_ || used_) {
            auto self = this->shared_from_this();
            net_.relay_.after(0, [self, used = used_] {
                self->onAdFullScreenContentFailed.raise(
                    used ? showError(1, "The ad has already been shown.") : showError(0, "The ad has been destroyed."));
            });
            return;
        }
        // Set before the network tries to display the ad, so a show that fails there uses the ad
        // up as well and a new load is needed.
        used_ = true;
        net_.showFullScreen(this->shared_from_this(), format_, id_, std::move(earn));
    }

protected:
    SimulatedAdMob& net_;
    AdFormat format_;
    std::string id_;
    bool used_ = false;
    bool destroyed_ = false;
};

namespace {

class SimInterstitial : public SimulatedAdMob::FullScreenAd<AdMobInterstitialAd> {
public:
    using FullScreenAd::FullScreenAd;
    // The empty function tells showFullScreen that this format has no reward to time.
    void show() override { showWith({}); }
};

class SimAppOpen : public SimulatedAdMob::FullScreenAd<AdMobAppOpenAd> {
public:
    using FullScreenAd::FullScreenAd;
    void show() override { showWith({}); }
};

class SimRewarded : public SimulatedAdMob::FullScreenAd<AdMobRewardedAd> {
public:
    using FullScreenAd::FullScreenAd;
    void show(std::function<void(const AdMobReward&)> userEarnedReward) override {
        // The wrapper is a non-empty function even when the caller passed no callback.
        // showFullScreen therefore still treats the ad as rewarded and runs its countdown, and the
        // null check happens only here.
        showWith([earned = std::move(userEarnedReward)] {
            if (earned) earned(AdMobReward{"coins", 1});
        });
    }
};

// Maps the SDK interface named in a load callback to the class that implements it, so that load
// can be one template. A new full-screen format needs a specialisation.
template <class Ad>
struct SimOf;
template <>
struct SimOf<AdMobInterstitialAd> {
    using type = SimInterstitial;
};
template <>
struct SimOf<AdMobRewardedAd> {
    using type = SimRewarded;
};
template <>
struct SimOf<AdMobAppOpenAd> {
    using type = SimAppOpen;
};

}  // namespace

class SimulatedAdMob::BannerView : public AdMobBannerView, public std::enable_shared_from_this<BannerView> {
public:
    BannerView(SimulatedAdMob& net, AdFormat f, std::string id, AdMobAdSize size, AdMobAdPosition position)
        : net_(net), format_(f), id_(std::move(id)), size_(size), position_(position) {}

    void loadAd(const AdMobAdRequest&) override {
        net_.countLoad(format_, id_);
        // A silent load is counted but raises no event. A malformed id is not silenced: it goes on
        // and fails with the invalid-request error.
        if (SimulatedAdMob::validAdUnitId(id_) && net_.answerFor(format_, id_) == AdAnswer::Silent) return;
        auto self = shared_from_this();
        // The error is worked out now, at the request, so changing the answer setting while the
        // load is under way does not alter its result.
        net_.deliver(format_, id_, [self, error = net_.loadError(format_, id_)] {
            if (self->destroyed_) return;
            if (error) {
                self->onBannerAdLoadFailed.raise(*error);
                return;
            }
            // Must come before sync and pay, which both do nothing for a view that is not loaded.
            // The banner is on the screen by the time the loaded event is raised.
            self->loaded_ = true;
            self->sync();
            self->onBannerAdLoaded.raise();
            self->pay();
        });
    }
    void show() override {
        visible_ = true;
        sync();
        pay();
    }
    void hide() override {
        visible_ = false;
        sync();
    }
    void destroy() override {
        destroyed_ = true;
        sync();
    }
    AdMobResponseInfo responseInfo() const override { return responseFor(id_); }

private:
    // Recomputes the banner from the three flags and hands the screen the result, an empty
    // optional when it should not be up. Call it after each change of a flag; repeating it with
    // the same flags passes the same state.
    void sync() {
        std::optional<ShownBanner> up;
        if (visible_ && loaded_ && !destroyed_)
            up = ShownBanner{.network = net_.network_,
                             .format = format_,
                             .adUnitId = id_,
                             .anchor = anchorOf(position_),
                             .width = float(size_.width),
                             .height = float(size_.height),
                             .label = net_.label(format_)};
        net_.screen_.setBanner(net_.network_, format_, id_, std::move(up));
    }
    // Pays at most once for each view, at the first moment it is both visible and loaded; hiding,
    // showing or loading again adds nothing. The amount is read when the event is raised, so a
    // setRevenueMicros call made in between still counts.
    void pay() {
        if (!visible_ || !loaded_ || paid_ || destroyed_) return;
        paid_ = true;
        auto self = shared_from_this();
        net_.relay_.after(0, [self] {
            self->onAdPaid.raise(
                AdMobAdValue{AdMobAdValue::Precision::Precise, self->net_.revenueMicros(self->format_), "USD"});
        });
    }

    SimulatedAdMob& net_;
    AdFormat format_;
    std::string id_;
    AdMobAdSize size_;
    AdMobAdPosition position_;
    // A new view starts visible, so it appears as soon as it loads, without a call to show.
    bool visible_ = true;
    bool loaded_ = false, paid_ = false, destroyed_ = false;
};

SimulatedAdMob::SimulatedAdMob(AdRelay& relay, AdScreen& screen)
    : SimulatedAdNetwork(AdNetwork::AdMob, relay, screen, 0) {
    // Replaces the 0.1 s the base class starts with.
    initDelay_ = 0;
}

bool SimulatedAdMob::validAdUnitId(const std::string& id) {
    // Built once and reused. regex_match has to match the whole string, so extra characters before
    // or after the id make it invalid.
    static const std::regex form(R"(ca-app-pub-[0-9]{16}/[0-9]{10})");
    return std::regex_match(id, form);
}

void SimulatedAdMob::initialize(std::function<void(const AdMobInitializationStatus&)> onComplete) {
    // Without a delay the callback is dropped and initialisation is never answered.
    if (!initDelay_) return;
    relay_.after(*initDelay_, [done = std::move(onComplete)] {
        if (done) done(AdMobInitializationStatus{{{"com.google.android.gms.ads.MobileAds", true}}});
    });
}

// The id is checked before the answer setting, so a malformed id fails even where the setting says
// Fill. Silent gives no error here and would look like a fill, which is why callers sort it out
// first.
std::optional<AdMobLoadAdError> SimulatedAdMob::loadError(AdFormat f, const std::string& id) const {
    AdMobLoadAdError e;
    e.domain = kDomain;
    e.responseInfo = responseFor(id);
    if (!validAdUnitId(id)) {
        e.code = int(AdMobErrorCode::InvalidRequest);
        e.message = "Invalid request. Invalid ad unit ID: " + id;
        return e;
    }
    if (answerFor(f, id) != AdAnswer::NoFill) return std::nullopt;
    e.code = int(AdMobErrorCode::NoFill);
    e.message = "No fill.";
    return e;
}

void SimulatedAdMob::deliver(AdFormat f, const std::string& id, std::function<void()> answer) {
    double latency = latencyFor(f, id);
    // With no latency and the network not asynchronous, the answer runs before the load call
    // returns, so callers must be ready for their callback to be entered from inside it.
    if (latency > 0 || asynchronous_) relay_.after(latency, std::move(answer));
    else answer();
}

template <class Ad>
void SimulatedAdMob::load(AdFormat f, const std::string& id, AdMobLoadCallback<Ad> onLoaded) {
    countLoad(f, id);
    if (validAdUnitId(id) && answerFor(f, id) == AdAnswer::Silent) return;
    // The ad object is made only when the answer is delivered. The error pointer refers to the
    // copy kept in this closure, so it is good only during the callback.
    deliver(f, id, [this, f, id, done = std::move(onLoaded), error = loadError(f, id)] {
        if (!done) return;
        if (error) return done(nullptr, &*error);
        done(std::make_shared<typename SimOf<Ad>::type>(*this, f, id), nullptr);
    });
}

void SimulatedAdMob::loadInterstitial(const std::string& id, const AdMobAdRequest&,
                                      AdMobLoadCallback<AdMobInterstitialAd> onLoaded) {
    load(AdFormat::Interstitial, id, std::move(onLoaded));
}

void SimulatedAdMob::loadRewarded(const std::string& id, const AdMobAdRequest&,
                                  AdMobLoadCallback<AdMobRewardedAd> onLoaded) {
    load(AdFormat::Rewarded, id, std::move(onLoaded));
}

void SimulatedAdMob::loadAppOpen(const std::string& id, const AdMobAdRequest&, AdMobLoadCallback<AdMobAppOpenAd> onLoaded) {
    load(AdFormat::AppOpen, id, std::move(onLoaded));
}

std::shared_ptr<AdMobBannerView> SimulatedAdMob::createBannerView(const std::string& id, AdMobAdSize size,
                                                                  AdMobAdPosition position) {
    // The request carries no format, so the size decides: exactly the medium rectangle's width and
    // height makes an MREC, anything else a banner. Load counts, settings and revenue follow that
    // choice.
    bool mrec = size.width == AdMobAdSize::mediumRectangle().width && size.height == AdMobAdSize::mediumRectangle().height;
    return std::make_shared<BannerView>(*this, mrec ? AdFormat::MRec : AdFormat::Banner, id, size, position);
}

void SimulatedAdMob::showFullScreen(const std::shared_ptr<AdMobFullScreenAd>& ad, AdFormat f, const std::string& id,
                                    std::function<void()> earn) {
    // The screen is shared, so an ad of the other network blocks this one too. This is checked
    // before the display-fail setting.
    if (screen_.showing()) {
        relay_.after(0, [ad] { ad->onAdFullScreenContentFailed.raise(showError(3, "The app is not in the foreground.")); });
        return;
    }
    if (displayFails(f, id)) {
        relay_.after(0, [ad] { ad->onAdFullScreenContentFailed.raise(showError(0, "Internal error.")); });
        return;
    }
    ShownAd shown{network_, f, id, label(f), {}};
    // Copied so that a later setRewardTiming does not affect an ad already up.
    const RewardTiming timing = rewardTiming_;
    std::optional<double> due;
    // An ad opened at 10 s with a delay of 5 s is due at 15 s. For formats without a reward, due
    // stays empty and no reward is ever paid.
    if (earn) due = shown.rewardAt = relay_.now() + rewardDelay_;
    // A reward is settled once: paid, or lost to a close before the countdown ran out.
    auto settled = std::make_shared<bool>(false);
    // The countdown and the close handler each hold a copy of pay, but the copies share one
    // settled flag, so whichever comes first pays and the other does nothing.
    auto pay = [earn, settled] {
        if (*settled) return;
        *settled = true;
        earn();
    };
    screen_.open(std::move(shown), [this, ad, due, timing, settled, pay] {
        // Decided at the moment of closing. With a reward due at 15 s, a close at 12 s settles it
        // as lost, and the countdown still queued for 15 s then finds nothing to pay.
        const bool earned = due && relay_.reached(*due) && timing != RewardTiming::Never;
        if (!earned) *settled = true;
        relay_.after(0, [this, ad, earned, timing, pay] {
            // Closed on the very frame the countdown ran out, the reward may not have been handed over yet;
            // it still comes before the close.
            if (earned && timing == RewardTiming::BeforeClose) pay();
            ad->onAdFullScreenContentClosed.raise();
            if (earned && timing == RewardTiming::AfterClose) relay_.after(0, pay);
        });
    });
    // The amount is fixed when the ad is shown, unlike a banner's.
    relay_.after(0, [ad, micros = revenueMicros(f)] {
        ad->onAdFullScreenContentOpened.raise();
        ad->onAdImpressionRecorded.raise();
        ad->onAdPaid.raise(AdMobAdValue{AdMobAdValue::Precision::Precise, micros, "USD"});
    });
    if (due && timing == RewardTiming::BeforeClose) relay_.after(rewardDelay_, pay);
}

int64_t SimulatedAdMob::revenueMicros(AdFormat f) const {
    // An amount set for the format wins, even zero. The defaults are indexed by the AdFormat value
    // and given in millionths of a dollar: 4200 is $0.0042.
    if (auto it = micros_.find(f); it != micros_.end()) return it->second;
    // What a development build pays for each impression.
    static constexpr int64_t test[] = {4200, 12300, 3100, 400, 4500};
    return test[int(f)];
}

}  // namespace rr::platform

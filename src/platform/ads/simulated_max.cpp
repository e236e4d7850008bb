#include "platform/ads/simulated_max.h"

#include <algorithm>
#include <cctype>

namespace rr::platform {

namespace {

// What a development build pays for each impression, in dollars.
double revenueOf(AdFormat f) {
    static constexpr double revenue[] = {0.0042, 0.0123, 0.0031, 0.0004, 0.0011};
    return revenue[int(f)];
}

MaxErrorInfo maxError(MaxErrorCode code, std::string message) {
    MaxErrorInfo e;
    e.code = code;
    e.message = std::move(message);
    return e;
}

}  // namespace

SimulatedMax::SimulatedMax(AdRelay& relay, AdScreen& screen)
    : SimulatedAdNetwork(AdNetwork::Max, relay, screen, 1.0) {}

bool SimulatedMax::validAdUnitId(const std::string& id) {
    return id.size() == 16 && std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isxdigit(c); });
}

void SimulatedMax::initializeSdk() {
    if (!initDelay_) return;
    relay_.after(*initDelay_, [this] {
        initialized_ = true;
        initialized.raise(MaxSdkConfiguration{.isSuccessfullyInitialized = true, .countryCode = "US"});
    });
}

MaxAdInfo SimulatedMax::info(AdFormat f, const std::string& id, const std::string& placement) const {
    return {.adUnitIdentifier = id,
            .adFormat = std::string(maxFormatLabel(f)),
            .networkName = "AppLovin",
            .networkPlacement = "test_" + id,
            .placement = placement,
            .revenue = revenueOf(f),
            .revenuePrecision = "exact"};
}

std::optional<MaxErrorInfo> SimulatedMax::loadError(AdFormat f, const std::string& id) const {
    if (!validAdUnitId(id))
        return maxError(MaxErrorCode::InvalidAdUnitId, "Invalid ad unit identifier: " + id);
    if (answerFor(f, id) == AdAnswer::NoFill) return maxError(MaxErrorCode::NoFill, "No Fill");
    return std::nullopt;
}

void SimulatedMax::load(AdFormat f, MaxFullScreenEvents& events, const std::string& id) {
    countLoad(f, id);
    Unit& u = units_[{f, id}];
    // The SDK keeps one load of a unit at a time, and a unit that holds an ad keeps it.
    if (u.loading || u.ad) return;
    if (validAdUnitId(id) && answerFor(f, id) == AdAnswer::Silent) {
        u.loading = true;
        return;
    }
    u.loading = true;
    relay_.after(latencyFor(f, id), [this, f, id, &events, error = loadError(f, id)] {
        Unit& unit = units_[{f, id}];
        unit.loading = false;
        if (error) {
            events.loadFailed.raise(id, *error);
            return;
        }
        unit.ad = info(f, id);
        events.loaded.raise(id, *unit.ad);
    });
}

bool SimulatedMax::ready(AdFormat f, const std::string& id) const {
    auto it = units_.find({f, id});
    return it != units_.end() && it->second.ad;
}

void SimulatedMax::show(AdFormat f, MaxFullScreenEvents& events, const std::string& id, const std::string& placement) {
    auto fail = [&](MaxErrorCode code, std::string message) {
        relay_.after(0, [&events, id, error = maxError(code, std::move(message)),
                         ad = info(f, id, placement)] { events.displayFailed.raise(id, error, ad); });
    };
    auto it = units_.find({f, id});
    if (it == units_.end() || !it->second.ad) return fail(MaxErrorCode::FullscreenAdNotReady, "Ad not ready");
    if (screen_.showing()) return fail(MaxErrorCode::FullscreenAdAlreadyShowing, "Another ad is showing");
    MaxAdInfo ad = *it->second.ad;
    ad.placement = placement;
    it->second.ad.reset();  // an ad is shown once
    if (displayFails(f, id)) return fail(MaxErrorCode::AdDisplayFailed, "Ad failed to display");
    ShownAd shown{network_, f, id, label(f), {}};
    // A development build's rewarded ad has paid as soon as it is up; when MAX says so depends on the
    // build: with the displayed event, in the frame after the hidden one, or never.
    std::function<void()> payWhenShown, payWhenHidden;
    if (f == AdFormat::Rewarded) {
        shown.rewardAt = relay_.now();
        auto pay = [this, id, ad] { rewarded.receivedReward.raise(id, MaxReward{"coins", 1}, ad); };
        if (rewardTiming_ == RewardTiming::BeforeClose) payWhenShown = pay;
        if (rewardTiming_ == RewardTiming::AfterClose) payWhenHidden = [this, pay] { relay_.after(0, pay); };
    }
    screen_.open(std::move(shown), [this, &events, id, ad, payWhenHidden] {
        relay_.after(0, [&events, id, ad, payWhenHidden] {
            events.hidden.raise(id, ad);
            if (payWhenHidden) payWhenHidden();
        });
    });
    relay_.after(0, [&events, id, ad, payWhenShown] {
        events.displayed.raise(id, ad);
        events.revenuePaid.raise(id, ad);
        if (payWhenShown) payWhenShown();
    });
}

void SimulatedMax::createView(AdFormat f, MaxAdViewEvents& events, const std::string& id, MaxAdViewPosition p) {
    countLoad(f, id);
    View& v = views_[id];
    v = View{.format = f, .position = p, .width = v.width, .background = v.background};
    if (validAdUnitId(id) && answerFor(f, id) == AdAnswer::Silent) return;
    relay_.after(latencyFor(f, id), [this, &events, id, f, error = loadError(f, id)] {
        auto it = views_.find(id);
        if (it == views_.end() || it->second.format != f) return;  // destroyed meanwhile
        if (error) {
            events.loadFailed.raise(id, *error);
            return;
        }
        it->second.loaded = true;
        events.loaded.raise(id, info(f, id));
        payView(events, id);
    });
}

void SimulatedMax::setVisible(MaxAdViewEvents& events, const std::string& id, bool visible) {
    auto it = views_.find(id);
    if (it == views_.end()) return;
    it->second.visible = visible;
    payView(events, id);
}

void SimulatedMax::payView(MaxAdViewEvents& events, const std::string& id) {
    View& v = views_.at(id);
    if (!v.visible || !v.loaded || v.paid) return;
    v.paid = true;
    relay_.after(0, [&events, id, ad = info(v.format, id)] { events.revenuePaid.raise(id, ad); });
}

const SimulatedMax::View* SimulatedMax::view(const std::string& id) const {
    auto it = views_.find(id);
    return it == views_.end() ? nullptr : &it->second;
}

}  // namespace rr::platform

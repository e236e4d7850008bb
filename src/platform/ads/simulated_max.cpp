/*
 * Plays MAX, where the game holds no ad objects: state is kept here by ad-unit id and results come
 * back as events. A full-screen unit goes from loading to holding an ad to empty again once shown,
 * with load filling it and show emptying it. Banners and MRECs are views that load on creation;
 * each change goes through syncView, which updates the screen, and payView, which reports the
 * revenue. Events are raised from work queued on the relay, and that work refers to the event sets
 * by reference, so the network must outlive it.
 */
#include "platform/ads/simulated_max.h"

#include <algorithm>
#include <cctype>

namespace rr::platform {

namespace {

BannerAnchor anchorOf(MaxAdViewPosition p) {
    switch (p) {
        case MaxAdViewPosition::TopLeft: return BannerAnchor::TopLeft;
        case MaxAdViewPosition::TopCenter: return BannerAnchor::TopCenter;
        case MaxAdViewPosition::TopRight: return BannerAnchor::TopRight;
        case MaxAdViewPosition::Centered: return BannerAnchor::Center;
        case MaxAdViewPosition::BottomLeft: return BannerAnchor::BottomLeft;
        case MaxAdViewPosition::BottomCenter: return BannerAnchor::BottomCenter;
        case MaxAdViewPosition::BottomRight: return BannerAnchor::BottomRight;
    }
    return BannerAnchor::TopRight;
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
    // Accepts upper and lower case digits. The unsigned char parameter matters because isxdigit is
    // undefined for negative values.
    return id.size() == 16 && std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isxdigit(c); });
}

void SimulatedMax::initializeSdk() {
    if (!initDelay_) return;
    relay_.after(*initDelay_, [this] {
        // Set before the event, so a handler that asks isInitialized already gets true.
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
            .revenue = revenue(f),
            .revenuePrecision = "exact"};
}

// Silent counts as no error here, so load and createView test for it themselves.
std::optional<MaxErrorInfo> SimulatedMax::loadError(AdFormat f, const std::string& id) const {
    if (!validAdUnitId(id))
        return maxError(MaxErrorCode::InvalidAdUnitId, "Invalid ad unit identifier: " + id);
    if (answerFor(f, id) == AdAnswer::NoFill) return maxError(MaxErrorCode::NoFill, "No Fill");
    return std::nullopt;
}

void SimulatedMax::load(AdFormat f, MaxFullScreenEvents& events, const std::string& id) {
    // Requests are counted before the check below, so one that is ignored because the unit is busy
    // or full still shows in loadRequests.
    countLoad(f, id);
    Unit& u = units_[{f, id}];
    // The SDK keeps one load of a unit at a time, and a unit that holds an ad keeps it.
    if (u.loading || u.ad) return;
    if (validAdUnitId(id) && answerFor(f, id) == AdAnswer::Silent) {
        // No answer is queued, so the flag stays set and later loads of this unit are counted but
        // otherwise ignored.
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
        // Stored before the event is raised, so a handler can show the ad at once.
        unit.ad = info(f, id);
        events.loaded.raise(id, *unit.ad);
    });
}

bool SimulatedMax::ready(AdFormat f, const std::string& id) const {
    auto it = units_.find({f, id});
    return it != units_.end() && it->second.ad;
}

void SimulatedMax::show(AdFormat f, MaxFullScreenEvents& events, const std::string& id, const std::string& placement) {
    // Reports through the relay, so displayFailed is never raised inside the show call.
    auto fail = [&](MaxErrorCode code, std::string message) {
        relay_.after(0, [&events, id, error = maxError(code, std::move(message)),
                         ad = info(f, id, placement)] { events.displayFailed.raise(id, error, ad); });
    };
    auto it = units_.find({f, id});
    // These first two refusals leave the unit as it was: an ad refused because the screen is taken
    // can be shown later.
    if (it == units_.end() || !it->second.ad) return fail(MaxErrorCode::FullscreenAdNotReady, "Ad not ready");
    if (screen_.showing()) return fail(MaxErrorCode::FullscreenAdAlreadyShowing, "Another ad is showing");
    // Copied before the unit is emptied. Placement and revenue are those of the show, so a
    // setRevenue call made after the load still counts.
    MaxAdInfo ad = *it->second.ad;
    ad.placement = placement;
    ad.revenue = revenue(f);
    // Cleared ahead of the display-fail check, so a failed display uses up the ad too.
    it->second.ad.reset();  // an ad is shown once
    if (displayFails(f, id)) return fail(MaxErrorCode::AdDisplayFailed, "Ad failed to display");
    ShownAd shown{network_, f, id, label(f), {}};
    // A development build's rewarded ad has paid as soon as it is up; when MAX says so depends on the
    // build: with the displayed event, in the frame after the hidden one, or never.
    std::function<void()> payWhenShown, payWhenHidden;
    if (f == AdFormat::Rewarded) {
        // The reward is due at once, with no countdown, so closing early does not lose it.
        shown.rewardAt = relay_.now();
        auto pay = [this, id, ad] { rewarded.receivedReward.raise(id, MaxReward{"coins", 1}, ad); };
        if (rewardTiming_ == RewardTiming::BeforeClose) payWhenShown = pay;
        // Runs from within the hidden handler and queues once more, which puts the reward after
        // the hidden event.
        if (rewardTiming_ == RewardTiming::AfterClose) payWhenHidden = [this, pay] { relay_.after(0, pay); };
    }
    screen_.open(std::move(shown), [this, &events, id, ad, payWhenHidden] {
        relay_.after(0, [&events, id, ad, payWhenHidden] {
            events.hidden.raise(id, ad);
            if (payWhenHidden) payWhenHidden();
        });
    });
    // The reward, if it comes now, follows the displayed and revenue events.
    relay_.after(0, [&events, id, ad, payWhenShown] {
        events.displayed.raise(id, ad);
        events.revenuePaid.raise(id, ad);
        if (payWhenShown) payWhenShown();
    });
}

void SimulatedMax::createView(AdFormat f, MaxAdViewEvents& events, const std::string& id, MaxAdViewPosition p) {
    countLoad(f, id);
    View& v = views_[id];
    // Uses the old format, so it must run before the view is overwritten: an id that was a banner
    // and is now made an MREC would otherwise leave its banner up.
    screen_.setBanner(network_, v.format, id, std::nullopt);  // a view made again starts hidden
    // Width and background survive, because the game may set them before creating the view.
    // Visible, loaded and paid start again as false.
    v = View{.format = f, .position = p, .width = v.width, .background = v.background};
    if (validAdUnitId(id) && answerFor(f, id) == AdAnswer::Silent) return;
    relay_.after(latencyFor(f, id), [this, &events, id, f, error = loadError(f, id)] {
        auto it = views_.find(id);
        // An answer is also dropped when the id now belongs to a view of another format.
        if (it == views_.end() || it->second.format != f) return;  // destroyed meanwhile
        if (error) {
            events.loadFailed.raise(id, *error);
            return;
        }
        it->second.loaded = true;
        syncView(id);
        events.loaded.raise(id, info(f, id));
        payView(events, id);
    });
}

void SimulatedMax::setVisible(MaxAdViewEvents& events, const std::string& id, bool visible) {
    auto it = views_.find(id);
    if (it == views_.end()) return;
    // Remembered even before the load is answered; the view then appears once it has loaded.
    it->second.visible = visible;
    syncView(id);
    payView(events, id);
}

// The view must exist, as at throws for an unknown id.
void SimulatedMax::syncView(const std::string& id) {
    const View& v = views_.at(id);
    std::optional<ShownBanner> up;
    if (v.visible && v.loaded) {
        const bool mrec = v.format == AdFormat::MRec;
        // An MREC is fixed at 300 by 250 and ignores a set width. A banner is 50 high and takes
        // the set width if positive, otherwise 320.
        up = ShownBanner{.network = network_,
                         .format = v.format,
                         .adUnitId = id,
                         .anchor = anchorOf(v.position),
                         .width = mrec ? 300 : (v.width > 0 ? v.width : 320),
                         .height = mrec ? 250.0f : 50.0f,
                         .label = label(v.format)};
    }
    screen_.setBanner(network_, v.format, id, std::move(up));
}

void SimulatedMax::destroyView(const std::string& id) {
    auto it = views_.find(id);
    if (it == views_.end()) return;
    // Needs the view's format, so it comes before the erase.
    screen_.setBanner(network_, it->second.format, id, std::nullopt);
    views_.erase(it);
}

double SimulatedMax::revenue(AdFormat f) const {
    // An amount set for the format wins over the defaults, which are in dollars and indexed by the
    // AdFormat value.
    if (auto it = revenue_.find(f); it != revenue_.end()) return it->second;
    // What a development build pays for each impression.
    static constexpr double test[] = {0.0042, 0.0123, 0.0031, 0.0004, 0.0011};
    return test[int(f)];
}

void SimulatedMax::payView(MaxAdViewEvents& events, const std::string& id) {
    View& v = views_.at(id);
    if (!v.visible || !v.loaded || v.paid) return;
    // One payment for each creation of the view: hiding and showing it again pays nothing more,
    // while createView clears the flag.
    v.paid = true;
    relay_.after(0, [&events, id, ad = info(v.format, id)] { events.revenuePaid.raise(id, ad); });
}

// The pointer leads into the map, so it is valid only until the view is destroyed.
const SimulatedMax::View* SimulatedMax::view(const std::string& id) const {
    auto it = views_.find(id);
    return it == views_.end() ? nullptr : &it->second;
}

}  // namespace rr::platform

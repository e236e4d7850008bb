/*
 * Holds the parts of the simulated networks that need no template: load counting by target, the
 * caption, and a view of the shared screen limited to this network's own ad.
 */
#include "platform/ads/simulated_ad_network.h"

namespace rr::platform {

SimulatedAdNetwork::SimulatedAdNetwork(AdNetwork network, AdRelay& relay, AdScreen& screen, double defaultLatency)
    : network_(network), relay_(relay), screen_(screen), initDelay_(0.1), latency_{defaultLatency} {}

int SimulatedAdNetwork::loadRequests(const AdTarget& t) const {
    int n = 0;
    for (const auto& [key, count] : loads_)
        if ((!t.format || key.first == *t.format) && (t.adUnitId.empty() || key.second == t.adUnitId)) n += count;
    return n;
}

std::optional<ShownAd> SimulatedAdNetwork::showing() const {
    const auto& s = screen_.showing();
    if (s && s->network == network_) return s;
    return std::nullopt;
}

std::string SimulatedAdNetwork::label(AdFormat f) const {
    // Indexed by the AdFormat value, so the order must follow the enum; a new format needs an
    // entry here.
    static constexpr const char* names[] = {"interstitial", "rewarded", "app-open", "banner", "MREC"};
    return std::string("Test ad: ") + (network_ == AdNetwork::Max ? "MAX " : "AdMob ") + names[int(f)];
}

}  // namespace rr::platform

#pragma once
#include <map>
#include <optional>
#include <string>

#include "platform/ads/ad_format.h"
#include "platform/ads/ad_relay.h"
#include "platform/ads/ad_screen.h"

namespace rr::platform {

/// Which loads a setting of a simulated network applies to: one ad unit of a format, a whole format, or
/// (neither set) every load.
struct AdTarget {
    std::optional<AdFormat> format;
    std::string adUnitId;  // with `format` only

    static AdTarget all() { return {}; }
    static AdTarget of(AdFormat f) { return {f, {}}; }
    static AdTarget unit(AdFormat f, std::string id) { return {f, std::move(id)}; }
};

/// How a simulated network answers a load.
enum class AdAnswer { Fill, NoFill, Silent };

/// When a network reports the reward of a rewarded ad that has earned it, as builds and devices differ:
/// while the ad is up, after its close event, or not at all.
enum class RewardTiming { BeforeClose, AfterClose, Never };

/// What the two simulated networks share: when they initialise, how they answer each load (set per
/// target; the narrowest setting wins), how many loads each format and unit has received, the relay
/// their answers travel by and the screen their full-screen ads take.
class SimulatedAdNetwork {
public:
    SimulatedAdNetwork(AdNetwork network, AdRelay& relay, AdScreen& screen, double defaultLatency);
    virtual ~SimulatedAdNetwork() = default;

    /// Seconds from the initialise call to its answer; nullopt never answers.
    void setInitDelay(std::optional<double> seconds) { initDelay_ = seconds; }

    void setAnswer(const AdTarget& t, AdAnswer a) { answer_.set(t, a); }
    void setLatency(const AdTarget& t, double seconds) { latency_.set(t, seconds < 0 ? 0 : seconds); }
    void setDisplayFail(const AdTarget& t, bool fail) { displayFail_.set(t, fail); }
    /// For the rewarded ads shown from now on.
    void setRewardTiming(RewardTiming t) { rewardTiming_ = t; }

    /// Load requests received since the start, of one unit, of one format, or of all.
    int loadRequests(const AdTarget& t) const;

    AdNetwork network() const { return network_; }
    /// The full-screen ad of this network that is up.
    std::optional<ShownAd> showing() const;

protected:
    template <class T>
    struct Setting {
        explicit Setting(T fallback) : all(fallback) {}
        T all;
        std::map<AdFormat, T> byFormat;
        std::map<std::pair<AdFormat, std::string>, T> byUnit;
        void set(const AdTarget& t, T v);
        T get(AdFormat f, const std::string& id) const;
    };

    void countLoad(AdFormat f, const std::string& id) { ++loads_[{f, id}]; }
    AdAnswer answerFor(AdFormat f, const std::string& id) const { return answer_.get(f, id); }
    double latencyFor(AdFormat f, const std::string& id) const { return latency_.get(f, id); }
    bool displayFails(AdFormat f, const std::string& id) const { return displayFail_.get(f, id); }
    /// The placeholder's caption: "Test ad: MAX interstitial".
    std::string label(AdFormat f) const;

    AdNetwork network_;
    AdRelay& relay_;
    AdScreen& screen_;
    std::optional<double> initDelay_;
    RewardTiming rewardTiming_ = RewardTiming::BeforeClose;

private:
    Setting<AdAnswer> answer_{AdAnswer::Fill};
    Setting<double> latency_;
    Setting<bool> displayFail_{false};
    std::map<std::pair<AdFormat, std::string>, int> loads_;
};

template <class T>
void SimulatedAdNetwork::Setting<T>::set(const AdTarget& t, T v) {
    if (!t.format) {
        all = v;
        byFormat.clear();
        byUnit.clear();
    } else if (t.adUnitId.empty()) {
        byFormat[*t.format] = v;
        std::erase_if(byUnit, [&](const auto& e) { return e.first.first == *t.format; });
    } else {
        byUnit[{*t.format, t.adUnitId}] = v;
    }
}

template <class T>
T SimulatedAdNetwork::Setting<T>::get(AdFormat f, const std::string& id) const {
    if (auto it = byUnit.find({f, id}); it != byUnit.end()) return it->second;
    if (auto it = byFormat.find(f); it != byFormat.end()) return it->second;
    return all;
}

}  // namespace rr::platform

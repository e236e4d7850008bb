#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace rr::platform {

/// The ad formats the two networks serve the game.
enum class AdFormat { Interstitial, Rewarded, AppOpen, Banner, MRec };

/// The format's name as MAX writes it in an ad's info ("INTER", "REWARDED", "APPOPEN", "BANNER", "MREC").
std::string_view maxFormatLabel(AdFormat f);

enum class AdNetwork { Max, AdMob };

inline std::string_view networkName(AdNetwork n) { return n == AdNetwork::Max ? "max" : "admob"; }

/// The full-screen ad that is up: what the front end draws over the game and what a script closes.
struct ShownAd {
    AdNetwork network = AdNetwork::Max;
    AdFormat format = AdFormat::Interstitial;
    std::string adUnitId;
    /// The caption of the placeholder ("Test ad: MAX interstitial").
    std::string label;
    /// A rewarded ad's moment (on the networks' clock) from which the player has watched enough to earn
    /// the reward; what the placeholder counts down to. Empty for the other formats.
    std::optional<double> rewardAt;
};

}  // namespace rr::platform

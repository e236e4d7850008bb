#pragma once
// The game's own links, fixed in the build: nothing the player types or the network sends can change
// where the menu or the level-end screen sends them.
#include <string>
#include <string_view>

namespace rr::game {

/// The game's own package on the app store.
inline constexpr std::string_view kPackageId = "com.ramprider.game";

namespace links {
inline constexpr std::string_view kStoreBase = "https://play.google.com";
inline constexpr std::string_view kDeveloperName = "RampRider+Games";
inline constexpr std::string_view kPrivacyPolicy = "https://ramprider.example/privacy";

/// The game's own page on the app store, where the player rates it.
inline std::string rateUs() {
    return std::string(kStoreBase) + "/store/apps/details?id=" + std::string(kPackageId);
}
}  // namespace links

}  // namespace rr::game

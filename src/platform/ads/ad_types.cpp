/*
 * Turns the ad networks' codes and records into text, and works out the adaptive banner size. The
 * functions are independent of each other and keep no state.
 */
#include <fmt/format.h>

#include "platform/ads/admob_sdk.h"
#include "platform/ads/max_sdk.h"

namespace rr::platform {

std::string_view maxFormatLabel(AdFormat f) {
    switch (f) {
        case AdFormat::Interstitial: return "INTER";
        case AdFormat::Rewarded: return "REWARDED";
        case AdFormat::AppOpen: return "APPOPEN";
        case AdFormat::Banner: return "BANNER";
        case AdFormat::MRec: return "MREC";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "UNKNOWN";
}

std::string_view maxErrorCodeName(MaxErrorCode c) {
    switch (c) {
        case MaxErrorCode::Unspecified: return "Unspecified";
        case MaxErrorCode::NoFill: return "NoFill";
        case MaxErrorCode::AdLoadFailed: return "AdLoadFailed";
        case MaxErrorCode::AdDisplayFailed: return "AdDisplayFailed";
        case MaxErrorCode::NetworkError: return "NetworkError";
        case MaxErrorCode::NetworkTimeout: return "NetworkTimeout";
        case MaxErrorCode::NoNetwork: return "NoNetwork";
        case MaxErrorCode::FullscreenAdAlreadyShowing: return "FullscreenAdAlreadyShowing";
        case MaxErrorCode::FullscreenAdNotReady: return "FullscreenAdNotReady";
        case MaxErrorCode::InvalidAdUnitId: return "InvalidAdUnitId";
    }
    // An unlisted code gets the same name as Unspecified, so the text alone cannot tell them
    // apart.
    return "Unspecified";
}

std::string AdMobResponseInfo::toString() const {
    // Doubled braces print as single ones in fmt.
    return fmt::format("{{ \"Response ID\": \"{}\", \"Mediation Adapter Class Name\": \"{}\" }}", responseId,
                       mediationAdapterClassName);
}

std::string AdMobAdError::toString() const {
    return fmt::format("Code: {}, Message: {}, Domain: {}", code, message, domain);
}

AdMobAdSize AdMobAdSize::currentOrientationAnchoredAdaptive(int width) {
    // The SDK picks a height of about an eighth of the width within its bounds for a landscape screen.
    int h = width / 8;
    // Width 320 gives 40, raised to 50; width 600 gives 75 and stays; width 1920 gives 240, cut to
    // 90. The division drops any fraction.
    if (h < 50) h = 50;
    if (h > 90) h = 90;
    return {width, h, true};
}

}  // namespace rr::platform

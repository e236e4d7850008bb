/*
 * Opens another app's store page from its package name. UTM() gets the address from storeLink(),
 * which checks the name before building anything, so text of another form is logged and does not
 * reach the link opener.
 */
#include "game/services/utm_manager.h"

#include <cctype>

#include <fmt/format.h>

#include "engine/core/runtime.h"
#include "game/core/game_platform.h"
#include "game/core/links.h"

namespace rr::game {

namespace {

bool isPackageName(std::string_view p) {
    if (p.empty() || p.size() > 150) return false;
    int parts = 0;
    // `parts` ends up as the number of dots, because the break skips the last increment.
    // "com.game" checks "com", steps to 1, checks "game" and stops at 1, which passes; "game"
    // alone stops at 0 and is refused. A leading, trailing or doubled dot yields an empty part and
    // fails.
    for (size_t start = 0;; ++parts) {
        size_t dot = p.find('.', start);
        std::string_view part = p.substr(start, dot - start);
        if (part.empty() || !std::isalpha(static_cast<unsigned char>(part[0]))) return false;
        for (char c : part)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return parts >= 1;
}

/// Percent-encodes everything but the unreserved characters of a URL.
std::string percentEncoded(std::string_view s) {
    std::string out;
    for (unsigned char c : s) {
        // Works byte by byte: '=' becomes %3D.
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') out += char(c);
        else out += fmt::format("%{:02X}", c);
    }
    return out;
}

}  // namespace

RR_DESCRIBE(UTMManager, Component) {
    d.op("UTM", &UTMManager::UTM).op("CloseUTMCrossPromotion", &UTMManager::CloseUTMCrossPromotion);
}

std::optional<std::string> UTMManager::storeLink(std::string_view package) {
    if (!isPackageName(package)) return std::nullopt;
    // The referrer is a query of its own, so its '=' travels encoded.
    return fmt::format("{}/store/apps/details?id={}&referrer={}", links::kStoreBase, package,
                       percentEncoded(fmt::format("utm_source={}", kPackageId)));
}

void UTMManager::UTM(std::string CossPromoPackageName) {
    auto link = storeLink(CossPromoPackageName);
    if (!link) {
        runtime().log().error(fmt::format("UTMManager: {:?} is not a store package name; nothing is opened",
                                          CossPromoPackageName));
        return;
    }
    GamePlatform::current().links().open(*link);
}

}  // namespace rr::game

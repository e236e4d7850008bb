/*
 * Keeps the state of the simulated screen: one full-screen ad at most, plus the banner views.
 * Opening and closing change that state at once, while the focus handler hears of it later through
 * the relay. Banners are stored by network, format and unit, with a number that remembers the
 * order they appeared in.
 */
#include "platform/ads/ad_screen.h"

#include <algorithm>
#include <cmath>

namespace rr::platform {

bool AdScreen::open(ShownAd ad, std::function<void()> onClosed) {
    if (showing_) return false;
    showing_ = std::move(ad);
    onClosed_ = std::move(onClosed);
    holdsFocus_ = true;
    // The ad's activity comes up over the game's, which hears of it in a later frame.
    relay_.after(0, [this] {
        if (focus_) focus_(false);
    });
    return true;
}

bool AdScreen::close() {
    if (!showing_) return false;
    showing_.reset();
    // Taken out before it is called, so a callback that opens the next ad can store its own
    // handler without losing it.
    auto closed = std::move(onClosed_);
    onClosed_ = nullptr;
    relay_.after(0, [this] {
        // An ad opened in between keeps it.
        holdsFocus_ = showing_.has_value();
        if (focus_) focus_(true);
    });
    if (closed) closed();
    return true;
}

std::vector<ShownBanner> AdScreen::banners() const {
    std::vector<std::pair<int, ShownBanner>> up;
    for (const auto& [key, entry] : banners_) up.push_back(entry);
    // The map iterates by key, so the stored number is needed to restore the order of appearance.
    std::sort(up.begin(), up.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<ShownBanner> out;
    for (auto& [order, b] : up) out.push_back(std::move(b));
    return out;
}

void AdScreen::setBanner(AdNetwork network, AdFormat format, const std::string& adUnitId,
                         std::optional<ShownBanner> shown) {
    auto key = std::tuple(network, format, adUnitId);
    if (!shown) {
        banners_.erase(key);
        return;
    }
    auto it = banners_.find(key);
    // An update keeps its place; a view removed and set again gets a new number and goes last.
    int order = it == banners_.end() ? ++bannerOrder_ : it->second.first;
    banners_[key] = {order, std::move(*shown)};
}

float bannerPixelsPerPoint(float dpi) { return std::max(1.0f, dpi / 160); }

PixelRect bannerRect(const ShownBanner& b, int w, int h, float dpi) {
    const float scale = bannerPixelsPerPoint(dpi);
    // At 320 dpi the scale is 2, so a 320 by 50 banner takes 640 by 100 pixels; on a screen 1920
    // wide a right anchor puts x at 1280.
    PixelRect r{0, 0, int(std::lround(b.width * scale)), int(std::lround(b.height * scale))};
    switch (b.anchor) {
        case BannerAnchor::TopLeft: case BannerAnchor::BottomLeft: r.x = 0; break;
        case BannerAnchor::TopCenter: case BannerAnchor::Center: case BannerAnchor::BottomCenter: r.x = (w - r.w) / 2; break;
        case BannerAnchor::TopRight: case BannerAnchor::BottomRight: r.x = w - r.w; break;
    }
    switch (b.anchor) {
        case BannerAnchor::TopLeft: case BannerAnchor::TopCenter: case BannerAnchor::TopRight: r.y = 0; break;
        case BannerAnchor::Center: r.y = (h - r.h) / 2; break;
        default: r.y = h - r.h; break;
    }
    return r;
}

}  // namespace rr::platform

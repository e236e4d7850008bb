#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/ads/ad_format.h"
#include "platform/ads/ad_relay.h"

namespace rr::platform {

/// Where on the screen a banner view is anchored.
enum class BannerAnchor { TopLeft, TopCenter, TopRight, Center, BottomLeft, BottomCenter, BottomRight };

/// A banner or medium rectangle on the screen: loaded and shown, over the game.
struct ShownBanner {
    AdNetwork network = AdNetwork::Max;
    AdFormat format = AdFormat::Banner;
    std::string adUnitId;
    BannerAnchor anchor = BannerAnchor::TopRight;
    /// In density-independent points.
    float width = 320, height = 50;
    /// The placeholder's caption ("Test ad: MAX banner").
    std::string label;
};

/// A rectangle in screen pixels, origin at the top left.
struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
};

/// Pixels per density-independent point on a screen of `dpi`: 160 dpi is one pixel a point, and a
/// desktop's screen, below that, still gets one.
float bannerPixelsPerPoint(float dpi);

/// Where `b` lies on a screen of `w` by `h` pixels of `dpi`.
PixelRect bannerRect(const ShownBanner& b, int w, int h, float dpi);

/// The device's screen as the simulated networks share it: at most one full-screen ad is up at a time,
/// and while it is, the game does not have the application focus. The front end draws `showing()` over
/// the game; a click on its close control, Escape or a script closes it.
class AdScreen {
public:
    /// Told on the main thread when the game loses the focus to an ad (false) and gets it back (true).
    using FocusHandler = std::function<void(bool focused)>;

    explicit AdScreen(AdRelay& relay) : relay_(relay) {}
    void setFocusHandler(FocusHandler h) { focus_ = std::move(h); }

    const std::optional<ShownAd>& showing() const { return showing_; }
    /// Puts an ad up; false when one is up already. `onClosed` runs when the player closes it.
    bool open(ShownAd ad, std::function<void()> onClosed);
    /// Closes the ad that is up; false when none is.
    bool close();
    /// An ad has the focus: from the moment one opens until the game has heard that it got the focus
    /// back, which is a frame after the close.
    bool holdsFocus() const { return holdsFocus_; }

    /// Every banner view on the screen, in the order the networks put them up. The front end draws
    /// them over the game, and the game keeps its controls out of their rectangles (`bannerRect`).
    std::vector<ShownBanner> banners() const;
    /// What a network's view shows now: a banner, or (nullopt) nothing.
    void setBanner(AdNetwork network, AdFormat format, const std::string& adUnitId, std::optional<ShownBanner> shown);

private:
    AdRelay& relay_;
    FocusHandler focus_;
    std::optional<ShownAd> showing_;
    std::function<void()> onClosed_;
    bool holdsFocus_ = false;
    std::map<std::tuple<AdNetwork, AdFormat, std::string>, std::pair<int, ShownBanner>> banners_;
    int bannerOrder_ = 0;
};

}  // namespace rr::platform

#pragma once
#include <functional>
#include <optional>

#include "platform/ads/ad_format.h"
#include "platform/ads/ad_relay.h"

namespace rr::platform {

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

private:
    AdRelay& relay_;
    FocusHandler focus_;
    std::optional<ShownAd> showing_;
    std::function<void()> onClosed_;
    bool holdsFocus_ = false;
};

}  // namespace rr::platform

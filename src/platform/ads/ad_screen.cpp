#include "platform/ads/ad_screen.h"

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

}  // namespace rr::platform

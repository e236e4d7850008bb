#pragma once
#include "engine/ui/draw_list.h"
#include "platform/ads/ad_format.h"
#include "platform/ads/ad_screen.h"

namespace rr::app {

// The placeholder a simulated network's full-screen ad shows in the window: drawn by the app in the
// overlay layer of the engine's UI draw list, so the front end draws it over the game like any other UI
// and needs to know nothing of the ad networks. Sizes are in pixels of a screen `w` by `h`.

/// Appends the ad's dimmed backdrop, its caption and its close control to `out`; a rewarded ad also
/// counts down to its reward ("Reward in 3", then "Reward earned") on the networks' clock, at `now`.
void drawAdOverlay(const platform::ShownAd& ad, double now, int w, int h, ui::DrawList& out);

/// Appends the test placeholder of a banner or medium rectangle at its anchor, on a screen of `dpi`.
void drawBanner(const platform::ShownBanner& banner, int w, int h, float dpi, ui::DrawList& out);

/// The close control's rectangle (origin bottom left).
ui::ScreenRect adCloseRect(int w, int h);

/// A filled rectangle and a line of text centred in one, in the overlay layer: what the placeholders of
/// the outside services (ads, the consent form) are drawn with.
ui::DrawCmd overlayBox(ui::ScreenRect r, Color c);
ui::DrawCmd overlayText(ui::ScreenRect r, std::string s, float size, Color c);

}  // namespace rr::app

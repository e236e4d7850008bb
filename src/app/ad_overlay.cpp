#include "app/ad_overlay.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "platform/ads/ad_relay.h"

namespace rr::app {

ui::DrawCmd overlayBox(ui::ScreenRect r, Color c) {
    // The corners run from bottom left up and round to bottom right. The kind stays at its default
    // here, and overlayText overrides it.
    ui::DrawCmd cmd;
    cmd.layer = ui::DrawLayer::Overlay;
    cmd.corners[0] = {r.x, r.y};
    cmd.corners[1] = {r.x, r.y + r.h};
    cmd.corners[2] = {r.x + r.w, r.y + r.h};
    cmd.corners[3] = {r.x + r.w, r.y};
    cmd.color = c;
    return cmd;
}

ui::DrawCmd overlayText(ui::ScreenRect r, std::string s, float size, Color c) {
    // Starting from a box gives the text its layer and corners, and the box's colour becomes the
    // colour of the letters.
    ui::DrawCmd cmd = overlayBox(r, c);
    cmd.kind = ui::DrawKind::Text;
    cmd.text = std::move(s);
    cmd.fontSize = size;
    cmd.align = ui::TextAlign::MiddleCenter;
    return cmd;
}

ui::ScreenRect adCloseRect(int w, int h) {
    // A shorter screen edge under 500 pixels gets the 40 pixel floor. At 1280 by 720 the side is
    // 57.6 and the margin 28.8, which puts the square at x 1193.6, y 633.6, in the top right
    // corner.
    float side = std::max(40.f, float(std::min(w, h)) * 0.08f);
    float margin = side * 0.5f;
    return {float(w) - side - margin, float(h) - side - margin, side, side};
}

void drawAdOverlay(const platform::ShownAd& ad, double now, int w, int h, ui::DrawList& out) {
    const float fw = float(w), fh = float(h);
    out.push_back(overlayBox({0, 0, fw, fh}, {0.05f, 0.05f, 0.08f, 0.92f}));
    ui::ScreenRect card{fw * 0.15f, fh * 0.2f, fw * 0.7f, fh * 0.6f};
    out.push_back(overlayBox(card, {0.93f, 0.93f, 0.9f, 1}));
    float big = std::max(18.f, fh * 0.06f);
    out.push_back(overlayText({card.x, card.y + card.h * 0.45f, card.w, card.h * 0.3f}, ad.label, big, {0.1f, 0.1f, 0.12f, 1}));
    out.push_back(overlayText({card.x, card.y + card.h * 0.2f, card.w, card.h * 0.2f}, "ad unit " + ad.adUnitId, big * 0.45f,
                       {0.3f, 0.3f, 0.35f, 1}));
    // Taken from adCloseRect so that the drawn control matches the rectangle other callers get for
    // the same screen size.
    ui::ScreenRect close = adCloseRect(w, h);
    out.push_back(overlayBox(close, {0.85f, 0.85f, 0.85f, 1}));
    out.push_back(overlayText(close, "X", close.h * 0.6f, {0.1f, 0.1f, 0.1f, 1}));
    // Without a reward time there is no countdown, and closing early costs nothing to warn about.
    if (!ad.rewardAt) return;
    ui::ScreenRect line{card.x, card.y + card.h * 0.04f, card.w, card.h * 0.16f};
    // Whole seconds left, rounded up, so the count reads 5 4 3 2 1 and the reward comes as it leaves 1.
    const double left = *ad.rewardAt - now - platform::AdRelay::kSlack;
    // Zero is caught here, so the countdown below never shows 0: 2.3 seconds left reads 3, and 0.2
    // reads 1. Returning also leaves out the warning, as the reward can no longer be lost.
    if (left <= 0) {
        out.push_back(overlayText(line, "Reward earned", big * 0.7f, {0.1f, 0.5f, 0.2f, 1}));
        return;
    }
    out.push_back(
        overlayText(line, fmt::format("Reward in {}", int(std::ceil(left))), big * 0.7f, {0.15f, 0.3f, 0.6f, 1}));
    // The player may close early, and should know what it costs.
    const float hint = close.h * 0.35f;
    // The box ends 0.3 of the control's width to its left, and right alignment keeps the text
    // against that end whatever the screen width.
    ui::DrawCmd warning =
        overlayText({close.x - fw * 0.4f, close.y + (close.h - hint) * 0.5f, fw * 0.4f - close.w * 0.3f, hint},
             "Close now and lose the reward", hint, {0.8f, 0.8f, 0.8f, 1});
    warning.align = ui::TextAlign::MiddleRight;
    out.push_back(warning);
}

void drawBanner(const platform::ShownBanner& banner, int w, int h, float dpi, ui::DrawList& out) {
    // This rectangle's y counts down from the top, so its lower edge is found by subtracting both
    // y and height: on a 720 pixel screen, a 50 pixel banner at y 670 lands at 0.
    const platform::PixelRect px = platform::bannerRect(banner, w, h, dpi);
    // The draw list counts from the bottom left.
    const ui::ScreenRect r{float(px.x), float(h - px.y - px.h), float(px.w), float(px.h)};
    const float edge = 2;
    out.push_back(overlayBox(r, {0.2f, 0.45f, 0.85f, 1}));
    // Insetting the pale box by the edge on all sides leaves the blue one showing as a 2 pixel
    // frame.
    const ui::ScreenRect inner{r.x + edge, r.y + edge, r.w - 2 * edge, r.h - 2 * edge};
    out.push_back(overlayBox(inner, {0.96f, 0.96f, 0.93f, 1}));
    const bool tall = banner.format == platform::AdFormat::MRec;
    const float size = tall ? std::max(14.f, r.h * 0.09f) : std::max(11.f, r.h * 0.36f);
    // The size shown is the banner's own, not the pixel rectangle's. Flat banners have room for
    // one line, so it joins the label; the tall format prints it underneath.
    const std::string caption = banner.label + (tall ? "" : fmt::format("  {:.0f} x {:.0f}", banner.width, banner.height));
    if (!tall) {
        out.push_back(overlayText(inner, caption, size, {0.1f, 0.1f, 0.12f, 1}));
        return;
    }
    out.push_back(overlayText({inner.x, inner.y + inner.h * 0.5f, inner.w, inner.h * 0.25f}, caption, size,
                              {0.1f, 0.1f, 0.12f, 1}));
    out.push_back(overlayText({inner.x, inner.y + inner.h * 0.3f, inner.w, inner.h * 0.18f},
                              fmt::format("{:.0f} x {:.0f}", banner.width, banner.height), size * 0.8f,
                              {0.3f, 0.3f, 0.35f, 1}));
}

}  // namespace rr::app

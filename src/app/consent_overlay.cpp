/*
 * Lays out and draws the consent card and its two answers. Painting and the public rectangle
 * functions share one layout helper, so a press tested against those rectangles matches the
 * painted buttons if both use the same screen size. Nothing is kept between calls.
 */
#include "app/consent_overlay.h"

#include <algorithm>

#include "app/ad_overlay.h"

namespace rr::app {

namespace {
ui::ScreenRect card(int w, int h) { return {float(w) * 0.2f, float(h) * 0.15f, float(w) * 0.6f, float(h) * 0.7f}; }
// Column 0 is the left answer, any other the right. On a 1000 by 800 screen the card is 600 by 560
// at (200, 120), so the answers are 240 wide from x = 236 and x = 524, each 36 in from its card
// edge.
ui::ScreenRect answer(int w, int h, int column) {
    ui::ScreenRect c = card(w, h);
    float bw = c.w * 0.4f, bh = std::max(36.f, c.h * 0.13f);
    return {c.x + c.w * (column == 0 ? 0.06f : 0.54f), c.y + c.h * 0.07f, bw, bh};
}
}  // namespace

ui::ScreenRect consentAcceptRect(int w, int h) { return answer(w, h, 1); }
ui::ScreenRect consentCloseRect(int w, int h) { return answer(w, h, 0); }

void drawConsentForm(int w, int h, ui::DrawList& out) {
    const float fh = float(h);
    const Color ink{0.12f, 0.12f, 0.16f, 1};
    out.push_back(overlayBox({0, 0, float(w), fh}, {0.02f, 0.02f, 0.05f, 0.55f}));
    ui::ScreenRect c = card(w, h);
    out.push_back(overlayBox(c, {0.97f, 0.97f, 0.95f, 1}));
    float big = std::max(18.f, fh * 0.045f), small = big * 0.5f;
    out.push_back(overlayText({c.x, c.y + c.h * 0.78f, c.w, c.h * 0.14f}, "Ramp Rider values your privacy", big, ink));
    const char* lines[] = {
        "We and our partners use data from your device to show you ads",
        "that match your interests, and to measure how the game is played.",
        "You can change your choice at any time in the privacy settings.",
    };
    // Rows sit at 0.62, 0.53 and 0.44 of the card's height: y grows upwards, so later lines
    // subtract more.
    for (int i = 0; i < 3; ++i)
        out.push_back(overlayText({c.x, c.y + c.h * (0.62f - 0.09f * float(i)), c.w, c.h * 0.08f}, lines[i], small,
                                  {0.3f, 0.3f, 0.35f, 1}));
    ui::ScreenRect close = consentCloseRect(w, h), accept = consentAcceptRect(w, h);
    out.push_back(overlayBox(close, {0.85f, 0.85f, 0.86f, 1}));
    out.push_back(overlayText(close, "Close", small * 1.2f, ink));
    out.push_back(overlayBox(accept, {0.16f, 0.42f, 0.85f, 1}));
    out.push_back(overlayText(accept, "Consent", small * 1.2f, {1, 1, 1, 1}));
}

}  // namespace rr::app

/*
 * Keeps a control clear of the shown banners and of the active controls in `after` by moving it
 * down or left. Each lateUpdate starts again from the remembered home pose, so moves never add up
 * over frames and the control returns once the banners go.
 */
#include "game/core/banner_clearance.h"

#include <algorithm>

#include "engine/core/runtime.h"
#include "game/core/game_platform.h"

namespace rr::game {

RR_DESCRIBE(BannerClearance, Component) {}

namespace {

constexpr float kMargin = 8;  // pixels kept between a control and a banner

// Taking the extremes of all four corners gives an upright box even for a rotated control.
ui::Rect screenRect(const ui::RectTransform& r) {
    Vec2 c[4];
    r.worldCorners(c);
    ui::Rect out{c[0], c[0]};
    for (const Vec2& p : c) {
        out.min = {std::min(out.min.x, p.x), std::min(out.min.y, p.y)};
        out.max = {std::max(out.max.x, p.x), std::max(out.max.y, p.y)};
    }
    return out;
}

// The comparisons are strict, so boxes that only touch do not overlap.
bool overlap(const ui::Rect& a, const ui::Rect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

}  // namespace

void BannerClearance::lateUpdate() {
    auto* rect = gameObject().getComponent<ui::RectTransform>();
    if (!rect) return;
    // Taken once, so a later change of position or scale from elsewhere is overwritten by this
    // pose.
    if (!home_) home_ = rect->anchoredPosition;
    if (!homeScale_) homeScale_ = transform().localScale();
    rect->anchoredPosition = *home_;
    transform().setLocalScale(*homeScale_);

    std::vector<ui::Rect> obstacles;
    const DeviceInfo& screen = runtime().device();
    if (const platform::AdScreen* ads = runtime().service<GamePlatform>().adScreen())
        for (const platform::ShownBanner& b : ads->banners()) {
            const platform::PixelRect p = platform::bannerRect(b, screen.screenWidth, screen.screenHeight, screen.dpi);
            // Banners count from the top left, the UI from the bottom left.
            const float top = float(screen.screenHeight - p.y);
            obstacles.push_back({{float(p.x), top - float(p.h)}, {float(p.x + p.w), top}});
        }
    // Without a banner the controls in `after` do not count either.
    if (obstacles.empty()) return;
    for (const Ref<ui::RectTransform>& other : after)
        if (other && other->gameObject().activeInHierarchy()) obstacles.push_back(screenRect(*other));

    const ui::RectTransform& measured = bounds ? *bounds : *rect;
    if (!measured.gameObject().activeInHierarchy()) return;
    // Overlaps are in pixels but anchoredPosition is in parent units; the floor prevents a
    // division by zero.
    const float pixelsPerUnit = std::max(1e-6f, std::abs(rect->parentToScreen().a));
    // Each move can bring the control onto the next obstacle; a few rounds settle any column.
    for (int round = 0; round < 4; ++round) {
        const ui::Rect own = screenRect(measured);
        auto hit = std::find_if(obstacles.begin(), obstacles.end(), [&](const ui::Rect& o) { return overlap(own, o); });
        if (hit == obstacles.end()) return;
        if (away == Away::Down) {
            // With a top edge at 1000, an obstacle from 980 and 2 pixels per unit, this moves 28
            // pixels, or 14 units.
            rect->anchoredPosition.y -= (own.max.y - hit->min.y + kMargin) / pixelsPerUnit;
            continue;
        }
        // A margin on both sides: an obstacle at x 400 leaves 384, so a width of 480 scales by
        // 0.8.
        const float room = hit->min.x - 2 * kMargin;
        if (own.width() > room && room > 0) {
            // Too wide for what is left of the banner: smaller, about its own pivot.
            const float s = room / own.width();
            transform().setLocalScale(transform().localScale() * s);
        }
        // Measured again because scaling moves the right edge.
        const ui::Rect now = screenRect(measured);
        rect->anchoredPosition.x -= (now.max.x - hit->min.x + kMargin) / pixelsPerUnit;
    }
}

}  // namespace rr::game

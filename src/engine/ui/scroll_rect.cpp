/*
 * Scrolls by moving the content's anchored position; there is no separate scroll offset. extents()
 * measures the content against the viewport in the viewport's units, and the normalized position
 * is derived from that in both directions. Drags and scroll bars both end in
 * setNormalizedPosition. syncScrollbars() compares bar and content with what it saw last time to
 * decide which one follows.
 */
#include "engine/ui/scroll_rect.h"

#include <algorithm>

#include "engine/core/runtime.h"
#include "engine/ui/ui_system.h"

namespace rr::ui {

RR_DESCRIBE(ScrollRect, Component) {
    d.field("horizontal", &ScrollRect::horizontal);
    d.field("vertical", &ScrollRect::vertical);
    d.prop("horizontalNormalizedPosition", [](const ScrollRect& s) { return s.horizontalNormalizedPosition(); },
           [](ScrollRect& s, float v) { s.setHorizontalNormalizedPosition(v); });
    d.prop("verticalNormalizedPosition", [](const ScrollRect& s) { return s.verticalNormalizedPosition(); },
           [](ScrollRect& s, float v) { s.setVerticalNormalizedPosition(v); });
}

void ScrollRect::awake() { runtime().service<UiSystem>().addScrollRect(*this); }

namespace {
// The linear part of a map (for moving vectors, not points).
Vec2 applyLinear(const Affine2& m, Vec2 v) { return {m.a * v.x + m.c * v.y, m.b * v.x + m.d * v.y}; }
}  // namespace

bool ScrollRect::extents(Extent& x, Extent& y) const {
    RectTransform* c = content.get();
    const RectTransform* v = viewport ? viewport.get() : gameObject().getComponent<RectTransform>();
    if (!c || !v) return false;
    Rect vr = v->rect();
    Rect cr = c->rect();
    // Going through the screen lets the two rectangles have different parents and scales.
    Affine2 contentToView = v->localToScreen().inverse() * c->localToScreen();
    Vec2 p0 = contentToView.apply(cr.min), p1 = contentToView.apply(cr.max);
    // A negative scale can swap the corners, so low and high are sorted out again.
    Vec2 cmin{std::min(p0.x, p1.x), std::min(p0.y, p1.y)};
    Vec2 cmax{std::max(p0.x, p1.x), std::max(p0.y, p1.y)};
    // A viewport from 0 to 100 with content from -30 to 270 has offset 30 and range 200, so it
    // reads 0.15.
    x = {vr.min.x - cmin.x, std::max(0.f, (cmax.x - cmin.x) - vr.width())};
    y = {vr.min.y - cmin.y, std::max(0.f, (cmax.y - cmin.y) - vr.height())};
    return true;
}

Vec2 ScrollRect::normalizedPosition() const {
    Extent x, y;
    if (!extents(x, y)) return {};
    return {x.range > 0 ? x.offset / x.range : 0, y.range > 0 ? y.offset / y.range : 0};
}

void ScrollRect::setNormalizedPosition(Vec2 n) {
    Extent x, y;
    if (!extents(x, y)) return;
    RectTransform* c = content.get();
    const RectTransform* v = viewport ? viewport.get() : gameObject().getComponent<RectTransform>();
    // How far the content's low edge must move, in viewport units, then in the content's parent's units.
    Vec2 shift{x.range > 0 ? x.offset - n.x * x.range : 0, y.range > 0 ? y.offset - n.y * y.range : 0};
    Vec2 d = applyLinear(c->parentToScreen().inverse() * v->localToScreen(), shift);
    c->anchoredPosition += d;
}

void ScrollRect::onDrag(const PointerEvent& e) {
    Extent x, y;
    const RectTransform* v = viewport ? viewport.get() : gameObject().getComponent<RectTransform>();
    if (!v || !extents(x, y)) return;
    // The delta is a movement, so only the linear part applies; the translation would add the
    // viewport's own position.
    Vec2 d = applyLinear(v->localToScreen().inverse(), e.delta);
    // Dragging moves the content with the finger, held within its range (no elastic overshoot).
    Vec2 n = normalizedPosition();
    // Moving the content right by d reduces its offset by d: from 30 of 200, a drag of 10 leads to
    // 0.1. A locked axis keeps its present position.
    if (horizontal && x.range > 0) n.x = clamp01((x.offset - d.x) / x.range);
    if (vertical && y.range > 0) n.y = clamp01((y.offset - d.y) / y.range);
    setNormalizedPosition(n);
}

void ScrollRect::syncAxis(Scrollbar& bar, int axis, BarSync& s) {
    Vec2 n = normalizedPosition();
    float norm = axis == 0 ? n.x : n.y;
    // A negative s.bar means the first sync, where the content sets the bar; real bar values lie
    // in 0..1. A moved bar wins over content that moved in the same interval.
    if (s.bar >= 0 && bar.value() != s.bar) {
        // The bar was moved (dragged, tweened, set by code): the content follows it.
        axis == 0 ? n.x = bar.value() : n.y = bar.value();
        setNormalizedPosition(n);
        norm = bar.value();
    } else if (norm != s.norm) {
        // Written without notification, since the bar is only being told where the content is.
        bar.setValueWithoutNotify(norm);
    }
    // Stores the value the bar actually took. If the content is at 1.2 the bar clamps to 1, and
    // remembering 1.2 would look like a bar movement at the next sync.
    s.bar = bar.value();
    s.norm = norm;
}

void ScrollRect::syncScrollbars() {
    if (Scrollbar* h = horizontalScrollbar.get()) syncAxis(*h, 0, h_);
    // Runs after the horizontal axis and reads the position anew, so it keeps that axis's change.
    if (Scrollbar* v = verticalScrollbar.get()) syncAxis(*v, 1, v_);
}

}  // namespace rr::ui

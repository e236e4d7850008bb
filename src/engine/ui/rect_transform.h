#pragma once
// Anchored rectangles: where a UI element sits inside its parent's rectangle. The element's position
// comes from its anchors, pivot and anchored position; its scale and rotation come from the object's
// Transform, so the usual transform tweens (doScale, doLocalRotate) work on UI too.
// An object under a canvas without a RectTransform takes its parent's rectangle unchanged.
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace rr::ui {

/// A 2D affine map: p' = (a*x + c*y + tx, b*x + d*y + ty).
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Affine2 operator*(const Affine2& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d,
                a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    float determinant() const { return a * d - b * c; }
    /// The inverse; a degenerate map (zero scale) inverts to all zeros, which hits nothing.
    Affine2 inverse() const;
    static Affine2 translation(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    static Affine2 scaling(float s) { return {s, 0, 0, s, 0, 0}; }
};

/// An axis-aligned rectangle in some local space.
struct Rect {
    Vec2 min, max;
    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
    Vec2 size() const { return max - min; }
    bool contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

class RectTransform : public Component {
    RR_COMPONENT(RectTransform)
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{};
    Vec2 sizeDelta{100, 100};

    /// Anchors both corners to one point of the parent (the common "fixed size" layout).
    void setAnchors(Vec2 point) { anchorMin = anchorMax = point; }
    /// Fills the parent: anchors at its corners, no size of its own.
    void stretch() {
        anchorMin = {0, 0};
        anchorMax = {1, 1};
        sizeDelta = {};
        anchoredPosition = {};
    }

    /// The element's rectangle in its own space (the pivot is the origin), computed up the parent chain.
    Rect rect() const;
    /// Own space to screen pixels (origin bottom left), computed up the parent chain.
    Affine2 localToScreen() const;
    /// The parent's own space to screen pixels (the space the anchored position is measured in).
    Affine2 parentToScreen() const;
    /// Corners in screen pixels: bottom left, top left, top right, bottom right.
    void worldCorners(Vec2 out[4]) const;
    /// The parent's RectTransform, or null at a canvas root or outside any canvas.
    RectTransform* parentRect() const;
    /// Reparents; with `worldPositionStays` the anchored position changes so the element stays where
    /// it is on screen.
    void setParent(Transform* parent, bool worldPositionStays = true);

    /// Where the pivot lands in the parent's own space, and the own rectangle, given the parent's rectangle.
    void place(const Rect& parent, Vec2& pivotInParent, Rect& own) const;
    /// Own space to parent space from the pivot position and the Transform's scale and rotation.
    Affine2 localToParent(Vec2 pivotInParent) const;
};

}  // namespace rr::ui

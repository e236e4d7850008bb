/*
 * Works out where UI elements land on the screen by walking up the parent chain at each query.
 * frameOf begins with the root canvas's rectangle and pixel map; on the way back down, place()
 * turns anchors into a rectangle and localToParent() adds scale and rotation. The public queries
 * return parts of the resulting frame. Nothing is stored, so a change to a parent shows at once,
 * at a cost that grows with depth.
 */
#include "engine/ui/rect_transform.h"

#include "engine/ui/canvas.h"

namespace rr::ui {

Affine2 Affine2::inverse() const {
    float det = determinant();
    if (det == 0) return {0, 0, 0, 0, 0, 0};
    float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    // The translation is undone after the linear part, so it has to pass through the inverted
    // linear part and change sign.
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

namespace {

Vec3 toVec3(Vec2 v) { return {v.x, v.y, 0}; }
Vec2 toVec2(const Vec3& v) { return {v.x, v.y}; }

struct Frame {
    Rect rect;
    Affine2 toScreen;
};

// The rectangle and screen map of an object's own space, found up the parent chain. Objects without
// a RectTransform take their parent's.
Frame frameOf(const GameObject& go) {
    // The root canvas ends the walk. A nested canvas fails isRoot() and is placed like any other
    // element.
    if (auto* c = go.getComponent<Canvas>(); c && c->isRoot()) return {c->rect(), c->toScreen()};
    // Without a parent this stays an empty rectangle with the identity map, so an element outside
    // any canvas treats its own units as pixels.
    Frame parent;
    if (Transform* p = go.transform().parent()) parent = frameOf(p->gameObject());
    auto* rt = go.getComponent<RectTransform>();
    if (!rt) return parent;
    Vec2 pivotPos;
    Frame own;
    rt->place(parent.rect, pivotPos, own.rect);
    // The right-hand map applies first: own space to parent space, then parent space to the
    // screen.
    own.toScreen = parent.toScreen * rt->localToParent(pivotPos);
    return own;
}

}  // namespace

RR_DESCRIBE(RectTransform, Component) {
    d.prop("anchoredPosition", [](const RectTransform& r) { return toVec3(r.anchoredPosition); },
           [](RectTransform& r, const Vec3& v) { r.anchoredPosition = toVec2(v); });
    d.prop("sizeDelta", [](const RectTransform& r) { return toVec3(r.sizeDelta); },
           [](RectTransform& r, const Vec3& v) { r.sizeDelta = toVec2(v); });
    d.prop("anchorMin", [](const RectTransform& r) { return toVec3(r.anchorMin); },
           [](RectTransform& r, const Vec3& v) { r.anchorMin = toVec2(v); });
    d.prop("anchorMax", [](const RectTransform& r) { return toVec3(r.anchorMax); },
           [](RectTransform& r, const Vec3& v) { r.anchorMax = toVec2(v); });
    d.prop("pivot", [](const RectTransform& r) { return toVec3(r.pivot); },
           [](RectTransform& r, const Vec3& v) { r.pivot = toVec2(v); });
}

void RectTransform::place(const Rect& parent, Vec2& pivotInParent, Rect& own) const {
    Vec2 ps = parent.size();
    Vec2 aMin{parent.min.x + ps.x * anchorMin.x, parent.min.y + ps.y * anchorMin.y};
    Vec2 aMax{parent.min.x + ps.x * anchorMax.x, parent.min.y + ps.y * anchorMax.y};
    // sizeDelta is added to the anchor box. In an 800x600 parent, anchors (0, 0) and (1, 1) with
    // sizeDelta (-20, -20) give 780x580; with both anchors on one point, sizeDelta is the whole
    // size.
    Vec2 size = aMax - aMin + sizeDelta;
    // The anchored position is measured from the point of the anchor box that matches the pivot.
    Vec2 ref{aMin.x + (aMax.x - aMin.x) * pivot.x, aMin.y + (aMax.y - aMin.y) * pivot.y};
    pivotInParent = ref + anchoredPosition;
    // Puts the origin at the pivot, so scale and rotation turn around it: a width of 100 with
    // pivot 0.25 spans -25 to 75.
    own.min = {-pivot.x * size.x, -pivot.y * size.y};
    own.max = own.min + size;
}

Affine2 RectTransform::localToParent(Vec2 pivotInParent) const {
    const Transform& t = transform();
    Quat q = t.localRotation();
    Vec3 s = t.localScale();
    // Skips the quaternion products for the common unrotated element; the result is the same.
    if (q == Quat::identity()) return {s.x, 0, 0, s.y, pivotInParent.x, pivotInParent.y};
    // Rotations out of the screen plane flatten the element, as a card turning over looks from the front.
    Vec3 ex = q * Vec3{s.x, 0, 0};
    Vec3 ey = q * Vec3{0, s.y, 0};
    // The images of the two scaled axes are the columns of the map, and dropping their z does the
    // flattening. Turned 60 degrees about y, an element keeps half its width.
    return {ex.x, ex.y, ey.x, ey.y, pivotInParent.x, pivotInParent.y};
}

Rect RectTransform::rect() const { return frameOf(gameObject()).rect; }

Affine2 RectTransform::localToScreen() const { return frameOf(gameObject()).toScreen; }

Affine2 RectTransform::parentToScreen() const {
    // A root canvas is placed by the screen, not by its parent, hence the identity map.
    if (auto* c = gameObject().getComponent<Canvas>(); c && c->isRoot()) return {};
    Transform* p = transform().parent();
    return p ? frameOf(p->gameObject()).toScreen : Affine2{};
}

void RectTransform::worldCorners(Vec2 out[4]) const {
    Frame f = frameOf(gameObject());
    out[0] = f.toScreen.apply(f.rect.min);
    out[1] = f.toScreen.apply({f.rect.min.x, f.rect.max.y});
    out[2] = f.toScreen.apply(f.rect.max);
    out[3] = f.toScreen.apply({f.rect.max.x, f.rect.min.y});
}

RectTransform* RectTransform::parentRect() const {
    if (auto* c = gameObject().getComponent<Canvas>(); c && c->isRoot()) return nullptr;
    Transform* p = transform().parent();
    return p ? p->gameObject().getComponent<RectTransform>() : nullptr;
}

void RectTransform::setParent(Transform* parent, bool worldPositionStays) {
    if (!worldPositionStays) {
        transform().setParent(parent, false);
        return;
    }
    // Must be read before the reparenting below, since it depends on the old parent chain. The
    // pivot is the origin of the element's own space.
    Vec2 pivotOnScreen = localToScreen().apply({0, 0});
    transform().setParent(parent, true);
    Frame pf;
    if (parent) pf = frameOf(parent->gameObject());
    Vec2 here;
    Rect own;
    Vec2 keep = anchoredPosition;
    // With the anchored position at zero, place() reports in `here` the point that anchored
    // positions are measured from under the new parent.
    anchoredPosition = {};
    place(pf.rect, here, own);
    anchoredPosition = keep;
    Affine2 inv = pf.toScreen.inverse();
    // If the new parent's map doubles sizes and moves by (100, 100), a pivot at pixel (300, 200)
    // lies at (100, 50) in its space; with `here` at (20, 0) the result is (80, 50). A collapsed
    // parent has no inverse, so the old value stays.
    if (pf.toScreen.determinant() != 0) anchoredPosition = inv.apply(pivotOnScreen) - here;
}

}  // namespace rr::ui

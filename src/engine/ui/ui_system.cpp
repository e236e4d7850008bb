/*
 * Rebuilds flat lists of nodes and graphics from the canvas tree, then uses them both to find what
 * a touch hits and to emit draw commands. visit() walks depth first and appends in painting order,
 * so drawList() reads entries_ forwards and hit() reads it backwards. hit() works on whatever the
 * last layout() left, so callers lay out first, and a new pass invalidates earlier Entry pointers.
 * Once a frame afterUpdate() matches touches with the presses held in pointers_ and sends out
 * down, drag, up and click.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace rr::ui {

namespace {

bool isA(const Component& c, const ClassDesc& cls) {
    for (const ClassDesc* d = &c.classDesc(); d; d = d->base())
        if (d == &cls) return true;
    return false;
}

Color mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

ScreenRect bounds(const Vec2 (&c)[4]) {
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (auto& p : c) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

ScreenRect intersect(const ScreenRect& a, const ScreenRect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

bool inside(const ScreenRect& r, Vec2 p) { return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h; }

// Returns a separate list, so a caller's loop does not walk the component list while a handler
// changes it. Enabled state is read at the time of the call, which is why callers ask again
// between events.
std::vector<PointerHandler*> handlersOf(GameObject& go, bool dragOnly) {
    std::vector<PointerHandler*> out;
    for (auto& c : go.components())
        if (c->alive() && c->isActiveAndEnabled())
            if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && (!dragOnly || h->handlesDrag())) out.push_back(h);
    return out;
}

}  // namespace

// ---------------------------------------------------------------- registration

void UiSystem::addCanvas(Canvas& c) { canvases_.emplace_back(c); }

void UiSystem::removeCanvas(Canvas& c) {
    std::erase_if(canvases_, [&](const Ref<Canvas>& r) { return !r || r.get() == &c; });
}

void UiSystem::addScrollRect(ScrollRect& s) {
    std::erase_if(scrollRects_, [](const Ref<ScrollRect>& r) { return !r; });
    scrollRects_.emplace_back(s);
}

void UiSystem::shutdown() {
    canvases_.clear();
    scrollRects_.clear();
    nodes_.clear();
    entries_.clear();
    selectables_.clear();
    pointers_.clear();
    drawList_.clear();
}

// ---------------------------------------------------------------- layout

void UiSystem::layout() {
    nodes_.clear();
    entries_.clear();
    selectables_.clear();
    // Kept between frames, and sorted with std::sort (creation order breaks every tie), so a steady
    // frame lays out without touching the heap.
    std::vector<Canvas*>& roots = rootScratch_;
    roots.clear();
    for (auto& r : canvases_)
        if (Canvas* c = r.get(); c && c->isActiveAndEnabled() && c->isRoot()) roots.push_back(c);
    // Later in this list means painted later and hit first: overlay canvases follow all others,
    // then higher sortOrder, then higher order().
    std::sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
        if (a->overlay != b->overlay) return b->overlay;
        if (a->sortOrder != b->sortOrder) return a->sortOrder < b->sortOrder;
        return a->order() < b->order();
    });
    for (Canvas* c : roots) {
        Node root;
        root.layer = c->overlay ? DrawLayer::Overlay : DrawLayer::Game;
        root.rect = c->rect();
        root.toScreen = c->toScreen();
        visit(c->gameObject(), root, true);
    }
}

void UiSystem::visit(GameObject& go, const Node& parent, bool rootCanvas) {
    static const ClassDesc& rectCls = RectTransform::staticClass();
    static const ClassDesc& graphicCls = Graphic::staticClass();
    static const ClassDesc& groupCls = CanvasGroup::staticClass();
    static const ClassDesc& maskCls = Mask::staticClass();
    static const ClassDesc& selectableCls = Selectable::staticClass();
    static const ClassDesc& canvasCls = Canvas::staticClass();

    // Copying the parent passes down layer, alpha, raycast blocking and clip, and also rectangle
    // and transform for an object without a RectTransform.
    Node n = parent;
    n.go = &go;
    size_t firstEntry = entries_.size();
    bool mask = false;
    for (auto& up : go.components()) {
        Component& c = *up;
        if (!c.alive()) continue;
        if (isA(c, rectCls)) {
            if (rootCanvas) continue;  // a root canvas covers the screen whatever its rectangle says
            auto& rt = static_cast<RectTransform&>(c);
            Vec2 pivotPos;
            // Placed against the parent's rectangle and transform, not n's, so the position of the
            // RectTransform among the components does not matter.
            rt.place(parent.rect, pivotPos, n.rect);
            n.toScreen = parent.toScreen * rt.localToParent(pivotPos);
        } else if (isA(c, graphicCls)) {
            // The 0 is a placeholder: this object's node has no index until the loop ends, and the
            // real one is filled in after nodes_.push_back().
            if (c.enabled()) entries_.push_back({&static_cast<Graphic&>(c), 0});
        } else if (isA(c, groupCls)) {
            auto& g = static_cast<CanvasGroup&>(c);
            if (g.enabled()) {
                // Nested groups multiply: 0.5 inside 0.5 draws at 0.25. An inner group cannot turn
                // raycast blocking back on once an outer one has switched it off.
                n.alpha *= g.alpha;
                n.blocksRaycasts = n.blocksRaycasts && g.blocksRaycasts;
            }
        } else if (isA(c, maskCls)) {
            mask = mask || c.enabled();
        } else if (isA(c, selectableCls)) {
            selectables_.push_back(&static_cast<Selectable&>(c));
        } else if (isA(c, canvasCls)) {
            // A nested canvas is laid out as an element of its parent canvas.
        }
    }
    n.toLocal = n.toScreen.inverse();
    // Square root of the area scale: 2 by 8 has determinant 16 and gives 4, a single size for text
    // under uneven scaling. fabs keeps mirrored elements from producing NaN.
    n.unitScale = std::sqrt(std::fabs(n.toScreen.determinant()));
    // Waits for the end of the loop because a mask may precede the RectTransform in the component
    // list. The clip is the upright box around the element, even a rotated one, and covers the
    // element's own graphics as well as its children.
    if (mask) {
        Vec2 corners[4] = {n.toScreen.apply(n.rect.min), n.toScreen.apply({n.rect.min.x, n.rect.max.y}),
                           n.toScreen.apply(n.rect.max), n.toScreen.apply({n.rect.max.x, n.rect.min.y})};
        ScreenRect r = bounds(corners);
        n.clip = n.hasClip ? intersect(n.clip, r) : r;
        n.hasClip = true;
    }
    // Stored before the children, so parents paint first. The children receive the local n, not an
    // element of nodes_, which may move as the vector grows.
    size_t self = nodes_.size();
    nodes_.push_back(n);
    for (size_t i = firstEntry; i < entries_.size(); ++i) entries_[i].node = self;

    for (GameObject* child : go.transform().children())
        if (child->activeSelf()) visit(*child, n, false);
}

// ---------------------------------------------------------------- hit testing

const UiSystem::Entry* UiSystem::hit(Vec2 screen) const {
    // The last painted graphic is tried first. Alpha plays no part, so a fully transparent raycast
    // target still catches the pointer.
    for (size_t i = entries_.size(); i-- > 0;) {
        const Entry& e = entries_[i];
        if (!e.graphic->raycastTarget) continue;
        const Node& n = nodes_[e.node];
        if (!n.blocksRaycasts || n.toScreen.determinant() == 0) continue;
        if (n.hasClip && !inside(n.clip, screen)) continue;
        if (n.rect.contains(n.toLocal.apply(screen))) return &e;
    }
    return nullptr;
}

GameObject* UiSystem::raycast(Vec2 screen) {
    layout();
    const Entry* e = hit(screen);
    return e ? &e->graphic->gameObject() : nullptr;
}

// Prefers a live touch, then the position remembered in lastPositions_, where a negative id reads
// finger 0. A finger never seen counts as not over the UI.
bool UiSystem::isPointerOverUi(int pointerId) {
    std::optional<Vec2> pos;
    for (const Touch& t : rt_.input().touches())
        if (pointerId < 0 || t.fingerId == pointerId) {
            pos = t.position;
            break;
        }
    if (!pos) {
        auto it = lastPositions_.find(pointerId < 0 ? 0 : pointerId);
        if (it == lastPositions_.end()) return false;
        pos = it->second;
    }
    return raycast(*pos) != nullptr;
}

// Starts at the hit object itself and climbs through its parents, so a press on a label reaches
// the button around it. With `drag`, the climb passes over objects whose handlers do not follow
// drags.
GameObject* UiSystem::handlerObject(GameObject* from, bool drag) const {
    for (GameObject* g = from; g; g = g->transform().parent() ? &g->transform().parent()->gameObject() : nullptr)
        if (!handlersOf(*g, drag).empty()) return g;
    return nullptr;
}

// ---------------------------------------------------------------- pointers

void UiSystem::pointerDown(int id, Vec2 pos) {
    Pointer& p = pointers_[id];
    p = {};
    p.down = true;
    p.pressPosition = p.last = pos;
    const Entry* e = hit(pos);
    GameObject* target = e ? &e->graphic->gameObject() : nullptr;
    GameObject* press = handlerObject(target, false);
    p.press = press;
    p.drag = handlerObject(target, true);
    p.eligibleForClick = press != nullptr;
    if (press)
        for (auto* h : handlersOf(*press, false)) h->onPointerDown({id, pos, {}, pos});
}

void UiSystem::pointerMove(int id, Vec2 pos) {
    auto it = pointers_.find(id);
    if (it == pointers_.end()) return;
    Pointer& p = it->second;
    Vec2 delta = pos - p.last;
    if (delta == Vec2{}) return;
    p.last = pos;
    if (!p.dragging) {
        // A control that is its own drag handler (a slider) follows at once; a scroll view under a
        // button waits for a real drag, which then cancels the button's click.
        bool same = p.drag && p.drag == p.press;
        // Distance is measured from the press, not per step: moves to 4, 8 and 12 pixels pass a
        // threshold of 10 on the third. That first onDrag has a delta of 4; pressPosition gives
        // the whole distance.
        if (same || (pos - p.pressPosition).length() >= dragThreshold) {
            // Without a drag target `dragging` stays false, yet passing the threshold still
            // cancels the click.
            p.dragging = bool(p.drag);
            if (!same) p.eligibleForClick = false;
        }
    }
    if (p.dragging)
        if (GameObject* g = p.drag.get())
            for (auto* h : handlersOf(*g, true)) h->onDrag({id, pos, delta, p.pressPosition});
}

void UiSystem::pointerUp(int id, Vec2 pos, bool canceled) {
    // Delivers the last stretch of movement first, which can itself start a drag and cancel the
    // click.
    pointerMove(id, pos);
    auto it = pointers_.find(id);
    if (it == pointers_.end()) return;
    // Copied and erased before the up and click handlers run, so the press is already over if one
    // of them comes back into the UI system.
    Pointer p = it->second;
    pointers_.erase(it);
    GameObject* press = p.press.get();
    if (!press) return;
    PointerEvent ev{id, pos, {}, p.pressPosition};
    for (auto* h : handlersOf(*press, false)) h->onPointerUp(ev);
    if (canceled || !p.eligibleForClick || !p.press) return;
    layout();  // the up handlers may have moved things
    const Entry* e = hit(pos);
    // Compares handler objects, not graphics: pressing a button's label and releasing on its
    // background still clicks.
    if (handlerObject(e ? &e->graphic->gameObject() : nullptr, false) != press) return;
    for (auto* h : handlersOf(*press, false)) h->onPointerClick(ev);
}

void UiSystem::afterUpdate() {
    syncScrollRects();
    // A click handler may feed input itself (a scripted tap); walk a copy so the loop stays valid.
    std::vector<Touch> touches = rt_.input().touches();
    // Only a new press hit-tests against this pass's layout (a release lays out again itself), so a
    // frame without one leaves the layout to whoever draws or queries it.
    bool presses = std::any_of(touches.begin(), touches.end(), [&](const Touch& t) {
        return t.phase != TouchPhase::Moved && t.phase != TouchPhase::Stationary && !pointers_.count(t.fingerId);
    });
    if (presses) layout();
    std::vector<int> seen;
    for (const Touch& t : touches) {
        seen.push_back(t.fingerId);
        lastPositions_[t.fingerId] = t.position;
        bool tracked = pointers_.count(t.fingerId) > 0;
        switch (t.phase) {
            case TouchPhase::Began:
                if (!tracked) pointerDown(t.fingerId, t.position);
                else pointerMove(t.fingerId, t.position);
                break;
            case TouchPhase::Moved:
            case TouchPhase::Stationary:
                if (tracked) pointerMove(t.fingerId, t.position);
                break;
            case TouchPhase::Ended:
            case TouchPhase::Canceled:
                // Down and up within one frame arrive as an ended touch never seen beginning: a tap.
                if (!tracked) pointerDown(t.fingerId, t.position - t.deltaPosition);
                // If the press was opened just above with a delta of 30 pixels, it began 30 pixels
                // back. pointerUp() then sees a move beyond the default threshold of 10, so there
                // is no click unless press and drag share one object.
                pointerUp(t.fingerId, t.position, t.phase == TouchPhase::Canceled);
                break;
        }
    }
    // A tracked finger missing from this frame's touches is released as canceled: its control gets
    // onPointerUp but no click.
    for (auto it = pointers_.begin(); it != pointers_.end();) {
        if (std::find(seen.begin(), seen.end(), it->first) == seen.end()) {
            // Values are read and the iterator advanced first, because pointerUp() erases this
            // element.
            int id = it->first;
            Vec2 last = it->second.last;
            ++it;
            pointerUp(id, last, true);
        } else {
            ++it;
        }
    }
}

void UiSystem::syncScrollRects() {
    std::erase_if(scrollRects_, [](const Ref<ScrollRect>& r) { return !r; });
    for (auto& r : scrollRects_)
        if (r->isActiveAndEnabled()) r->syncScrollbars();
}

// ---------------------------------------------------------------- scripted clicks

ClickResult UiSystem::click(Ref<GameObject> ref) {
    // Goes straight to the object without hit testing, so an element covered by another can still
    // be clicked.
    GameObject* go = ref.get();
    if (!go || go->destroyPending()) return {false, "no such object"};
    if (!go->activeInHierarchy()) return {false, fmt::format("'{}' is inactive", go->path())};
    auto handlers = handlersOf(*go, false);
    if (handlers.empty()) return {false, fmt::format("'{}' has no enabled control to click", go->path())};
    for (auto& c : go->components())
        if (c->alive() && c->isActiveAndEnabled())
            if (auto* s = dynamic_cast<Selectable*>(c.get()); s && !s->isInteractable())
                return {false, fmt::format("'{}' is not interactable", go->path())};
    Vec2 pos;
    if (auto* rt = go->getComponent<RectTransform>()) {
        Vec2 c[4];
        rt->worldCorners(c);
        pos = (c[0] + c[2]) / 2;
    }
    PointerEvent ev{-1, pos, {}, pos};
    for (auto* h : handlers) h->onPointerDown(ev);
    // The handlers are fetched again for each event, since the one before may have disabled or
    // removed some.
    for (auto* h : handlersOf(*go, false)) h->onPointerUp(ev);
    for (auto* h : handlersOf(*go, false)) h->onPointerClick(ev);
    return {true, {}};
}

// ---------------------------------------------------------------- drawing

const DrawList& UiSystem::drawList() {
    syncScrollRects();
    layout();
    drawList_.clear();
    // Keyed by graphic: if two selectables target the same one, the later in visiting order
    // decides the tint.
    std::unordered_map<const Graphic*, Color> tints;
    for (Selectable* s : selectables_)
        if (s->isActiveAndEnabled())
            if (Graphic* g = s->graphic()) tints[g] = s->tint();

    for (const Entry& e : entries_) {
        const Node& n = nodes_[e.node];
        Graphic& g = *e.graphic;
        Color tint = Color::white();
        if (auto it = tints.find(&g); it != tints.end()) tint = it->second;
        Color color = mul(g.color, tint);
        color.a *= n.alpha;
        if (color.a <= 0) continue;

        DrawCmd cmd;
        cmd.layer = n.layer;
        cmd.corners[0] = n.toScreen.apply(n.rect.min);
        cmd.corners[1] = n.toScreen.apply({n.rect.min.x, n.rect.max.y});
        cmd.corners[2] = n.toScreen.apply(n.rect.max);
        cmd.corners[3] = n.toScreen.apply({n.rect.max.x, n.rect.min.y});
        cmd.color = color;
        cmd.hasClip = n.hasClip;
        cmd.clip = n.clip;
        cmd.source = &g;

        Shadow* shadow = g.gameObject().getComponent<Shadow>();
        if (shadow && !shadow->enabled()) shadow = nullptr;
        Vec2 shadowOffset;
        if (shadow) {
            Vec2 d = shadow->effectDistance;
            // Leaves out the transform's translation, because this is a distance and not a point:
            // at scale 2, {1, -1} becomes {2, -2}.
            shadowOffset = {n.toScreen.a * d.x + n.toScreen.c * d.y, n.toScreen.b * d.x + n.toScreen.d * d.y};
        }

        // A graphic that is neither Image nor Text adds no command, yet it stays in entries_ and
        // can catch the pointer.
        if (auto* img = dynamic_cast<Image*>(&g)) {
            cmd.sprite = img->sprite;
            cmd.material = img->material;
            cmd.fill = img->fillMethod;
            cmd.fillAmount = img->fillAmount();
            cmd.fillOrigin = img->fillOrigin;
            cmd.fillClockwise = img->fillClockwise;
            if (shadow) {
                // An image's shadow is a second quad, pushed first so that it lies underneath. Its
                // alpha follows the element: 0.5 on an element at 0.8 gives 0.4.
                DrawCmd s = cmd;
                for (auto& c : s.corners) c += shadowOffset;
                s.color = shadow->effectColor;
                s.color.a *= color.a;
                drawList_.push_back(std::move(s));
            }
            drawList_.push_back(std::move(cmd));
        } else if (auto* text = dynamic_cast<Text*>(&g)) {
            cmd.kind = DrawKind::Text;
            if (text->richText) {
                RichText rich = parseRichText(text->text);
                cmd.text = std::move(rich.text);
                for (const RichSpan& s : rich.spans) {
                    // A span's colour replaces the graphic's red, green and blue but keeps its
                    // alpha, so fading the text fades coloured spans too.
                    Color c = mul(s.color, tint);
                    c.a *= g.color.a * n.alpha;
                    cmd.spans.push_back({s.begin, s.end, c});
                }
            } else {
                cmd.text = text->text;
            }
            // Font size 20 at unitScale 1.5 gives a base of 30, and a textScale of 1.2 draws it at
            // 36.
            cmd.baseFontSize = float(text->fontSize) * n.unitScale;
            cmd.fontSize = cmd.baseFontSize * textScale;
            if (cmd.fontSize < 1) continue;  // under a pixel: nothing to read
            cmd.align = text->alignment;
            if (shadow) {
                cmd.shadow = true;
                cmd.shadowColor = shadow->effectColor;
                cmd.shadowColor.a *= color.a;
                cmd.shadowOffset = shadowOffset;
            }
            drawList_.push_back(std::move(cmd));
        }
    }
    return drawList_;
}

}  // namespace rr::ui

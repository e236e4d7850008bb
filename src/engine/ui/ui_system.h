#pragma once
// The runtime's UI: lays out every canvas for the current screen, turns touches into pointer events on
// the topmost element under them, answers "is the pointer over the UI", and builds the draw list.
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/ui/canvas.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"

namespace rr::ui {

struct ClickResult {
    bool ok = false;
    std::string error;  // why the click did not happen
    explicit operator bool() const { return ok; }
};

class UiSystem : public RuntimeService {
public:
    explicit UiSystem(Runtime& rt) : rt_(rt) {}

    /// Pixels a pointer may travel before a press becomes a drag (and stops being a click).
    float dragThreshold = 10;
    /// Every text is drawn this much larger than its font size (the player's text size).
    float textScale = 1;
    /// The UI's tweens jump to their end state, and its shakes do not move (the player's reduced motion).
    bool reducedMotion = false;

    void afterUpdate() override;
    void shutdown() override;

    /// Lays out every active canvas for the device's screen size. Queries below lay out first.
    void layout();

    /// The topmost element under `screen` that catches the pointer (a raycast-target graphic), or null.
    GameObject* raycast(Vec2 screen);
    /// Whether the pointer is over an element: -1 means the first touch (the mouse is finger 0). A
    /// pointer that is not down reads at its last known position.
    bool isPointerOverUi(int pointerId = -1);
    bool isPointerOverUi(Vec2 screen) { return raycast(screen) != nullptr; }

    /// Clicks an object's control as a tap would (down, up, click), for scripts and tests.
    ClickResult click(Ref<GameObject> go);

    /// The frame's UI as quads and text runs in painter's order; valid until the next call.
    const DrawList& drawList();

    void addCanvas(Canvas& c);
    void removeCanvas(Canvas& c);
    void addScrollRect(ScrollRect& s);

    /// Elements laid out by the last pass, for benchmarks and debug views.
    size_t elementCount() const { return nodes_.size(); }

private:
    struct Node {
        GameObject* go = nullptr;
        Affine2 toScreen, toLocal;
        Rect rect;
        float alpha = 1;
        bool blocksRaycasts = true;
        bool hasClip = false;
        ScreenRect clip;
        DrawLayer layer = DrawLayer::Game;
        float unitScale = 1;  // pixels per own unit, for font sizes and shadow offsets
    };
    struct Entry {
        Graphic* graphic;
        size_t node;
    };
    struct Pointer {
        Ref<GameObject> press, drag;
        Vec2 pressPosition, last;
        bool down = false, dragging = false, eligibleForClick = false;
    };

    void visit(GameObject& go, const Node& parent, bool rootCanvas);
    const Entry* hit(Vec2 screen) const;
    GameObject* handlerObject(GameObject* from, bool drag) const;
    void pointerDown(int id, Vec2 pos);
    void pointerMove(int id, Vec2 pos);
    void pointerUp(int id, Vec2 pos, bool canceled);
    void syncScrollRects();

    Runtime& rt_;
    std::vector<Ref<Canvas>> canvases_;
    std::vector<Canvas*> rootScratch_;
    std::vector<Ref<ScrollRect>> scrollRects_;
    std::vector<Node> nodes_;
    std::vector<Entry> entries_;
    std::vector<Selectable*> selectables_;
    std::unordered_map<int, Pointer> pointers_;
    std::unordered_map<int, Vec2> lastPositions_;
    DrawList drawList_;
};

}  // namespace rr::ui

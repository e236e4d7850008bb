#pragma once
// A scroll view: a content rectangle moved inside a viewport by dragging or through its scroll bars.
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace rr::ui {

class ScrollRect : public Component, public PointerHandler {
    RR_COMPONENT(ScrollRect)
public:
    Ref<RectTransform> content;
    Ref<RectTransform> viewport;  // its own rectangle when empty
    bool horizontal = true;
    bool vertical = true;
    Ref<Scrollbar> horizontalScrollbar;
    Ref<Scrollbar> verticalScrollbar;

    /// 0..1 on each axis: x 0 shows the content's left edge, y 0 its bottom edge. An axis whose
    /// content fits the viewport reads 0.
    Vec2 normalizedPosition() const;
    void setNormalizedPosition(Vec2 p);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void setHorizontalNormalizedPosition(float x) { setNormalizedPosition({x, normalizedPosition().y}); }
    void setVerticalNormalizedPosition(float y) { setNormalizedPosition({normalizedPosition().x, y}); }

    bool handlesDrag() const override { return true; }
    void onDrag(const PointerEvent& e) override;

    /// Brings the scroll bars and the content in step: a bar moved since the last call scrolls the
    /// content, otherwise the bars follow the content. The UI system calls it before each layout.
    void syncScrollbars();

private:
    struct Extent {
        float offset = 0;  // how far the content's low edge lies below the viewport's
        float range = 0;   // how far it can scroll
    };
    bool extents(Extent& x, Extent& y) const;
    struct BarSync {
        float bar = -1;   // the bar's value when last synced
        float norm = -1;  // the content's position when last synced
    };
    void syncAxis(Scrollbar& bar, int axis, BarSync& s);
    void awake() override;
    BarSync h_, v_;
};

}  // namespace rr::ui

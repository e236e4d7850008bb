#pragma once
// Canvases are the roots of the UI: each one covers the screen and holds the elements drawn on it.
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"

namespace rr::ui {

/// A screen-covering root of UI elements. Canvases draw in order of `sortOrder` (then creation);
/// an overlay canvas (ad and service placeholders) draws above every game canvas.
class Canvas : public Component {
    RR_COMPONENT(Canvas)
public:
    int sortOrder = 0;
    bool overlay = false;

    /// Canvas units to pixels, from the scaler on this object (1 without one).
    float scaleFactor() const;
    /// The canvas rectangle in its own units, centred on the origin.
    Rect rect() const;
    /// Canvas units to screen pixels.
    Affine2 toScreen() const;
    /// True when no ancestor carries a canvas: a nested canvas is laid out as part of its parent's.
    bool isRoot() const;
    uint64_t order() const { return order_; }

protected:
    void awake() override;
    void onDestroy() override;

private:
    uint64_t order_ = 0;
};

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

/// How a reference resolution meets a screen of another shape: by a blend of its width and height, or
/// expanded so that the whole reference rectangle stays on the screen (the canvas grows in the
/// screen's longer direction).
enum class ScreenMatchMode { MatchWidthOrHeight, Expand };

/// How canvas units map to pixels: a fixed factor, or a reference resolution matched by width, height
/// or a blend of both (0 width, 1 height, compared on a log scale so that a blend stays symmetric), or
/// expanded to hold the whole reference rectangle.
class CanvasScaler : public Component {
    RR_COMPONENT(CanvasScaler)
public:
    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1;
    Vec2 referenceResolution{800, 600};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0;

    float factorFor(float screenWidth, float screenHeight) const;
};

/// Fades, locks and lets clicks through a whole subtree at once. Nested groups multiply their alphas.
class CanvasGroup : public Component {
    RR_COMPONENT(CanvasGroup)
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
};

}  // namespace rr::ui

#pragma once
// What the UI model hands the front end to draw each frame: screen-space quads and text runs in
// painter's order (first drawn first). The front end turns these into pixels and nothing else.
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace rr::ui {

enum class DrawKind { Quad, Text };
enum class FillMethod { None, Horizontal, Vertical, Radial90, Radial180, Radial360 };
enum class TextAlign { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

/// The layer a command belongs to: the game's canvases, then the overlay that ad and service
/// placeholders use, which always draws on top.
enum class DrawLayer { Game, Overlay };

struct ScreenRect {
    float x = 0, y = 0, w = 0, h = 0;  // pixels, origin bottom left
};

struct DrawCmd {
    DrawKind kind = DrawKind::Quad;
    DrawLayer layer = DrawLayer::Game;
    Vec2 corners[4];        // bottom left, top left, top right, bottom right, in pixels
    Color color;            // multiplied with the sprite's texels
    std::string sprite;     // procedural sprite name; empty for plain colour
    FillMethod fill = FillMethod::None;
    float fillAmount = 1;
    int fillOrigin = 0;
    bool fillClockwise = true;
    std::string material;   // UI material name when not the default
    bool hasClip = false;   // scroll views and masks clip their content
    ScreenRect clip;
    // Text runs only:
    std::string text;       // plain text; colour tags already resolved into `spans`
    // Tagged ranges in their final colours (alpha included); bytes outside every span use `color`.
    struct Span {
        size_t begin, end;  // byte range of `text`
        Color color;
    };
    std::vector<Span> spans;
    float fontSize = 14;    // pixels
    float baseFontSize = 0;  // pixels at the player's text size of 100 %; 0: the same as fontSize
    TextAlign align = TextAlign::MiddleCenter;
    bool shadow = false;    // draw a copy of the text in `shadowColor`, moved by `shadowOffset`, first
    Color shadowColor{0, 0, 0, 0.5f};
    Vec2 shadowOffset;      // pixels
    // The graphic this command draws, for layout checks and debug views; the front end ignores it.
    const class Graphic* source = nullptr;
};

using DrawList = std::vector<DrawCmd>;

}  // namespace rr::ui

#pragma once
// What the UI draws: coloured, optionally sprited and filled images, and texts with colour tags.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/draw_list.h"

namespace rr::ui {

/// Anything the UI draws. A graphic that is a raycast target catches the pointer over its rectangle.
class Graphic : public Component {
    RR_COMPONENT(Graphic)
public:
    Color color = Color::white();
    bool raycastTarget = true;

    float alpha() const { return color.a; }
    void setAlpha(float a) { color.a = a; }
};

class Image : public Graphic {
    RR_COMPONENT(Image)
public:
    std::string sprite;    // procedural sprite name; empty draws plain colour
    std::string material;  // empty for the default UI material
    FillMethod fillMethod = FillMethod::None;
    int fillOrigin = 0;
    bool fillClockwise = true;

    float fillAmount() const { return fillAmount_; }
    /// Clamped to 0..1: bars and timers tween or compute past the ends and must not overdraw.
    void setFillAmount(float v);

private:
    float fillAmount_ = 1;
};

/// A text run. With `richText`, colour tags are resolved into coloured spans of the plain text.
class Text : public Graphic {
    RR_COMPONENT(Text)
public:
    std::string text;
    int fontSize = 14;
    TextAlign alignment = TextAlign::UpperLeft;
    bool richText = true;
};

/// Draws a dark copy of its object's graphic behind it, offset by `effectDistance` canvas units.
class Shadow : public Component {
    RR_COMPONENT(Shadow)
public:
    Color effectColor{0, 0, 0, 0.5f};
    Vec2 effectDistance{1, -1};
};

/// Clips its subtree, drawing and clicks alike, to its own rectangle (scroll views' viewports).
class Mask : public Component {
    RR_COMPONENT(Mask)
};

struct RichSpan {
    size_t begin = 0, end = 0;  // byte range of the plain text
    Color color;
};
struct RichText {
    std::string text;            // tags removed
    std::vector<RichSpan> spans;  // only the tagged ranges; the rest is in the text's own colour
};
/// Resolves `<color=...>..</color>` tags (name case-insensitive; "#RRGGBB", "#RRGGBBAA" or a colour
/// name; nestable). A tag that does not parse stays in the text as written; a tag left open runs to the end.
RichText parseRichText(std::string_view source);
/// "#RRGGBB", "#RRGGBBAA" or one of the common colour names.
std::optional<Color> parseHtmlColor(std::string_view s);

}  // namespace rr::ui

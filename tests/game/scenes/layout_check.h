#pragma once
// Checks a scene's interface as a player sees it: what the frame's draw list puts on the screen, with
// texts measured in the font the window draws them in. Each check returns one line per fault, naming
// the objects, so a failing test says what to move.
#include <string>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/rect_transform.h"

namespace rr::game::layout {

/// A rectangle in screen pixels, origin bottom left.
struct ScreenBox {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float width() const { return x1 - x0; }
    float height() const { return y1 - y0; }
    /// The area two boxes share, 0 when they only touch.
    float overlap(const ScreenBox& o) const;
    /// True when `inner` lies inside, allowing `slack` pixels.
    bool holds(const ScreenBox& inner, float slack = 1) const;
};

ScreenBox boxOf(const ui::DrawCmd& cmd);
ScreenBox boxOf(const GameObject& uiElement);
/// Where the visible meshes under `root` land on the screen through `camera`'s object.
ScreenBox screenBoundsOf(Runtime& rt, GameObject& root, GameObject& camera);

/// The path of an object from its scene root, for messages.
std::string pathOf(const GameObject& go);

/// The faults of the frame's interface:
/// - a text that does not fit its box (a word wider than the box, or more lines than its height holds);
/// - two texts whose letters overlap, or a solid plate drawn over part of a text's letters;
/// - two controls over each other (a full-screen control, such as a tap-anywhere panel, lies over
///   everything by design and is left out);
/// - a text or control cut by the screen's edge (one wholly off the screen is waiting to come in).
/// A text or control that an opaque cover drawn later holds is out of sight and counts for none; a
/// control under a see-through shade that takes the taps is in sight but out of reach of other controls.
std::vector<std::string> layoutFaults(Runtime& rt);

/// What is drawn from under `panel` but reaches outside its rectangle.
std::vector<std::string> outsideOf(Runtime& rt, const GameObject& panel);

/// The faults one a line, for a test's message; empty when there are none.
std::string listed(const std::vector<std::string>& faults);

}  // namespace rr::game::layout

#pragma once
// Small helpers the scene builders share to lay out canvases, panels, texts and controls.
#include <optional>
#include <string>

#include "engine/core/runtime.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "game/core/palette.h"

namespace rr::game::build {

/// The reference resolution every game canvas is laid out for. It scales to fit the screen whole, so
/// a screen squarer than 16:9 (4:3) gains canvas height instead of losing the sides of every screen.
inline constexpr Vec2 kReferenceResolution{1280, 720};

/// The game's type scale, in canvas units: every text of every screen takes one of these sizes, so
/// the screens read as one set and a text-size setting has one place to act on.
namespace type {
inline constexpr int kCaption = 22;     // small print under a figure: "STARS", "LEVELS OPEN"
inline constexpr int kSmall = 26;       // hints, rows of a board, small buttons
inline constexpr int kBody = 30;        // the usual text and button labels
inline constexpr int kLabel = 36;       // figures and read-outs: the coins, the timer's neighbours
inline constexpr int kHeading = 44;     // panel headings, level numbers
inline constexpr int kTitle = 56;       // screen titles
inline constexpr int kDisplay = 72;     // the game's name, pop-ups over the ride
inline constexpr int kHuge = 96;        // a single big figure
inline constexpr int kCountdown = 160;  // the start's 3, 2, 1
inline constexpr int kSteps[] = {kCaption, kSmall,   kBody, kLabel,    kHeading,
                                 kTitle,   kDisplay, kHuge, kCountdown};
/// The largest step whose line fits `height` canvas units: a button's label size.
int forHeight(float height);
}  // namespace type

GameObject& canvas(Runtime& rt, const std::string& name, int sortOrder = 0);
/// An element anchored at one point of its parent with a fixed size.
ui::RectTransform& element(Runtime& rt, const std::string& name, GameObject& parent, Vec2 pos, Vec2 size,
                           Vec2 anchor = {0.5f, 0.5f});
/// An element that covers its parent.
ui::RectTransform& stretched(Runtime& rt, const std::string& name, GameObject& parent);
/// A panel covering its parent with a shaded backdrop.
GameObject& shadedPanel(Runtime& rt, const std::string& name, GameObject& parent, Color backdrop = palette::kPanel);
ui::Image& image(Runtime& rt, const std::string& name, GameObject& parent, Vec2 pos, Vec2 size, Color color);
ui::Text& text(Runtime& rt, const std::string& name, GameObject& parent, Vec2 pos, Vec2 size,
               const std::string& s, int fontSize, Color color = Color::white());
/// A button with a label whose click calls `op` on `target`.
ui::Button& button(Runtime& rt, const std::string& name, GameObject& parent, Vec2 pos, Vec2 size,
                   const std::string& label, Component& target, const std::string& op,
                   std::optional<Value> arg = std::nullopt);

}  // namespace rr::game::build

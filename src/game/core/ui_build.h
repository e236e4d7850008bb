#pragma once
// Small helpers the scene builders share to lay out canvases, panels, texts and controls.
#include <optional>
#include <string>

#include "engine/core/runtime.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"

namespace rr::game::build {

/// The reference resolution every game canvas is laid out for; it scales to the screen keeping a
/// blend of width and height.
inline constexpr Vec2 kReferenceResolution{1280, 720};

GameObject& canvas(Runtime& rt, const std::string& name, int sortOrder = 0);
/// An element anchored at one point of its parent with a fixed size.
ui::RectTransform& element(Runtime& rt, const std::string& name, GameObject& parent, Vec2 pos, Vec2 size,
                           Vec2 anchor = {0.5f, 0.5f});
/// An element that covers its parent.
ui::RectTransform& stretched(Runtime& rt, const std::string& name, GameObject& parent);
ui::Image& image(Runtime& rt, const std::string& name, GameObject& parent, Vec2 pos, Vec2 size, Color color);
ui::Text& text(Runtime& rt, const std::string& name, GameObject& parent, Vec2 pos, Vec2 size,
               const std::string& s, int fontSize, Color color = Color::white());
/// A button with a label whose click calls `op` on `target`.
ui::Button& button(Runtime& rt, const std::string& name, GameObject& parent, Vec2 pos, Vec2 size,
                   const std::string& label, Component& target, const std::string& op,
                   std::optional<Value> arg = std::nullopt);

}  // namespace rr::game::build

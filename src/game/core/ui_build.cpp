/*
 * Builds UI elements in layers: each helper creates a named object, adds the components it needs
 * and hands back a reference for the caller to adjust. Point-anchored pieces go through `element`,
 * which images and texts extend with a graphic, and a button is an image carrying a click binding
 * plus a child text whose size follows from the button's height.
 */
#include "game/core/ui_build.h"

#include "game/core/palette.h"

namespace rr::game::build {

// The steps ascend, so the last one within 45% of the height wins. A height of 70 allows 31.5 and
// gives 30; a height of 40 allows 18, below every step, and falls back to 22.
int type::forHeight(float height) {
    int best = kSteps[0];
    for (int step : kSteps)
        if (float(step) <= height * 0.45f) best = step;
    return best;
}

GameObject& canvas(Runtime& rt, const std::string& name, int sortOrder) {
    GameObject& go = rt.createObject(name);
    go.addComponent<ui::Canvas>().sortOrder = sortOrder;
    auto& scaler = go.addComponent<ui::CanvasScaler>();
    scaler.uiScaleMode = ui::ScaleMode::ScaleWithScreenSize;
    scaler.referenceResolution = kReferenceResolution;
    scaler.screenMatchMode = ui::ScreenMatchMode::Expand;
    return go;
}

ui::RectTransform& element(Runtime& rt, const std::string& name, GameObject& parent, Vec2 pos, Vec2 size,
                           Vec2 anchor) {
    GameObject& go = rt.createObject(name, &parent.transform());
    auto& r = go.addComponent<ui::RectTransform>();
    r.setAnchors(anchor);
    r.anchoredPosition = pos;
    r.sizeDelta = size;
    return r;
}

ui::RectTransform& stretched(Runtime& rt, const std::string& name, GameObject& parent) {
    GameObject& go = rt.createObject(name, &parent.transform());
    auto& r = go.addComponent<ui::RectTransform>();
    r.stretch();
    return r;
}

GameObject& shadedPanel(Runtime& rt, const std::string& name, GameObject& parent, Color backdrop) {
    ui::RectTransform& r = stretched(rt, name, parent);
    r.gameObject().addComponent<ui::Image>().color = backdrop;
    return r.gameObject();
}

ui::Image& image(Runtime& rt, const std::string& name, GameObject& parent, Vec2 pos, Vec2 size, Color color) {
    auto& img = element(rt, name, parent, pos, size).gameObject().addComponent<ui::Image>();
    img.color = color;
    return img;
}

ui::Text& text(Runtime& rt, const std::string& name, GameObject& parent, Vec2 pos, Vec2 size,
               const std::string& s, int fontSize, Color color) {
    auto& t = element(rt, name, parent, pos, size).gameObject().addComponent<ui::Text>();
    t.text = s;
    t.fontSize = fontSize;
    t.alignment = ui::TextAlign::MiddleCenter;
    t.color = color;
    // A text laid over a control must not catch the pointer: a button's label covers its whole
    // background, which has to receive the click.
    t.raycastTarget = false;
    return t;
}

ui::Button& button(Runtime& rt, const std::string& name, GameObject& parent, Vec2 pos, Vec2 size,
                   const std::string& label, Component& target, const std::string& op,
                   std::optional<Value> arg) {
    ui::Image& bg = image(rt, name, parent, pos, size, palette::kAccent);
    auto& b = bg.gameObject().addComponent<ui::Button>();
    // The operation is named by a string, so a misspelt or renamed `op` gets past the compiler.
    b.onClick.push_back(ui::Binding::to(target, op, std::move(arg)));
    text(rt, "Label", bg.gameObject(), {}, size, label, type::forHeight(size.y));
    return b;
}

}  // namespace rr::game::build

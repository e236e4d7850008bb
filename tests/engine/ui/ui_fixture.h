/*
 * Gives UI tests a runtime with a headless host, a canvas, and a probe that records calls. The
 * helpers build on each other: button adds to image, and image to element, which attaches to the
 * given parent or else the canvas. A click runs the button's binding, which appends to the probe's
 * calls, and the test compares that list.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/host.h"
#include "engine/core/runtime.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_system.h"

namespace rr::ui::test {

/// Records the calls that control bindings make, by name.
class Probe : public Component {
    RR_COMPONENT(Probe)
public:
    std::vector<std::string> calls;
    void hit(std::string who) { calls.push_back(std::move(who)); }
    void ping() { calls.push_back("ping"); }
    void level(float v) { calls.push_back("level " + std::to_string(int(v))); }
};

/// An 800 x 600 screen with one canvas at one pixel per unit.
class UiFixture : public ::testing::Test {
protected:
    UiFixture() {
        rt.device().screenWidth = 800;
        rt.device().screenHeight = 600;
        canvasObject = &rt.createObject("Canvas");
        canvas = &canvasObject->addComponent<Canvas>();
        // The probe sits on its own object outside the canvas, so switching the canvas off does
        // not touch it.
        probe = &rt.createObject("Probe").addComponent<Probe>();
    }

    // pos is measured from the anchors to the pivot; with the defaults it runs from the parent's
    // centre to the element's centre, y up.
    RectTransform& element(const std::string& name, GameObject* parent, Vec2 pos, Vec2 size,
                           Vec2 anchorMin = {0.5f, 0.5f}, Vec2 anchorMax = {0.5f, 0.5f}, Vec2 pivot = {0.5f, 0.5f}) {
        GameObject& go = rt.createObject(name, parent ? &parent->transform() : &canvasObject->transform());
        auto& r = go.addComponent<RectTransform>();
        r.anchorMin = anchorMin;
        r.anchorMax = anchorMax;
        r.pivot = pivot;
        r.anchoredPosition = pos;
        r.sizeDelta = size;
        return r;
    }
    Image& image(const std::string& name, GameObject* parent, Vec2 pos, Vec2 size) {
        return element(name, parent, pos, size).gameObject().addComponent<Image>();
    }
    /// A button whose click calls the probe's "Hit" with the button's name.
    Button& button(const std::string& name, GameObject* parent, Vec2 pos, Vec2 size) {
        auto& go = image(name, parent, pos, size).gameObject();
        auto& b = go.addComponent<Button>();
        b.onClick.push_back(Binding::to(*probe, "Hit", Value(name)));
        return b;
    }
    /// Screen point of canvas units measured from the screen centre.
    static Vec2 at(float x, float y) { return {400 + x, 300 + y}; }

    UiSystem& ui() { return rt.service<UiSystem>(); }
    // Press and release get a frame each, and the click has run by the time this returns.
    void tap(Vec2 p, int finger = 0) {
        rt.input().touchDown(finger, p);
        host.frame();
        rt.input().touchUp(finger, p);
        host.frame();
    }

    // Declared before host, which binds to it; members are built in this order and torn down in
    // reverse.
    Runtime rt;
    HeadlessHost host{rt};
    GameObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
    Probe* probe = nullptr;
};

}  // namespace rr::ui::test

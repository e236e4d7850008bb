/*
 * Builds the tutorial's prompts and the volumes along the course that go with them. The manager
 * object hangs under the canvas, the panel under the riding display and each arrow under the
 * control it marks, so panel and arrows are hidden along with their parents. The manager holds
 * references to all of them, and panel and arrows start inactive.
 */
#include "game/scenes/tutorials_ui.h"

#include "engine/physics/collider.h"
#include "game/core/ui_build.h"
#include "game/menus/tutorials_manager.h"
#include "game/menus/tutorials_trigger.h"
#include "game/race/level_manager.h"

namespace rr::game::build {

TutorialsManager& tutorials(Runtime& rt, GameObject& canvas, GameObject& hud, LevelManager& lm,
                            const TutorialControls& controls) {
    TutorialsManager* tm = nullptr;
    // The pointer is filled in inside the batch and dereferenced after it, so the callback has to
    // have run by the time batch returns.
    rt.batch([&] {
        tm = &rt.createObject("TutorialsManager", &canvas.transform()).addComponent<TutorialsManager>();
        tm->RaceButton = controls.race;
        tm->BrakeButton = controls.brake;
        tm->RightTiltButton = controls.tiltRight;
        tm->LeftTiltButton = controls.tiltLeft;
        tm->JumpButton = controls.jump;

        const Color arrowColour{1, 0.85f, 0.2f, 1};
        auto arrow = [&](GameObject* control, const std::string& name) -> Ref<GameObject> {
            // A control may be null; its arrow reference is then left empty and no image is
            // created.
            if (!control) return {};
            // Hidden until the tutorial points at its control, so a ride without it shows none.
            ui::Image& a = image(rt, name, *control, {0, 115}, {90, 90}, arrowColour);
            a.sprite = "icon_arrow_down";
            // The arrow is a child of the control, so it must not catch the presses meant for what
            // lies under it.
            a.raycastTarget = false;
            a.gameObject().setActive(false);
            return &a.gameObject();
        };
        tm->RaceButtonArrow = arrow(controls.race, "RaceButtonArrow");
        tm->BrakeButtonArrow = arrow(controls.brake, "BrakeButtonArrow");
        tm->RightTiltButtonArrow = arrow(controls.tiltRight, "RightTiltButtonArrow");
        tm->LeftTiltButtonArrow = arrow(controls.tiltLeft, "LeftTiltButtonArrow");

        GameObject& panel = stretched(rt, "TutorialsPanel", hud).gameObject();
        // Black at 35% opacity dims the ride behind the prompt without hiding the control that the
        // hint speaks of.
        panel.addComponent<ui::Image>().color = Color{0, 0, 0, 0.35f};
        auto& resume = panel.addComponent<ui::Button>();
        // One click carries both bindings, one to the tutorial manager and one to the level
        // manager; dropping the second would hide the panel without asking for the time scale
        // back.
        resume.onClick.push_back(ui::Binding::to(*tm, "HideTutorialsPanel"));
        resume.onClick.push_back(ui::Binding::to(lm, "SetTimeScale"));
        text(rt, "Hint", panel, {0, 200}, {900, 60}, "Hold the marked button - tap to continue",
             type::kLabel);
        tm->TutorialsPanel = &panel;
        panel.setActive(false);
    });
    return *tm;
}

TutorialsTrigger& tutorialTrigger(Runtime& rt, GameObject& parent, Vec3 position, Vec3 size, int direction) {
    TutorialsTrigger* t = nullptr;
    rt.batch([&] {
        GameObject& go = rt.createObject("TutorialsTrigger", &parent.transform());
        // The position is local to the parent, and the extent goes into the collider's size,
        // leaving the object's scale alone.
        go.transform().setLocalPosition(position);
        auto& box = go.addComponent<BoxCollider>();
        box.size = size;
        // As a trigger the box reports what enters it but does not block the ride.
        box.setIsTrigger(true);
        t = &go.addComponent<TutorialsTrigger>();
        t->DirectionTest = direction;
    });
    return *t;
}

}  // namespace rr::game::build

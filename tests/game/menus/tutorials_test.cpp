/*
 * Runs the riding tutorial inside a full race scene and checks which controls are on screen and
 * how fast time runs. A prompt stops time, reveals its button with an arrow and opens the panel; a
 * tap on the panel closes it and lets the ride go on. The tests mostly call a trigger's enter
 * handler directly with a tagged collider, and the last one moves a wheel through the physics
 * instead. A first prompt is already open when the tutorial starts, so tests that need a moving
 * game tap once before anything else.
 */
#include <gtest/gtest.h>

#include "../race/race_fixture.h"
#include "engine/ui/selectable.h"
#include "game/menus/tutorials_manager.h"
#include "game/menus/tutorials_trigger.h"
#include "game/core/ui_build.h"
#include "game/scenes/tutorials_ui.h"

namespace rr::game::test {
namespace {

// The time scale while riding. Continuing after a prompt returns to this value, not to 1.
constexpr double kRide = 1.2;
const char* const kButtons[] = {"RaceButton", "BrakeButton", "RightTiltButton", "LeftTiltButton",
                                "JumpButton"};
// The jump button has no arrow, so this list is one shorter than the buttons.
const char* const kArrows[] = {"RaceButtonArrow", "BrakeButtonArrow", "RightTiltButtonArrow",
                               "LeftTiltButtonArrow"};

/// The race scene with the on-screen controls and the tutorial built over them, started on the stored
/// mode, classic level and control layout.
struct TutorialScene {
    RaceScene s;
    GameObject* canvas = nullptr;
    TutorialsManager* tm = nullptr;

    TutorialScene(int mode, int level, int layout) {
        // The stored mode, level and layout must be in place before the scene is built and begun,
        // as they decide whether the tutorial runs.
        s.setPrefs({{"CurrentMode", mode}, {"CurrentLevel", level}, {"Orientation", layout}});
        s.rt.batch([&] {
            canvas = &build::canvas(s.rt, "HudCanvas");
            TutorialControls c;
            // Pointers to the fields of the controls struct, in the same order as kButtons. The
            // loop pairs them by index, so reordering one list alone would wire buttons to the
            // wrong roles.
            GameObject** slots[] = {&c.race, &c.brake, &c.tiltRight, &c.tiltLeft, &c.jump};
            for (int i = 0; i < 5; ++i)
                *slots[i] = &build::element(s.rt, kButtons[i], *canvas, {float(i) * 150, -300}, {120, 120})
                                 .gameObject();
            tm = &build::tutorials(s.rt, *canvas, *canvas, *s.lm, c);
        });
        s.begin();
    }
    bool shown(std::string_view name) const {
        GameObject* g = findDescendant(*canvas, name);
        // A name that is not found fails the test; otherwise a misspelt one would pass as hidden.
        EXPECT_NE(g, nullptr) << name;
        return g && g->activeInHierarchy();
    }
    /// What the player sees of the controls: each button and arrow that is on screen.
    std::vector<std::string> onScreen() const {
        // Filled in a fixed order of buttons, arrows and panel. Expected lists must follow it,
        // because they are compared as sequences.
        std::vector<std::string> out;
        for (const char* n : kButtons)
            if (shown(n)) out.push_back(n);
        for (const char* n : kArrows)
            if (shown(n)) out.push_back(n);
        if (shown("TutorialsPanel")) out.push_back("TutorialsPanel");
        return out;
    }
    void tapToContinue() { findDescendant(*canvas, "TutorialsPanel")->getComponent<ui::Button>()->press(); }
};

using Names = std::vector<std::string>;

TEST(Tutorials, RunOnlyOnTheFirstClassicLevelWithTheRightHandLayout) {
    const Names allButtons(std::begin(kButtons), std::end(kButtons));
    const struct {
        const char* name;
        int mode, level, layout;
        bool runs;
    } cases[] = {
        {"classic level 1, layout 1", 1, 1, 1, true},
        {"classic level 2", 1, 2, 1, false},
        {"left-hand layout", 1, 1, 2, false},
        {"time mode on the first course", 2, 1, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TutorialScene t(c.mode, c.level, c.layout);
        EXPECT_EQ(t.tm->gameObject().activeSelf(), c.runs);
        const Names tutorialStart{"RaceButton", "RaceButtonArrow", "TutorialsPanel"};
        // Where the tutorial does not run, all five buttons are there from the start, with no
        // arrow and no panel.
        EXPECT_EQ(t.onScreen(), c.runs ? tutorialStart : allButtons);
    }
}

TEST(Tutorials, EachPromptFreezesTheGameOnceAndItsButtonStays) {
    TutorialScene t(1, 1, 1);
    t.tapToContinue();
    EXPECT_DOUBLE_EQ(t.s.rt.time().timeScale, kRide);
    EXPECT_EQ(t.onScreen(), (Names{"RaceButton", "RaceButtonArrow"}))
        << "the arrow stays until the next prompt";

    // The rows build on each other in one scene: buttons revealed earlier stay, while the arrow
    // moves to the newest one. Their order therefore matters.
    const struct {
        int direction;
        Names after;
    } prompts[] = {
        {TutorialsTrigger::kBrake, {"RaceButton", "BrakeButton", "BrakeButtonArrow", "TutorialsPanel"}},
        {TutorialsTrigger::kTiltRight,
         {"RaceButton", "BrakeButton", "RightTiltButton", "RightTiltButtonArrow", "TutorialsPanel"}},
        {TutorialsTrigger::kTiltLeft,
         {"RaceButton", "BrakeButton", "RightTiltButton", "LeftTiltButton", "LeftTiltButtonArrow",
          "TutorialsPanel"}},
    };
    Collider& wheel = t.s.collider("Wheel", "FrontWheel");
    for (const auto& p : prompts) {
        SCOPED_TRACE(p.direction);
        // Held through a Ref because the trigger destroys itself; the Ref then tests false, where
        // a plain reference would dangle.
        Ref<TutorialsTrigger> trigger(
            &build::tutorialTrigger(t.s.rt, *t.s.root, {0, 0, 40}, {4, 4, 1}, p.direction));
        t.s.host.frame();
        trigger->onTriggerEnter(wheel);
        EXPECT_DOUBLE_EQ(t.s.rt.time().timeScale, 0);
        EXPECT_EQ(t.onScreen(), p.after);

        t.s.host.frames(6);  // a tenth of a second, frozen
        EXPECT_FALSE(trigger) << "a prompt removes itself so it cannot fire again";
        t.tapToContinue();
        EXPECT_DOUBLE_EQ(t.s.rt.time().timeScale, kRide);
        EXPECT_FALSE(t.shown("TutorialsPanel"));
    }
}

// The first course asks for the leans before the brake; whatever the order, only the control the
// prompt is about keeps its marker.
TEST(Tutorials, OnlyThePromptedControlKeepsItsMarker) {
    TutorialScene t(1, 1, 1);
    t.tapToContinue();
    Collider& wheel = t.s.collider("Wheel", "FrontWheel");
    for (auto [direction, arrow] : {std::pair{TutorialsTrigger::kTiltLeft, "LeftTiltButtonArrow"},
                                    std::pair{TutorialsTrigger::kTiltRight, "RightTiltButtonArrow"},
                                    std::pair{TutorialsTrigger::kBrake, "BrakeButtonArrow"}}) {
        SCOPED_TRACE(arrow);
        build::tutorialTrigger(t.s.rt, *t.s.root, {0, 0, 40}, {4, 4, 1}, direction).onTriggerEnter(wheel);
        // Converting to std::string compares the characters; two plain character pointers would be
        // compared by address.
        for (const char* a : kArrows) EXPECT_EQ(t.shown(a), a == std::string(arrow)) << a;
        t.tapToContinue();
        t.s.host.frame();
    }
}

TEST(Tutorials, PromptsIgnoreEverythingButTheFrontWheel) {
    TutorialScene t(1, 1, 1);
    t.tapToContinue();
    Ref<TutorialsTrigger> trigger(&build::tutorialTrigger(t.s.rt, *t.s.root, {0, 0, 40}, {4, 4, 1}, 1));
    t.s.host.frame();
    trigger->onTriggerEnter(t.s.collider("Bike", "Player"));
    // The same wait after which a used prompt is gone in the earlier test, so a trigger that
    // survives it was really not used.
    t.s.host.frames(6);
    EXPECT_DOUBLE_EQ(t.s.rt.time().timeScale, kRide);
    EXPECT_TRUE(trigger);
    EXPECT_FALSE(t.shown("RightTiltButton"));
}

TEST(Tutorials, FrontWheelRidingIntoAPromptFreezesTheGame) {
    TutorialScene t(1, 1, 1);
    t.tapToContinue();
    build::tutorialTrigger(t.s.rt, *t.s.root, {0, 0, 40}, {4, 4, 1}, TutorialsTrigger::kTiltLeft);
    GameObject* wheel = nullptr;
    t.s.rt.batch([&] {
        wheel = &t.s.rt.createObject("FrontWheelCollider");
        wheel->tag = "FrontWheel";
        wheel->transform().setPosition({0, 0, 30});
        wheel->addComponent<SphereCollider>();
        auto& rb = wheel->addComponent<Rigidbody>();
        rb.useGravity = false;
        // Kinematic and without gravity, the wheel moves only where the loop puts it, while its
        // collider still takes part in trigger detection.
        rb.setIsKinematic(true);
    });
    // Still ten units short of the prompt, the wheel must not set it off merely by existing.
    t.s.host.frames(3);
    ASSERT_DOUBLE_EQ(t.s.rt.time().timeScale, kRide);
    // Steps of 0.25 over at most 60 frames carry the wheel from z 30 to 45, past the prompt at 40.
    // The loop ends as soon as time stops, and the bound keeps a prompt that never fires from
    // hanging the test.
    for (int i = 0; i < 60 && t.s.rt.time().timeScale > 0; ++i) {
        wheel->transform().setPosition(wheel->transform().position() + Vec3{0, 0, 0.25f});
        t.s.host.frame();
    }
    EXPECT_DOUBLE_EQ(t.s.rt.time().timeScale, 0);
    EXPECT_TRUE(t.shown("LeftTiltButton"));
}

}  // namespace
}  // namespace rr::game::test

/*
 * Feeds SDL events to the input translator and checks what reaches the runtime: held keys,
 * touches, bike controls and the pausing of a ride when a pad goes away. Events take effect as
 * they are handled, and a host frame then closes the step, ending short-lived states such as a
 * touch that has just begun. Tests that need a ride use the race scene, begun and started before
 * events arrive. The tests are compiled in when RAMPRIDER_HAS_FRONTEND is nonzero.
 */
#if RAMPRIDER_HAS_FRONTEND
#include "frontend/input_translator.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/core/host.h"
#include "game/core/bike_controls.h"
#include "../game/race/race_fixture.h"
#include "sdl_events.h"

namespace rr {
namespace {

using game::ControlState;
using game::PlayerControls;
using test::finger;
using test::key;
using test::mouse;
using test::padAxis;
using test::padButton;
using test::padDevice;


TEST(InputTranslator, KeysAndPadEventsDriveTheBikeAlike) {
    // The same ride told twice: once on the keyboard, once on a game controller.
    struct Step {
        std::vector<SDL_Event> keys, pad;
    };
    const Step ride[] = {
        {{key(SDL_SCANCODE_W, true)}, {padAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767)}},
        {{key(SDL_SCANCODE_A, true), key(SDL_SCANCODE_SPACE, true)},
         {padAxis(SDL_CONTROLLER_AXIS_LEFTX, -30000), padButton(SDL_CONTROLLER_BUTTON_A, true)}},
        {{}, {}},
        {{key(SDL_SCANCODE_A, false), key(SDL_SCANCODE_D, true), key(SDL_SCANCODE_SPACE, false)},
         {padAxis(SDL_CONTROLLER_AXIS_LEFTX, 0), padButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true),
          padButton(SDL_CONTROLLER_BUTTON_A, false)}},
        {{key(SDL_SCANCODE_W, false), key(SDL_SCANCODE_S, true)},
         {padAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0), padAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 20000)}},
        {{key(SDL_SCANCODE_ESCAPE, true), key(SDL_SCANCODE_ESCAPE, false)},
         {padButton(SDL_CONTROLLER_BUTTON_START, true), padButton(SDL_CONTROLLER_BUTTON_START, false)}},
        {{key(SDL_SCANCODE_S, false), key(SDL_SCANCODE_D, false)},
         {padAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0), padButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false)}},
    };
    // The fifth value goes with Space or the A button and holds for the step of the press alone:
    // the third row has it false though the key is still down. Escape goes down and up within one
    // step and still shows in the sixth.
    const ControlState expected[] = {
        {true, false, false, false, false, false}, {true, false, true, false, true, false},
        {true, false, true, false, false, false},  {true, false, false, true, false, false},
        {false, true, false, true, false, false},  {false, true, false, true, false, true},
        {},
    };
    // Separate runtimes keep a control held on one device from standing in for a missing event on
    // the other.
    Runtime kbRt, padRt;
    HeadlessHost kbHost(kbRt), padHost(padRt);
    InputTranslator kb, pad;
    for (size_t i = 0; i < std::size(ride); ++i) {
        SCOPED_TRACE(i);
        for (const auto& e : ride[i].keys) kb.handle(e, kbRt);
        for (const auto& e : ride[i].pad) pad.handle(e, padRt);
        // Read before the frame runs, since the frame clears one-step presses.
        ControlState a = kbRt.service<PlayerControls>().controls();
        ControlState b = padRt.service<PlayerControls>().controls();
        EXPECT_EQ(a, expected[i]);
        EXPECT_EQ(b, expected[i]);
        kbHost.frame();
        padHost.frame();
    }
}

TEST(InputTranslator, EveryKeyOfTheKeyboardHasItsScancodeAndItsName) {
    const struct {
        SDL_Scancode sc;
        Key key;
        const char* name;
    } cases[] = {{SDL_SCANCODE_A, Key::A, "A"},         {SDL_SCANCODE_Z, Key::Z, "Z"},
                 {SDL_SCANCODE_1, Key::Digit1, "1"},    {SDL_SCANCODE_9, Key::Digit9, "9"},
                 {SDL_SCANCODE_0, Key::Digit0, "0"},    {SDL_SCANCODE_F1, Key::F1, "F1"},
                 {SDL_SCANCODE_F12, Key::F12, "F12"},   {SDL_SCANCODE_RETURN, Key::Enter, "Enter"},
                 {SDL_SCANCODE_LEFT, Key::Left, "Left"}, {SDL_SCANCODE_RALT, Key::RightAlt, "RightAlt"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(InputTranslator::keyFor(c.sc), c.key);
        EXPECT_EQ(keyName(c.key), c.name);
        EXPECT_EQ(keyNamed(c.name), c.key);
    }
    EXPECT_EQ(InputTranslator::keyFor(SDL_SCANCODE_KP_PLUS), std::nullopt);
    EXPECT_EQ(keyNamed("Shift"), std::nullopt);
    // The round trip over the whole enum also fails if two keys share a name, as the name would
    // lead back to just one of them.
    for (int k = 0; k < int(Key::Count); ++k) EXPECT_EQ(keyNamed(keyName(Key(k))), Key(k)) << k;
}

TEST(InputTranslator, MouseAndFingersBecomeTouches) {
    Runtime rt;
    HeadlessHost host(rt);
    rt.device().screenWidth = 1280;
    rt.device().screenHeight = 720;
    InputTranslator t;
    const Input& in = rt.input();

    t.handle(mouse(SDL_MOUSEMOTION, 5, 5), rt);  // hovering is not touching
    EXPECT_EQ(in.touchCount(), 0);
    // The mouse is finger 0. The echo sent after it has to be dropped, or one finger would count
    // as two touches.
    t.handle(mouse(SDL_MOUSEBUTTONDOWN, 100, 20), rt);
    t.handle(mouse(SDL_MOUSEBUTTONDOWN, 300, 300, SDL_TOUCH_MOUSEID), rt);  // a finger's echo as a mouse
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touches()[0].fingerId, 0);
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Began);
    EXPECT_FLOAT_EQ(in.touches()[0].position.x, 100);
    EXPECT_FLOAT_EQ(in.touches()[0].position.y, 700);  // origin at the bottom left
    host.frame();
    t.handle(mouse(SDL_MOUSEMOTION, 110, 20), rt);
    EXPECT_EQ(in.touches()[0].phase, TouchPhase::Moved);
    EXPECT_FLOAT_EQ(in.touches()[0].deltaPosition.x, 10);

    // SDL gives finger positions as fractions from the top left: 0.5 x 1280 = 640 and (1 - 0.25) x
    // 720 = 540. SDL's ids 501 and 502 are mapped to small numbers from 1 up.
    t.handle(finger(SDL_FINGERDOWN, 501, 0.5f, 0.25f), rt);
    t.handle(finger(SDL_FINGERDOWN, 502, 0.1f, 0.1f), rt);
    ASSERT_EQ(in.touchCount(), 3);
    EXPECT_EQ(in.touches()[1].fingerId, 1);
    EXPECT_EQ(in.touches()[2].fingerId, 2);
    EXPECT_FLOAT_EQ(in.touches()[1].position.x, 640);
    EXPECT_FLOAT_EQ(in.touches()[1].position.y, 540);

    t.handle(finger(SDL_FINGERUP, 501, 0.5f, 0.25f), rt);
    t.handle(mouse(SDL_MOUSEBUTTONUP, 110, 20), rt);
    // After the frame the ended touches are gone and finger 502, as number 2, is left.
    host.frame();
    ASSERT_EQ(in.touchCount(), 1);
    // Number 0 is free as well, but it belongs to the mouse, so the finger gets 1.
    t.handle(finger(SDL_FINGERDOWN, 503, 0.9f, 0.9f), rt);  // the freed number is reused
    EXPECT_EQ(in.touches().back().fingerId, 1);
}

TEST(InputTranslator, LosingFocusLetsGoOfHeldKeys) {
    Runtime rt;
    InputTranslator t;
    t.handle(key(SDL_SCANCODE_W, true), rt);
    t.handle(key(SDL_SCANCODE_F, true), rt);  // not a key of the game
    // Without W held here, the checks after the focus loss would pass for nothing.
    ASSERT_TRUE(rt.input().held(Key::W));
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // No key-up is sent, so the focus event alone has to release W and with it the throttle.
    t.handle(e, rt);
    EXPECT_FALSE(rt.input().held(Key::W));
    EXPECT_FALSE(rt.service<PlayerControls>().controls().throttle);
}

// A pad pulled out mid-ride pauses it with the notice, and plugging one in rides on; a pad that never
// drove anything going away, or one pad of two, stops nothing.
TEST(InputTranslator, APadPulledOutMidRidePausesWithTheNoticeAndPluggingOneInContinues) {
    game::test::RaceScene s;
    s.begin();
    s.lm->StartGame();
    InputTranslator t;
    auto frame = [&](std::initializer_list<SDL_Event> events) {
        for (const SDL_Event& e : events) t.handle(e, s.rt);
        s.host.frame();
    };
    frame({padDevice(false, 3)});
    EXPECT_EQ(s.lm->phase(), game::RunPhase::Riding) << "no pad of ours";
    // This event puts the pad to use; before it, the removal paused nothing.
    frame({padAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767)});
    EXPECT_TRUE(s.rt.service<PlayerControls>().controls().throttle);

    frame({padDevice(false)});
    EXPECT_EQ(s.lm->phase(), game::RunPhase::Paused);
    EXPECT_TRUE(s.active("PausePanel"));
    EXPECT_TRUE(s.active("ControllerNotice"));
    // No axis event brings the trigger back to 0, so the removal itself has to release it.
    EXPECT_FALSE(s.rt.service<PlayerControls>().controls().throttle) << "the pulled pad holds nothing";
    frame({});
    EXPECT_EQ(s.lm->phase(), game::RunPhase::Paused) << "it waits for a pad";

    frame({padDevice(true, 0)});
    EXPECT_EQ(s.lm->phase(), game::RunPhase::Riding);
    EXPECT_FALSE(s.active("ControllerNotice"));

    // A pad plugged in during an ordinary pause does not end it.
    s.lm->Pause();
    // The cause of the pause matters: an arrival ended the one above, but has to leave one made by
    // Pause() as it is.
    frame({padDevice(true, 1)});
    EXPECT_EQ(s.lm->phase(), game::RunPhase::Paused);
}

TEST(InputTranslator, ExtraPadMappingsAreLookedForInTheXdgConfigDirectory) {
    struct Env {
        const char *xdg, *home, *want;
    };
    // XDG_CONFIG_HOME comes first, .config under HOME is the fallback, and with neither the path
    // is empty.
    const Env cases[] = {{"/x/conf", "/home/p", "/x/conf/ramprider/gamecontrollerdb.txt"},
                         {"", "/home/p", "/home/p/.config/ramprider/gamecontrollerdb.txt"},
                         {nullptr, nullptr, ""}};
    // The value is copied into a string, as getenv's pointer may not survive the setenv and
    // unsetenv calls below.
    auto keep = [](const char* name) {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    const auto xdg = keep("XDG_CONFIG_HOME"), home = keep("HOME");
    auto put = [](const char* name, const char* v) { v ? setenv(name, v, 1) : unsetenv(name); };
    for (const auto& c : cases) {
        put("XDG_CONFIG_HOME", c.xdg);
        put("HOME", c.home);
        EXPECT_EQ(InputTranslator::mappingsFile(), c.want);
    }
    // Puts back the process-wide environment for tests that run later; a null unsets a variable
    // that was not set before.
    put("XDG_CONFIG_HOME", xdg ? xdg->c_str() : nullptr);
    put("HOME", home ? home->c_str() : nullptr);
}

TEST(InputTranslator, OnePadOfTwoPulledOutKeepsTheRideGoing) {
    game::test::RaceScene s;
    s.begin();
    s.lm->StartGame();
    InputTranslator t;
    Gamepad& pad = s.rt.service<Gamepad>();
    // Two arrivals are counted directly, so one removal leaves one pad and the ride goes on.
    pad.padArrived();
    pad.padArrived();
    t.handle(padButton(SDL_CONTROLLER_BUTTON_A, true), s.rt);
    t.handle(padDevice(false), s.rt);
    s.host.frame();
    EXPECT_EQ(s.lm->phase(), game::RunPhase::Riding);
    EXPECT_EQ(pad.connected(), 1);
}

}  // namespace
}  // namespace rr
#endif

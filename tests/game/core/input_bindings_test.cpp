/*
 * Follows the player's choices from rebinding and storage to their effect on the ride. The binding
 * tests work on plain InputBindings values: a rebind swaps within a set of actions, and a trip
 * through a preference store keeps the result. The settings tests check how stored numbers are
 * read back, and how the throttle toggle, rumble and camera shake act in a Runtime. Those that use
 * a Runtime give GamePlatform a memory store before they set GameSettings.
 */
#include <gtest/gtest.h>

#include "engine/core/host.h"
#include "game/core/bike_controls.h"
#include "game/core/game_platform.h"
#include "game/core/game_settings.h"
#include "platform/prefs/memory_store.h"

namespace rr::game {
namespace {

using K = std::optional<Key>;

// Each row starts from the default bindings. In the first, the throttle has W and Up and the brake
// S and Down; putting S in the throttle's slot 0 leaves it S and Up, and the brake receives the
// displaced W.
TEST(InputBindings, AKeyTakenFromAnotherActionOfItsSetIsSwappedNotShared) {
    struct Case {
        const char* name;
        Action action;
        int slot;
        Key key;
        Action other;            // the action that had the key
        Binding actionAfter, otherAfter;
    };
    const Case cases[] = {
        {"brake's key on the throttle", Action::Throttle, 0, Key::S, Action::Brake,
         {{Key::S, Key::Up}, PadControl::RightTrigger}, {{Key::W, Key::Down}, PadControl::LeftTrigger}},
        {"into an empty slot: the other action is left without", Action::Jump, 1, Key::P, Action::Pause,
         {{Key::Space, Key::P}, PadControl::South}, {{Key::Escape, K{}}, PadControl::Start}},
        {"the action's own other slot", Action::Throttle, 0, Key::Up, Action::Throttle,
         {{Key::Up, Key::W}, PadControl::RightTrigger}, {{Key::Up, Key::W}, PadControl::RightTrigger}},
        // Escape pauses a ride and goes back in the menus: the menus' set swaps among itself only.
        {"menu confirm takes Escape from menu back", Action::Confirm, 0, Key::Escape, Action::Back,
         {{Key::Escape, Key::Space}, PadControl::South}, {{Key::Enter, Key::Backspace}, PadControl::East}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InputBindings b;
        b.bindKey(c.action, c.slot, c.key);
        EXPECT_EQ(b.of(c.action), c.actionAfter);
        EXPECT_EQ(b.of(c.other), c.otherAfter);
        // Counts the slots holding the key among the actions of the same set. Exactly one means
        // that it was moved, neither shared nor lost. In the last row Pause holds Escape too, but
        // it belongs to another set and is not counted.
        int holders = 0;
        for (int i = 0; i < kActionCount; ++i)
            for (const auto& k : b.of(Action(i)).keys) holders += sameSet(Action(i), c.action) && k == c.key;
        EXPECT_EQ(holders, 1);
    }
    InputBindings menu;
    menu.bindKey(Action::Confirm, 0, Key::Escape);
    EXPECT_EQ(menu.of(Action::Pause).keys[0], Key::Escape) << "the ride's set keeps its Escape";
}

TEST(InputBindings, APadControlIsSwappedTooAndTheNewBindingDrives) {
    InputBindings b;
    // Jump gives up South for the trigger, and the throttle gets South in exchange, so the two
    // controls trade places in the checks below.
    b.bindPad(Action::Jump, PadControl::RightTrigger);
    EXPECT_EQ(b.of(Action::Jump).pad, PadControl::RightTrigger);
    EXPECT_EQ(b.of(Action::Throttle).pad, PadControl::South);
    GamepadState pad;
    pad.setButton(PadButton::South, true);
    EXPECT_EQ(controlsFromGamepad(pad, {}, b), (ControlState{true, false, false, false, false, false}));
    pad = {};
    pad.rightTrigger = 1;
    // A trigger can stand in for a button: pulled from rest, it counts as a fresh jump press.
    EXPECT_EQ(controlsFromGamepad(pad, {}, b), (ControlState{false, false, false, false, true, false}));
    EXPECT_EQ(newlyHeldPadControl(pad, {}), PadControl::RightTrigger);
    // With the same state as before and now, nothing is newly held, even though the trigger is
    // still down.
    EXPECT_EQ(newlyHeldPadControl(pad, pad), std::nullopt);
}

TEST(InputBindings, TheStoreKeepsThemAndWhatItCannotReadStaysAtItsDefault) {
    platform::MemoryPreferenceStore store;
    InputBindings b;
    b.bindKey(Action::Throttle, 0, Key::I);
    b.bindKey(Action::Throttle, 1, Key::F5);
    b.bindPad(Action::Pause, PadControl::Back);
    b.save(store);
    // Both slots share one entry per action, written as key names with a space between them.
    EXPECT_EQ(store.getString("KeysThrottle"), "I F5");
    EXPECT_EQ(store.getString("PadPause"), "Back");
    InputBindings read;
    read.load(store);
    EXPECT_EQ(read, b);

    // One unreadable name spoils the whole entry: the S is not kept alone, and the brake has its
    // default pair.
    store.setString("KeysBrake", "S Nonsense");
    // Three names are too many for two slots, so the entry is refused rather than cut down to its
    // first two.
    store.setString("KeysJump", "Space Enter Tab");
    store.setString("PadLeanBack", "Elbow");
    store.setString("KeysLeanForward", "");
    read.load(store);
    EXPECT_EQ(read.of(Action::Brake), InputBindings::defaults().of(Action::Brake));
    EXPECT_EQ(read.of(Action::Jump), InputBindings::defaults().of(Action::Jump));
    EXPECT_EQ(read.of(Action::LeanBack).pad, PadControl::Left);
    EXPECT_EQ(read.of(Action::LeanForward).keys, (std::array<K, 2>{}));  // unbound on purpose
}

TEST(PlayerControls, TheThrottleSetToToggleHoldsFromOnePressToTheNext) {
    Runtime rt;
    HeadlessHost host(rt);
    platform::MemoryPreferenceStore store;
    rt.service<GamePlatform>().setPrefs(&store);
    Settings s;
    s.throttleToggle = true;
    rt.service<GameSettings>().set(s);
    auto& controls = rt.service<PlayerControls>();
    // One press and release, each followed by a frame, so the next tap is seen as a new press. It
    // returns the throttle as read while the key was down.
    auto tap = [&] {
        rt.input().setKey(Key::W, true);
        bool during = controls.controls().throttle;
        EXPECT_EQ(controls.controls().throttle, during) << "a second read in the frame flips nothing";
        host.frame();
        rt.input().setKey(Key::W, false);
        host.frame();
        return during;
    };
    // The first press turns the throttle on and the release leaves it on. The second turns it off
    // at once, so that tap returns false while the key is still down.
    EXPECT_TRUE(tap());
    EXPECT_TRUE(controls.controls().throttle);
    host.frames(10);
    EXPECT_TRUE(controls.controls().throttle);
    EXPECT_FALSE(tap());
    EXPECT_FALSE(controls.controls().throttle);
    // The on-screen button still holds only while it is held.
    controls.holdThrottle(true);
    EXPECT_TRUE(controls.controls().throttle);
    controls.holdThrottle(false);
    EXPECT_FALSE(controls.controls().throttle);
}

TEST(GameSettings, OutOfRangeStoredValuesReadAsTheNearestChoice) {
    platform::MemoryPreferenceStore store;
    // A frame cap of 75 falls back to the default, whereas the two scales are clamped: 10 rises to
    // the minimum and 400 drops to the maximum.
    store.setInt("FrameCap", 75);
    store.setInt("RenderScale", 10);
    store.setInt("TextScale", 400);
    store.setInt("WindowMode", 9);
    Settings s = Settings::read(store);
    EXPECT_EQ(s.frameCap, Settings{}.frameCap);
    EXPECT_EQ(s.renderScale, kMinRenderScale);
    EXPECT_EQ(s.textScale, kMaxTextScale);
    EXPECT_EQ(s.windowMode, WindowMode::FullScreen);
    // A cap of 0 is a valid choice and has to come back as 0, not as the default that replaced 75.
    s.frameCap = 0;
    s.vsync = false;
    s.write(store);
    EXPECT_EQ(Settings::read(store), s);
}

}  // namespace
}  // namespace rr::game

namespace rr::game {
namespace {

// Tries all four combinations, each in a Runtime of its own, so no rumble or shake is left over
// from the one before.
TEST(GameSettings, AnImpactRumblesAndShakesTheCameraOnlyWhereThePlayerLeftThemOn) {
    for (bool rumbleOn : {true, false})
        for (bool shakeOn : {true, false}) {
            SCOPED_TRACE(::testing::Message() << "rumble " << rumbleOn << ", shake " << shakeOn);
            Runtime rt;
            HeadlessHost host(rt);
            platform::MemoryPreferenceStore store;
            rt.service<GamePlatform>().setPrefs(&store);
            Settings s;
            s.rumble = rumbleOn;
            s.cameraShake = shakeOn;
            rt.service<GameSettings>().set(s);
            impact(rt, 0.5f, 0.25f);
            // The strength is taken in either case: with the rumble switched off it has to be
            // exactly 0.
            EXPECT_EQ(rt.service<Gamepad>().takeRumble().strength, rumbleOn ? 0.5f : 0.f);
            const CameraShake& shake = rt.service<CameraShake>();
            // The offset is sampled early, at 0.1, while the shake is still under way; with the
            // shake switched off it must be zero even then.
            EXPECT_EQ(shake.offset(0.1) != Vec3{}, shakeOn);
            host.seconds(0.3);
            EXPECT_EQ(shake.offset(0.4), Vec3{}) << "it dies away";
        }
}

}  // namespace
}  // namespace rr::game

/*
 * Switches the settings panel's pages, steps the settings and captures new key and pad bindings. A
 * button's ShowPage, Rebind or Cycle changes the state, and refresh then rewrites the labels from
 * GameSettings, which holds the real values. Rebind only records the awaited slot in `waiting_`;
 * update, run each frame, catches the press, stores the binding and ends the wait. ShowPage,
 * ResetControls and Close drop a pending wait, so a later press cannot land in a slot the player
 * has left.
 */
#include "game/menus/settings_pages.h"

#include <algorithm>
#include <array>
#include <cctype>

#include <fmt/format.h>

#include "engine/core/runtime.h"
#include "engine/ui/graphic.h"
#include "game/core/bike_controls.h"
#include "game/core/game_settings.h"
#include "game/core/palette.h"
#include "game/core/show.h"
#include "game/core/sound_manager.h"

namespace rr::game {

RR_DESCRIBE(SettingsPages, Component) {
    d.ref("Pages", &SettingsPages::Pages)
        .get("page", [](const SettingsPages& p) { return p.page(); })
        .get("rebinding", [](const SettingsPages& p) { return p.rebinding(); })
        .op("ShowPage", &SettingsPages::ShowPage)
        .op("Rebind", &SettingsPages::Rebind)
        .op("Cycle", &SettingsPages::Cycle)
        .op("ResetControls", &SettingsPages::ResetControls)
        .op("Open", &SettingsPages::Open)
        .op("Close", &SettingsPages::Close);
}

namespace {

std::string upper(std::string_view s) {
    std::string out(s);
    // The cast matters: std::toupper is undefined for a negative char, which bytes above 127 can
    // be.
    for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string padLabel(PadControl c) {
    switch (c) {
        case PadControl::None: return "-";
        case PadControl::LeftShoulder: return "LB";
        case PadControl::RightShoulder: return "RB";
        case PadControl::LeftTrigger: return "LT";
        case PadControl::RightTrigger: return "RT";
        case PadControl::Left: return "STICK LEFT";
        case PadControl::Right: return "STICK RIGHT";
        case PadControl::Up: return "STICK UP";
        case PadControl::Down: return "STICK DOWN";
        case PadControl::South: return "A";
        case PadControl::East: return "B";
        case PadControl::West: return "X";
        case PadControl::North: return "Y";
        default: return upper(padControlName(c));
    }
}

// Wraps after the last choice, and a value that is not in the list goes to the first: with {100,
// 125, 150}, 125 gives 150, while both 150 and 110 give 100.
template <class T, size_t N>
T nextOf(const std::array<T, N>& choices, T now) {
    auto it = std::find(choices.begin(), choices.end(), now);
    return it == choices.end() || it + 1 == choices.end() ? choices.front() : *(it + 1);
}

const char* onOff(bool on) { return on ? "ON" : "OFF"; }

std::optional<Action> actionNamed(std::string_view name) {
    for (int i = 0; i < kActionCount; ++i)
        if (actionName(Action(i)) == name) return Action(i);
    return std::nullopt;
}

}  // namespace

// Rebind parses this same form and refresh looks labels up by it, so the three must change
// together.
std::string bindingSlotName(Action a, int slot) {
    return fmt::format("{}.{}", actionName(a), slot == 2 ? std::string("Pad") : std::to_string(slot));
}

void SettingsPages::start() {
    // The panel may have been opened and a page picked in the frame before this one.
    showOpenPage();
    refresh();
}

void SettingsPages::showOpenPage() {
    for (size_t i = 0; i < Pages.size(); ++i) show(Pages[i], int(i) == page_);
    for (size_t i = 0; i < Tabs.size(); ++i)
        if (Tabs[i]) Tabs[i]->color = int(i) == page_ ? palette::kAccent : palette::kCard;
}

void SettingsPages::ShowPage(int page) {
    // Out-of-range pages go to the nearest end: -1 opens page 0 and 9 opens page 3.
    page_ = std::clamp(page, 0, int(PageCount) - 1);
    showOpenPage();
    waiting_.reset();
    refresh();
}

// Splits at the first dot: "Jump.1" gives the action Jump and slot 1. An unknown action, a missing
// dot or any other slot text returns early and leaves an earlier wait as it was.
void SettingsPages::Rebind(const std::string& slot) {
    auto dot = slot.find('.');
    auto action = actionNamed(std::string_view(slot).substr(0, dot));
    if (!action || dot == std::string::npos) return;
    std::string which = slot.substr(dot + 1);
    int n = which == "Pad" ? 2 : which == "1" ? 1 : which == "0" ? 0 : -1;
    if (n < 0) return;
    waiting_ = Waiting{*action, n};
    refresh();
}

void SettingsPages::Cycle(const std::string& setting) {
    GameSettings& gs = runtime().service<GameSettings>();
    // Works on a copy, so the new values reach GameSettings in one `set`; an unknown name returns
    // before that, with no click sound.
    Settings s = gs.values();
    // The 3 must match the number of window modes and of names in `kModes`; mode 2 steps back to
    // 0.
    if (setting == "WindowMode") s.windowMode = WindowMode((int(s.windowMode) + 1) % 3);
    else if (setting == "VSync") s.vsync = !s.vsync;
    else if (setting == "FrameCap") s.frameCap = nextOf(kFrameCaps, s.frameCap);
    else if (setting == "RenderScale") s.renderScale = nextOf(std::array{50, 60, 70, 80, 90, 100}, s.renderScale);
    else if (setting == "Rumble") s.rumble = !s.rumble;
    else if (setting == "ThrottleToggle") s.throttleToggle = !s.throttleToggle;
    else if (setting == "CameraShake") s.cameraShake = !s.cameraShake;
    else if (setting == "ReducedMotion") s.reducedMotion = !s.reducedMotion;
    else if (setting == "TextScale") s.textScale = nextOf(std::array{100, 125, 150}, s.textScale);
    else if (setting == "ColorBlindHud") s.colorBlindHud = !s.colorBlindHud;
    else return;
    gs.set(s);
    if (SoundManager* sm = SoundManager::instance.get()) sm->PlayAudioSimple(SoundEffect::Click);
    refresh();
}

// Puts back the bindings alone; the display and accessibility settings keep their values.
void SettingsPages::ResetControls() {
    waiting_.reset();
    runtime().service<GameSettings>().setBindings(InputBindings::defaults());
    refresh();
}

void SettingsPages::Open() {
    gameObject().setActive(true);
    show(returnTo, false);
}

void SettingsPages::Close() {
    waiting_.reset();
    gameObject().setActive(false);
    show(returnTo, true);
}

void SettingsPages::update() {
    PlayerControls& controls = runtime().service<PlayerControls>();
    if (!waiting_) {
        // Back is handled only while no rebind waits, so during a wait the key cannot close the
        // panel.
        if (controls.take(Action::Back)) {
            // The press that closed the panel must not also act on the screen under it.
            controls.takeAll();
            back.invoke(runtime());
        }
        return;
    }
    // The press a rebind waits for belongs to it alone.
    controls.takeAll();
    // Reads the raw keys, since the actions have just been taken.
    const Input& keys = runtime().input();
    // Tested before either kind of slot, so Escape also cancels a wait for the pad and is never
    // bound here.
    if (keys.pressed(Key::Escape)) {
        waiting_.reset();
        refresh();
        return;
    }
    InputBindings b = runtime().service<GameSettings>().bindings();
    if (waiting_->slot == 2) {
        const Gamepad& pad = runtime().service<Gamepad>();
        // Compares the pad's current and previous states; without a result the wait goes on into
        // the next frame.
        auto c = newlyHeldPadControl(pad.now(), pad.before());
        if (!c) return;
        b.bindPad(waiting_->action, *c);
    } else {
        std::optional<Key> k;
        // Stops at the first match, so of two keys pressed in the same frame the one earlier in
        // `Key` wins.
        for (int i = 0; i < int(Key::Count) && !k; ++i)
            if (keys.pressed(Key(i))) k = Key(i);
        if (!k) return;
        b.bindKey(waiting_->action, waiting_->slot, *k);
    }
    // Cleared before refresh, which would otherwise still write the prompt over the new binding.
    waiting_.reset();
    runtime().service<GameSettings>().setBindings(b);
    refresh();
}

void SettingsPages::refresh() {
    const GameSettings& gs = runtime().service<GameSettings>();
    const Settings& s = gs.values();
    auto set = [this](const std::string& key, const std::string& value) {
        // A value without a label, or with an empty reference, is skipped, so a panel may show
        // just some of them.
        if (auto it = labels.find(key); it != labels.end() && it->second) it->second->text = value;
    };
    for (int i = 0; i < kActionCount; ++i) {
        const Binding& b = gs.bindings().of(Action(i));
        // Slots 0 and 1 read `b.keys` and slot 2 reads `b.pad`. While "Jump.1" waits, that one
        // label says PRESS A KEY; an empty key slot shows "-".
        for (int slot = 0; slot < 3; ++slot) {
            std::string value;
            if (waiting_ && int(waiting_->action) == i && waiting_->slot == slot) value = slot == 2 ? "PRESS..." : "PRESS A KEY";
            else if (slot == 2) value = padLabel(b.pad);
            else value = b.keys[size_t(slot)] ? upper(keyName(*b.keys[size_t(slot)])) : "-";
            set(bindingSlotName(Action(i), slot), value);
        }
    }
    // Indexed by the number of the WindowMode, so the names must stay in the enum's order.
    static constexpr std::array<const char*, 3> kModes = {"WINDOWED", "BORDERLESS", "FULL SCREEN"};
    set("WindowMode", fmt::format("WINDOW: {}", kModes[size_t(s.windowMode)]));
    set("VSync", fmt::format("VSYNC: {}", onOff(s.vsync)));
    set("FrameCap", s.frameCap > 0 ? fmt::format("FRAME CAP: {}", s.frameCap) : std::string("FRAME CAP: NONE"));
    set("RenderScale", fmt::format("RENDER SCALE: {} %", s.renderScale));
    set("Rumble", fmt::format("RUMBLE: {}", onOff(s.rumble)));
    set("ThrottleToggle", fmt::format("THROTTLE: {}", s.throttleToggle ? "TOGGLE" : "HOLD"));
    set("CameraShake", fmt::format("CAMERA SHAKE: {}", onOff(s.cameraShake)));
    set("ReducedMotion", fmt::format("REDUCED MOTION: {}", onOff(s.reducedMotion)));
    set("TextScale", fmt::format("TEXT SIZE: {} %", s.textScale));
    set("ColorBlindHud", fmt::format("COLOUR-BLIND HUD: {}", onOff(s.colorBlindHud)));
}

}  // namespace rr::game

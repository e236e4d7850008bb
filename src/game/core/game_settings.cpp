/*
 * Moves the player's settings between the preference store and the running game, and runs the
 * camera shake. GameSettings holds the current values: reload() fills them from the store, set()
 * stores them, and both end in apply(), which passes the UI its share. impact() consults those
 * values before it starts a rumble or a shake.
 */
#include "game/core/game_settings.h"

#include <algorithm>
#include <cmath>

#include "engine/input/gamepad.h"
#include "engine/ui/ui_system.h"
#include "game/core/game_platform.h"
#include "game/core/pref_keys.h"

namespace rr::game {

Settings Settings::read(const platform::PreferenceStore& store) {
    Settings s;
    // Flags are stored as integers: a missing key gives the default, and anything but 0 is true.
    auto flag = [&](std::string_view key, bool def) { return store.getInt(key, def ? 1 : 0) != 0; };
    s.windowMode = WindowMode(std::clamp(store.getInt(keys::kWindowMode, 0), 0, int(WindowMode::FullScreen)));
    s.vsync = flag(keys::kVsync, s.vsync);
    int cap = store.getInt(keys::kFrameCap, s.frameCap);
    // A cap that is not on the list is dropped rather than moved to the nearest: a stored 75
    // leaves the default of 144.
    if (std::find(kFrameCaps.begin(), kFrameCaps.end(), cap) != kFrameCaps.end()) s.frameCap = cap;
    s.renderScale = std::clamp(store.getInt(keys::kRenderScale, s.renderScale), kMinRenderScale, kMaxRenderScale);
    s.rumble = flag(keys::kRumble, s.rumble);
    s.throttleToggle = flag(keys::kThrottleToggle, s.throttleToggle);
    s.cameraShake = flag(keys::kCameraShake, s.cameraShake);
    s.reducedMotion = flag(keys::kReducedMotion, s.reducedMotion);
    s.textScale = std::clamp(store.getInt(keys::kTextScale, s.textScale), kMinTextScale, kMaxTextScale);
    s.colorBlindHud = flag(keys::kColorBlindHud, s.colorBlindHud);
    return s;
}

void Settings::write(platform::PreferenceStore& store) const {
    store.setInt(keys::kWindowMode, int(windowMode));
    store.setInt(keys::kVsync, vsync);
    store.setInt(keys::kFrameCap, frameCap);
    store.setInt(keys::kRenderScale, renderScale);
    store.setInt(keys::kRumble, rumble);
    store.setInt(keys::kThrottleToggle, throttleToggle);
    store.setInt(keys::kCameraShake, cameraShake);
    store.setInt(keys::kReducedMotion, reducedMotion);
    store.setInt(keys::kTextScale, textScale);
    store.setInt(keys::kColorBlindHud, colorBlindHud);
}

WindowPlace WindowPlace::read(const platform::PreferenceStore& store) {
    return {store.getInt(keys::kWindowX, 0), store.getInt(keys::kWindowY, 0), store.getInt(keys::kWindowWidth, 0),
            store.getInt(keys::kWindowHeight, 0)};
}

void WindowPlace::write(platform::PreferenceStore& store) const {
    store.setInt(keys::kWindowX, x);
    store.setInt(keys::kWindowY, y);
    store.setInt(keys::kWindowWidth, width);
    store.setInt(keys::kWindowHeight, height);
}

void GameSettings::set(const Settings& s) {
    values_ = s;
    values_.write(rt_.service<GamePlatform>().prefs());
    apply();
}

void GameSettings::apply() {
    auto& ui = rt_.service<ui::UiSystem>();
    // The setting is a percentage and the UI takes a factor, so 150 becomes 1.5.
    ui.textScale = float(values_.textScale) / 100.f;
    ui.reducedMotion = values_.reducedMotion;
}

void GameSettings::setBindings(const InputBindings& b) {
    bindings_ = b;
    bindings_.save(rt_.service<GamePlatform>().prefs());
}

void CameraShake::start(float strength, float seconds) {
    // Compares what is left of the running shake with the new one. Strength 1 with 0.25 of 0.5
    // seconds left counts as 0.5, so a new 0.4 is ignored and a 0.6 takes over. Testing left_
    // first also keeps seconds_ from being a zero divisor.
    if (left_ > 0 && strength_ * left_ / seconds_ > strength) return;  // a stronger shake is still on
    strength_ = strength;
    seconds_ = left_ = seconds;
}

void CameraShake::afterUpdate() {
    // Unscaled time lets the shake die away at the same pace when the game's time is slowed or
    // stopped.
    if (left_ > 0) left_ = std::max(0.f, left_ - float(rt_.time().unscaledDeltaTime));
}

Vec3 CameraShake::offset(double t) const {
    if (left_ <= 0) return {};
    // Up to a quarter metre, dying away; sines of unrelated rates, so no random numbers are drawn.
    const float a = 0.25f * strength_ * left_ / seconds_;
    // The phase of 1.3 keeps the two axes from crossing zero together at t = 0; depth is left
    // alone.
    return {a * float(std::sin(t * 53.0)), a * float(std::sin(t * 71.0 + 1.3)), 0};
}

void impact(Runtime& rt, float strength, float seconds) {
    const Settings& s = rt.service<GameSettings>().values();
    if (s.rumble) rt.service<Gamepad>().rumble(strength, seconds);
    if (s.cameraShake) rt.service<CameraShake>().start(strength, seconds);
}

// Only reads the store and writes nothing back, so a value that was clamped here stays as it was
// stored until the next set().
void GameSettings::reload() {
    const platform::PreferenceStore& store = rt_.service<GamePlatform>().prefs();
    values_ = Settings::read(store);
    bindings_.load(store);
    apply();
}

}  // namespace rr::game

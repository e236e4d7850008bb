#pragma once
// The player's settings beyond sound: controls, display and accessibility, as the preference store
// keeps them and as the game applies them.
#include <array>

#include "engine/core/math.h"
#include "engine/core/runtime.h"
#include "game/core/input_bindings.h"
#include "platform/prefs/preference_store.h"

namespace rr::game {

enum class WindowMode { Windowed, Borderless, FullScreen };

/// The frame-rate caps the display settings offer; 0 is none.
inline constexpr std::array<int, 5> kFrameCaps = {30, 60, 120, 144, 0};
inline constexpr int kMinRenderScale = 50, kMaxRenderScale = 100;
inline constexpr int kMinTextScale = 100, kMaxTextScale = 150;

struct Settings {
    // Display.
    WindowMode windowMode = WindowMode::Windowed;
    bool vsync = true;
    int frameCap = 144;
    int renderScale = 100;  // percent of the window's pixels the world is drawn at
    // Controls.
    bool rumble = true;
    bool throttleToggle = false;  // a press of throttle holds it until the next press
    // Accessibility.
    bool cameraShake = true;
    bool reducedMotion = false;
    int textScale = 100;  // percent
    bool colorBlindHud = false;

    /// The stored settings; a value out of its range reads as the nearest it may be.
    static Settings read(const platform::PreferenceStore& store);
    void write(platform::PreferenceStore& store) const;
    bool operator==(const Settings&) const = default;
};

/// Where the window was and how big, in screen units, while it was windowed.
struct WindowPlace {
    int x = 0, y = 0, width = 0, height = 0;
    /// Nothing remembered yet: the window opens centred at its default size.
    bool known() const { return width > 0 && height > 0; }
    static WindowPlace read(const platform::PreferenceStore& store);
    void write(platform::PreferenceStore& store) const;
};

/// The settings and control bindings of the runtime's store, read at first use and when a scene loads,
/// and changed only through `set` and `setBindings`, which store them at once.
class GameSettings : public RuntimeService {
public:
    explicit GameSettings(Runtime& rt) : rt_(rt) { reload(); }

    static GameSettings& current() { return Runtime::current().service<GameSettings>(); }

    const Settings& values() const { return values_; }
    const InputBindings& bindings() const { return bindings_; }
    void set(const Settings& s);
    void setBindings(const InputBindings& b);
    /// Reads both again from the store (a scene load; the session's store was changed).
    void reload();

    void sceneLoading(int) override { reload(); }

private:
    /// Hands the UI its text size and reduced motion.
    void apply();
    Runtime& rt_;
    Settings values_;
    InputBindings bindings_;
};

/// The camera's shake after a crash or a hard landing: how strong (0..1) and how long it still lasts.
/// The chase camera adds `offset` to where it would be.
class CameraShake : public RuntimeService {
public:
    explicit CameraShake(Runtime& rt) : rt_(rt) {}
    void start(float strength, float seconds);
    /// The shake's offset now, in metres; zero once it has died away.
    Vec3 offset(double time) const;
    void sceneLoading(int) override { left_ = 0; }
    void afterUpdate() override;

private:
    Runtime& rt_;
    float strength_ = 0, seconds_ = 0, left_ = 0;
};

/// A crash or a hard landing is felt: the game controllers that can rumble and the camera shakes
/// (strength 0..1), each unless the player switched it off.
void impact(Runtime& rt, float strength, float seconds);

}  // namespace rr::game

#pragma once
// The desktop window: SDL2 with an OpenGL 3.3 core context, the renderers of the render and UI
// models, and the loop that hands the runtime each frame's real time.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/ui/draw_list.h"
#include "frontend/png_file.h"

union SDL_Event;
struct SDL_Window;

namespace rr {
class Runtime;
}

namespace rr::frontend {

class GlRenderer;
class UiRenderer;

/// A window with a frame, a borderless window over the whole display, or the display's own full-screen
/// mode.
enum class DisplayMode { Windowed, Borderless, FullScreen };

struct WindowOptions {
    std::string title = "ramprider";
    int width = 1280;
    int height = 720;
    /// Where the window opens, in screen units; centred when unset.
    std::optional<int> x = std::nullopt, y = std::nullopt;
    DisplayMode mode = DisplayMode::Windowed;
    bool vsync = true;
    bool hidden = false;  // for screenshots and benchmarks
};

class Window {
public:
    /// Opens the window; throws std::runtime_error with the reason when SDL or OpenGL cannot.
    explicit Window(const WindowOptions& opts);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Handles the window's own events (quit, focus, resize, full-screen keys) and passes every event
    /// to `onEvent`. False once the player has closed the window.
    bool pollEvents(Runtime& rt, const std::function<void(const SDL_Event&)>& onEvent = {});
    /// The same for a window whose focus no runtime hears of.
    bool pollEvents(const std::function<void(const SDL_Event&)>& onEvent) { return poll(nullptr, onEvent); }
    /// Draws the runtime's render model and then `ui` into the frame.
    void render(Runtime& rt, const ui::DrawList* ui);
    /// Shows the frame.
    void present();
    /// The frame last rendered, top row first.
    RgbImage capture();

    /// F11 and Alt+Enter toggle between windowed and borderless.
    void setFullscreen(bool on) { setDisplayMode(on ? DisplayMode::Borderless : DisplayMode::Windowed); }
    bool fullscreen() const { return mode_ != DisplayMode::Windowed; }
    void setDisplayMode(DisplayMode m);
    DisplayMode displayMode() const { return mode_; }
    void setVsync(bool on);
    /// The world is drawn at this share (0.5..1) of the window's pixels and stretched to fill it.
    void setRenderScale(float s);
    /// The window's place on the desktop, in screen units.
    void position(int& x, int& y) const;
    /// Size in the units of mouse events; smaller than the drawable on high-density displays.
    void windowSize(int& w, int& h) const;
    int drawableWidth() const;
    int drawableHeight() const;
    /// A point of a mouse event (window units from the top left) in drawable pixels from the bottom left,
    /// where the UI draws.
    Vec2 toPixels(int x, int y) const;
    /// Puts the drawable size and density into the runtime's device facts.
    void updateDevice(Runtime& rt) const;

private:
    bool poll(Runtime* rt, const std::function<void(const SDL_Event&)>& onEvent);

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    std::unique_ptr<GlRenderer> gl_;
    std::unique_ptr<UiRenderer> ui_;
    DisplayMode mode_ = DisplayMode::Windowed;
    float renderScale_ = 1;
};

struct LoopOptions {
    int frames = 0;          // stop after this many frames; 0 runs until the window closes
    std::string screenshot;  // PNG written after the last frame
    /// Real seconds per frame handed to the runtime; 0 measures the wall clock. Screenshots use a fixed
    /// step so that the same command draws the same picture.
    double fixedDelta = 0;
};

/// Fills the UI draw list of a frame, after the runtime's frame ran.
using UiSource = std::function<void(Runtime&, ui::DrawList&)>;
/// Runs at the end of each frame, before it is drawn (the audio device's update goes here).
using FrameHook = std::function<void(Runtime&)>;
using EventHook = std::function<void(const SDL_Event&, Runtime&)>;

struct LoopHooks {
    UiSource ui;
    EventHook onEvent;
    FrameHook afterFrame;
    /// The window's size in the units of mouse events, at the start and whenever it changes.
    std::function<void(int, int)> onResize;
    /// The frame-rate cap when the player set one (0: none); otherwise the runtime's target frame rate.
    std::function<int(Runtime&)> frameCap;
};

/// Keeps frames to a rate: each frame waits until its turn, one period after the one before, so the
/// rate holds on average even where the system's sleep is coarse. A frame that ran late starts the
/// count again instead of rushing the next ones.
class FramePacer {
public:
    /// Waits until `rate` frames a second are kept (0 or less: returns at once).
    void wait(int rate);

private:
    uint64_t next_ = 0;
    int rate_ = 0;
};

/// Shuts SDL and its text library down; call once no window is left.
void shutdownSdl();

/// Shuts SDL down whole when it goes out of scope, so its helpers (D-Bus, the GL driver) let go too:
/// made before the window, it outlives it.
struct SdlShutdown {
    SdlShutdown() = default;
    SdlShutdown(const SdlShutdown&) = delete;
    SdlShutdown& operator=(const SdlShutdown&) = delete;
    ~SdlShutdown() { shutdownSdl(); }
};

/// The frame loop: events, the runtime's frame, drawing, presenting, pacing to the runtime's target
/// frame rate. Returns 0, or 1 when the screenshot could not be written.
int runLoop(Runtime& rt, Window& window, const LoopOptions& opts, const LoopHooks& hooks);

}  // namespace rr::frontend

#pragma once
// The desktop window: SDL2 with an OpenGL 3.3 core context, the renderers of the render and UI
// models, and the loop that hands the runtime each frame's real time.
#include <functional>
#include <memory>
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

struct WindowOptions {
    std::string title = "ramprider";
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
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
    /// Draws the runtime's render model and then `ui` into the frame.
    void render(Runtime& rt, const ui::DrawList* ui);
    /// Shows the frame.
    void present();
    /// The frame last rendered, top row first.
    RgbImage capture();

    void setFullscreen(bool on);
    bool fullscreen() const { return fullscreen_; }
    void setVsync(bool on);
    /// Size in the units of mouse events; smaller than the drawable on high-density displays.
    void windowSize(int& w, int& h) const;
    int drawableWidth() const;
    int drawableHeight() const;
    /// Puts the drawable size and density into the runtime's device facts.
    void updateDevice(Runtime& rt) const;

private:
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    std::unique_ptr<GlRenderer> gl_;
    std::unique_ptr<UiRenderer> ui_;
    bool fullscreen_ = false;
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
};

/// Shuts SDL and its text library down; call once no window is left.
void shutdownSdl();

/// The frame loop: events, the runtime's frame, drawing, presenting, pacing to the runtime's target
/// frame rate. Returns 0, or 1 when the screenshot could not be written.
int runLoop(Runtime& rt, Window& window, const LoopOptions& opts, const LoopHooks& hooks);

}  // namespace rr::frontend

/*
 * Shows a session in a real window, one picture per call of show, and sleeps between pictures to
 * hold the frame rate. A screenshot takes the same drawing path but captures the picture instead
 * of presenting it. Without the front end, a second set of bodies is built in which available is
 * false and the constructor throws.
 */
#include "app/script/script_window.h"

#include <chrono>
#include <stdexcept>
#include <thread>

#include "app/session.h"
#include "engine/core/runtime.h"

#ifdef RAMPRIDER_HAS_FRONTEND
#include "frontend/png_file.h"
#include "frontend/window.h"
#endif

namespace rr::app::script {

#ifdef RAMPRIDER_HAS_FRONTEND

struct ScriptWindow::Impl {
    // Members are set in the order they are declared, so `next` is read after the window has
    // opened and the opening time does not count as a late frame. A rate of 60 gives a frameTime
    // of about 16.7 ms.
    Impl(GameSession& session, double frameRate)
        : session(session),
          rt(session.runtime()),
          frameTime(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / frameRate))),
          window(std::make_unique<frontend::Window>(options(session.runtime()))),
          next(Clock::now()) {}
    ~Impl() {
        // SDL goes down whole once the window is gone, so its helpers let go too.
        window.reset();
        frontend::shutdownSdl();
    }

    static frontend::WindowOptions options(Runtime& rt) {
        frontend::WindowOptions o;
        o.title = "ramprider script";
        o.width = rt.device().screenWidth;
        o.height = rt.device().screenHeight;
        o.vsync = false;  // paced by the frame rate instead
        return o;
    }

    void draw() {
        ui.clear();
        session.drawUi(ui);
        window->render(rt, &ui);
    }

    using Clock = std::chrono::steady_clock;
    GameSession& session;
    Runtime& rt;
    ui::DrawList ui;
    Clock::duration frameTime;
    std::unique_ptr<frontend::Window> window;
    Clock::time_point next;
};

bool ScriptWindow::available() { return true; }

ScriptWindow::ScriptWindow(GameSession& session, double frameRate) : impl_(std::make_unique<Impl>(session, frameRate)) {}

// Defined here because unique_ptr needs the complete Impl to delete it.
ScriptWindow::~ScriptWindow() = default;

bool ScriptWindow::show() {
    Impl& w = *impl_;
    if (!w.window->pollEvents(w.rt)) return false;
    w.draw();
    w.window->present();
    // Steps from the last deadline, not from now, so small oversleeps do not add up.
    w.next += w.frameTime;
    auto now = Impl::Clock::now();
    if (w.next > now) std::this_thread::sleep_until(w.next);
    else w.next = now;  // behind (a slow frame): carry on from here rather than rush to catch up
    return true;
}

bool ScriptWindow::screenshot(const std::string& path, std::string& error) {
    // Draws afresh, so changes made since the last frame are in the picture; the pacing is not
    // touched.
    impl_->draw();
    return frontend::writePng(path, impl_->window->capture(), &error);
}

#else

struct ScriptWindow::Impl {};

bool ScriptWindow::available() { return false; }

ScriptWindow::ScriptWindow(GameSession&, double) {
    throw std::runtime_error("the front end is not built into this binary");
}

ScriptWindow::~ScriptWindow() = default;
bool ScriptWindow::show() { return false; }
bool ScriptWindow::screenshot(const std::string&, std::string& error) {
    error = "the front end is not built into this binary";
    return false;
}

#endif

}  // namespace rr::app::script

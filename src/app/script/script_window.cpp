#include "app/script/script_window.h"

#include <chrono>
#include <stdexcept>
#include <thread>

#include "engine/core/runtime.h"
#include "engine/ui/ui_system.h"

#ifdef RAMPRIDER_HAS_FRONTEND
#include "frontend/png_file.h"
#include "frontend/window.h"
#endif

namespace rr::app::script {

#ifdef RAMPRIDER_HAS_FRONTEND

struct ScriptWindow::Impl {
    Impl(Runtime& rt, double frameRate)
        : rt(rt),
          frameTime(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / frameRate))),
          window(std::make_unique<frontend::Window>(options(rt))),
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

    void draw() { window->render(rt, &rt.service<ui::UiSystem>().drawList()); }

    using Clock = std::chrono::steady_clock;
    Runtime& rt;
    Clock::duration frameTime;
    std::unique_ptr<frontend::Window> window;
    Clock::time_point next;
};

bool ScriptWindow::available() { return true; }

ScriptWindow::ScriptWindow(Runtime& rt, double frameRate) : impl_(std::make_unique<Impl>(rt, frameRate)) {}

ScriptWindow::~ScriptWindow() = default;

bool ScriptWindow::show() {
    Impl& w = *impl_;
    if (!w.window->pollEvents(w.rt)) return false;
    w.draw();
    w.window->present();
    w.next += w.frameTime;
    auto now = Impl::Clock::now();
    if (w.next > now) std::this_thread::sleep_until(w.next);
    else w.next = now;  // behind (a slow frame): carry on from here rather than rush to catch up
    return true;
}

bool ScriptWindow::screenshot(const std::string& path, std::string& error) {
    impl_->draw();
    return frontend::writePng(path, impl_->window->capture(), &error);
}

#else

struct ScriptWindow::Impl {};

bool ScriptWindow::available() { return false; }

ScriptWindow::ScriptWindow(Runtime&, double) {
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

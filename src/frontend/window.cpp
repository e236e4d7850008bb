/*
 * Opens an SDL window with an OpenGL 3.3 context, draws the runtime's world and UI into it, and
 * runs the frame loop. runLoop takes each frame through events, device facts, the runtime's step,
 * the UI list, drawing, presenting and pacing. The renderers depend on the context, and the
 * context on the window, so they are built in that order and taken down in reverse. The world's
 * size follows the render scale, while UI and mouse points are measured in drawable pixels.
 */
#include "frontend/window.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "engine/core/runtime.h"
#include "engine/render/render_world.h"
#include "frontend/gl_api.h"
#include "frontend/gl_renderer.h"
#include "frontend/ui_renderer.h"

namespace rr::frontend {

namespace {
// Zero is both "no extra flag" when the window is created and "back to a window" for
// SDL_SetWindowFullscreen, so one mapping serves the constructor and setDisplayMode.
Uint32 modeFlags(DisplayMode m) {
    switch (m) {
        case DisplayMode::Borderless: return SDL_WINDOW_FULLSCREEN_DESKTOP;
        case DisplayMode::FullScreen: return SDL_WINDOW_FULLSCREEN;
        default: return 0;
    }
}
}  // namespace

Window::Window(const WindowOptions& opts) : mode_(opts.mode) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw std::runtime_error(std::string("cannot start SDL video: ") + SDL_GetError());
    // SDL reads these attributes while it creates the window and context, so they have to be set
    // before either call.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the scene draws into its own frame with depth
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (opts.hidden) flags |= SDL_WINDOW_HIDDEN;
    flags |= modeFlags(opts.mode);
    window_ = SDL_CreateWindow(opts.title.c_str(), opts.x.value_or(SDL_WINDOWPOS_CENTERED),
                               opts.y.value_or(SDL_WINDOWPOS_CENTERED), opts.width, opts.height, flags);
    if (!window_) {
        std::string why = SDL_GetError();
        // A constructor that throws gets no destructor call, so each failure from here on undoes
        // by hand what has been built so far.
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw std::runtime_error("cannot open the window: " + why);
    }
    SDL_SetWindowMinimumSize(window_, 320, 180);
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        std::string why = SDL_GetError();
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw std::runtime_error("cannot create an OpenGL 3.3 context: " + why);
    }
    std::string error;
    // Entry points can be looked up because creating the context also made it current. An empty
    // name from gl::load means that nothing was left unresolved.
    if (const char* missing = gl::load(); *missing) error = std::string("OpenGL entry point missing: ") + missing;
    if (error.empty()) {
        gl_ = std::make_unique<GlRenderer>();
        if (gl_->init(&error)) {
            ui_ = std::make_unique<UiRenderer>(*gl_);
            ui_->init(&error);
        }
    }
    if (!error.empty()) {
        ui_.reset();
        gl_.reset();
        SDL_GL_DeleteContext(context_);
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw std::runtime_error(error);
    }
    // The swap interval belongs to the current context, so this waits until the context exists and
    // the renderers are up.
    setVsync(opts.vsync);
}

Window::~Window() {
    // GL objects go while their context is still current.
    ui_.reset();
    gl_.reset();
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void Window::setVsync(bool on) {
    // Adaptive sync first where the driver has it; plain sync otherwise.
    if (on && SDL_GL_SetSwapInterval(-1) == 0) return;
    SDL_GL_SetSwapInterval(on ? 1 : 0);
}

void Window::setDisplayMode(DisplayMode m) {
    if (m == mode_) return;
    if (m == DisplayMode::FullScreen) {
        // The display's own mode at the desktop's size: no change of resolution to wait for.
        SDL_DisplayMode desktop;
        if (SDL_GetDesktopDisplayMode(SDL_GetWindowDisplayIndex(window_), &desktop) == 0)
            SDL_SetWindowDisplayMode(window_, &desktop);
    }
    // mode_ moves only when SDL accepts the switch; after a refusal fullscreen() still describes
    // what is on the screen, and the next toggle starts from there.
    if (SDL_SetWindowFullscreen(window_, modeFlags(m)) == 0) mode_ = m;
}

void Window::setRenderScale(float s) { renderScale_ = std::clamp(s, 0.5f, 1.f); }

void Window::windowSize(int& w, int& h) const { SDL_GetWindowSize(window_, &w, &h); }

void Window::position(int& x, int& y) const { SDL_GetWindowPosition(window_, &x, &y); }

int Window::drawableWidth() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
}

int Window::drawableHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
}

void Window::updateDevice(Runtime& rt) const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    rt.device().screenWidth = w;
    rt.device().screenHeight = h;
    float ddpi = 0;
    // When the display reports no density, the runtime keeps the dpi it already had.
    if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window_), &ddpi, nullptr, nullptr) == 0 && ddpi > 0)
        rt.device().dpi = ddpi;
}

bool Window::pollEvents(Runtime& rt, const std::function<void(const SDL_Event&)>& onEvent) { return poll(&rt, onEvent); }

// rt is null for callers without a runtime; focus changes are then not reported, while quit and
// the full-screen keys work as usual.
bool Window::poll(Runtime* rt, const std::function<void(const SDL_Event&)>& onEvent) {
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
        case SDL_QUIT: open = false; break;
        case SDL_WINDOWEVENT:
            if (rt && e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) rt->setFocus(true);
            if (rt && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) rt->setFocus(false);
            break;
        case SDL_KEYDOWN:
            // Repeats are skipped so that holding the key down toggles once instead of flickering
            // between modes.
            if (!e.key.repeat && (e.key.keysym.sym == SDLK_F11 ||
                                  (e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT))))
                setFullscreen(!fullscreen());
            break;
        default: break;
        }
        if (onEvent) onEvent(e);
    }
    return open;
}

void Window::render(Runtime& rt, const ui::DrawList* ui) {
    const int w = drawableWidth(), h = drawableHeight();
    // A 1280 x 720 drawable at scale 0.5 gives a 640 x 360 frame. The floor of 1 keeps a collapsed
    // window from asking for an empty frame. The UI below is still laid out for the full w x h.
    gl_->beginFrame(std::max(1, int(float(w) * renderScale_)), std::max(1, int(float(h) * renderScale_)));
    gl_->drawWorld(rt);
    if (ui && !ui->empty()) ui_->draw(*ui, rt.findService<RenderWorld>(), w, h);
}

void Window::present() {
    gl_->present(drawableWidth(), drawableHeight());
    SDL_GL_SwapWindow(window_);
}

Vec2 Window::toPixels(int x, int y) const {
    int w = 0, h = 0;
    windowSize(w, h);
    if (w <= 0 || h <= 0) return {};
    // The y axis is turned over and window units become drawable pixels: in a 1280 x 720 window
    // with a 2560 x 1440 drawable, the point (100, 20) becomes (200, 1400).
    return {float(x) * float(drawableWidth()) / float(w), float(h - y) * float(drawableHeight()) / float(h)};
}

RgbImage Window::capture() { return gl_->readFrame(); }

void shutdownSdl() {
    if (TTF_WasInit()) TTF_Quit();
    SDL_Quit();
}

int runLoop(Runtime& rt, Window& window, const LoopOptions& opts, const LoopHooks& hooks) {
    const double freq = double(SDL_GetPerformanceFrequency());
    Uint64 last = SDL_GetPerformanceCounter();
    ui::DrawList drawList;
    FramePacer pacer;
    // No real window has a size of -1, so the first pass always reports the size to onResize.
    int lastW = -1, lastH = -1;
    for (int frame = 0; opts.frames <= 0 || frame < opts.frames; ++frame) {
        bool open = window.pollEvents(rt, [&](const SDL_Event& e) {
            if (hooks.onEvent) hooks.onEvent(e, rt);
        });
        if (!open || rt.quitRequested()) break;
        window.updateDevice(rt);
        int ww = 0, wh = 0;
        window.windowSize(ww, wh);
        if ((ww != lastW || wh != lastH) && hooks.onResize) hooks.onResize(ww, wh);
        lastW = ww, lastH = wh;

        Uint64 now = SDL_GetPerformanceCounter();
        // A fixed step replaces the clock for the runtime and, further down, also turns pacing
        // off.
        double delta = opts.fixedDelta > 0 ? opts.fixedDelta : double(now - last) / freq;
        last = now;
        rt.frame(delta);
        if (hooks.afterFrame) hooks.afterFrame(rt);

        drawList.clear();
        if (hooks.ui) hooks.ui(rt, drawList);
        window.render(rt, &drawList);
        // A run without a frame count has no last frame, so it takes no screenshot.
        bool lastFrame = opts.frames > 0 && frame + 1 == opts.frames;
        if (lastFrame && !opts.screenshot.empty()) {
            std::string error;
            if (!writePng(opts.screenshot, window.capture(), &error)) {
                std::fprintf(stderr, "ramprider: cannot write %s: %s\n", opts.screenshot.c_str(), error.c_str());
                return 1;
            }
        }
        window.present();

        // Pace to the cap when the swap itself does not (no vertical sync, or a lower cap).
        if (opts.fixedDelta <= 0) pacer.wait(hooks.frameCap ? hooks.frameCap(rt) : rt.device().targetFrameRate);
    }
    return 0;
}

void FramePacer::wait(int rate) {
    const Uint64 freq = SDL_GetPerformanceFrequency();
    const Uint64 now = SDL_GetPerformanceCounter();
    if (rate <= 0) {
        // Forgetting the rate makes the next positive one count as new, so pacing starts from that
        // moment and not from an old deadline.
        rate_ = 0;
        return;
    }
    const Uint64 period = freq / Uint64(rate);
    // A new rate, the first frame, or a frame more than a period late: count from now.
    if (rate != rate_ || next_ == 0 || now > next_ + period) next_ = now;
    rate_ = rate;
    // The deadline grows from the previous deadline, not from the time of waking, so small
    // oversleeps do not add up.
    next_ += period;
    // Sleep in whole milliseconds while more than two are left, then spin the rest.
    for (Uint64 t = SDL_GetPerformanceCounter(); t < next_; t = SDL_GetPerformanceCounter()) {
        // With 5.4 ms left this sleeps 4 ms, one less than the whole milliseconds remaining, and
        // leaves the rest to the next turns of the loop.
        double left = double(next_ - t) / double(freq);
        if (left > 0.002) SDL_Delay(Uint32(left * 1000) - 1);
    }
}

}  // namespace rr::frontend

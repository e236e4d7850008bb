#include "app/play.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>

#include "app/ad_overlay.h"
#include "app/replay/replay_viewer.h"
#include "app/consent_overlay.h"
#include "app/session.h"
#include "app/showcase.h"
#include "app/sim.h"
#include "game/content/course.h"
#include "game/core/modes.h"
#include "game/race/replay_recorder.h"

#include "engine/core/runtime.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/ui_system.h"
#include "game/core/game_platform.h"
#include "game/core/game_settings.h"
#include "game/core/player_prefs.h"
#include "game/scenes/prop_course.h"
#include "platform/link/link_opener.h"
#include "platform/prefs/memory_store.h"

#ifdef RAMPRIDER_HAS_FRONTEND
#include <SDL.h>

#include <memory>

#include "frontend/audio_device.h"
#include "frontend/clipboard.h"
#include "frontend/input_translator.h"
#include "frontend/window.h"
#include "platform/prefs/data_dir.h"
#endif

namespace rr::app {

namespace {

struct PlayScene {
    const char* name;
    std::function<void(Runtime&)> build;
};

const std::vector<PlayScene>& scenes() {
    static const std::vector<PlayScene> list = {
        {"showcase", [](Runtime& rt) { buildShowcase(rt, false); }},
        // The look of the grey course: fog, a solid grey clear and the greyscale pass.
        {"showcase-grey", [](Runtime& rt) { buildShowcase(rt, true); }},
        // Every course prop in a row, in the grey world of classic level 8. The level is set in a store of
        // the showcase's own, so the player's progress stays as it is.
        {"props",
         [](Runtime& rt) {
             rt.service<game::GamePlatform>().setPrefs(std::make_unique<platform::MemoryPreferenceStore>());
             game::PlayerPrefs::SetInt("CurrentLevel", 8);
             game::buildPropCourse(rt);
         }},
    };
    return list;
}

}  // namespace

void drawPlayUi(Runtime& rt, ui::DrawList& out) {
    if (auto* ui = rt.findService<ui::UiSystem>()) out = ui->drawList();
}

namespace {

// Showcases load under build indices the game does not use, beside the game's own scenes.
constexpr int kFirstShowcaseIndex = 200;
constexpr int kGameSceneCount = game::scene::kCount;

std::optional<int> gameSceneIndex(const std::string& name) {
    if (name.size() != 1 || name[0] < '0' || name[0] >= char('0' + kGameSceneCount)) return std::nullopt;
    return name[0] - '0';
}


#ifdef RAMPRIDER_HAS_FRONTEND
frontend::DisplayMode displayMode(game::WindowMode m) {
    switch (m) {
        case game::WindowMode::Borderless: return frontend::DisplayMode::Borderless;
        case game::WindowMode::FullScreen: return frontend::DisplayMode::FullScreen;
        default: return frontend::DisplayMode::Windowed;
    }
}

}  // namespace

frontend::WindowOptions windowOptionsFor(const PlayOptions& opts, const game::Settings& stored,
                                         const game::WindowPlace& place) {
    frontend::WindowOptions wo{.width = opts.width, .height = opts.height};
    if (!opts.screenshot.empty()) {
        wo.hidden = true;
        wo.vsync = false;
        return wo;
    }
    if (place.known()) wo.x = place.x, wo.y = place.y, wo.width = place.width, wo.height = place.height;
    wo.mode = opts.fullscreen && stored.windowMode == game::WindowMode::Windowed ? frontend::DisplayMode::Borderless
                                                                               : displayMode(stored.windowMode);
    wo.vsync = opts.vsync && stored.vsync;
    return wo;
}

namespace {

// A display setting the player changed takes effect on the window at once.
void applyDisplaySettings(const game::Settings& now, game::Settings& applied, frontend::Window& window) {
    if (now.windowMode != applied.windowMode) window.setDisplayMode(displayMode(now.windowMode));
    if (now.vsync != applied.vsync) window.setVsync(now.vsync);
    if (now.renderScale != applied.renderScale) window.setRenderScale(float(now.renderScale) / 100.f);
    applied = now;
}

// The windowed window's place is remembered as it moves and changes size; in the background the game
// is silent.
void windowEvent(const SDL_Event& e, const frontend::Window& window, GameSession& session, AudioDevice* audio) {
    switch (e.window.event) {
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (window.displayMode() == frontend::DisplayMode::Windowed) {
                game::WindowPlace p;
                window.position(p.x, p.y);
                window.windowSize(p.width, p.height);
                p.write(session.prefs());
            }
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (audio) audio->setMuted(true);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            if (audio) audio->setMuted(false);
            break;
        default: break;
    }
}

/// Whether a mouse press lands in `r` of the overlay. Mouse events are in window units from the top
/// left; the overlay is in drawable pixels from the bottom left.
bool pressIn(const frontend::Window& window, const SDL_Event& e, ui::ScreenRect (*rect)(int, int)) {
    const Vec2 p = window.toPixels(e.button.x, e.button.y);
    ui::ScreenRect r = rect(window.drawableWidth(), window.drawableHeight());
    return p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h;
}

// While a full-screen ad or the consent form is up it has the player's input: Escape or a click on the
// ad's close control closes the ad, the form's two answers answer it, and nothing reaches the game.
// True when the event was theirs.
bool closeAdControl(GameSession& session, const frontend::Window& window, const SDL_Event& e) {
    const bool ad = bool(session.adScreen().showing());
    if (!ad && !session.consent().formShowing()) return false;
    switch (e.type) {
        case SDL_KEYDOWN:
            if (ad && e.key.keysym.scancode == SDL_SCANCODE_ESCAPE) session.adScreen().close();
            return true;
        case SDL_MOUSEBUTTONDOWN: {
            if (ad && pressIn(window, e, adCloseRect)) session.adScreen().close();
            if (!ad && pressIn(window, e, consentAcceptRect)) session.consent().choose(true);
            if (!ad && pressIn(window, e, consentCloseRect)) session.consent().choose(false);
            return true;
        }
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
        case SDL_CONTROLLERBUTTONDOWN:
            return true;
        default:
            return false;
    }
}

// The level-end screens' WATCH REPLAY: the viewer takes the window over the ride just ended, the game
// waiting silent where it was, until the player comes back (or closes the window, which ends both).
void watchAskedReplay(Runtime& rt, frontend::Window& window, AudioDevice* audio) {
    auto* desk = rt.findService<game::ReplayDesk>();
    if (!desk || !desk->watchAsked) return;
    desk->watchAsked = false;
    if (!desk->recorded) return;
    if (audio) audio->setMuted(true);
    std::string error;
    const ViewerEnd end = watchReplay(window, *desk->recorded, game::courseDataDir(), {}, error);
    if (audio) audio->setMuted(false);
    if (end == ViewerEnd::WindowClosed) rt.requestQuit();
    if (end == ViewerEnd::Failed) rt.log().error("the replay viewer stopped: " + error);
}
#endif

}  // namespace

std::vector<std::string> playSceneNames() {
    std::vector<std::string> out;
    GameSession probe;
    for (int i = 0; i < kGameSceneCount; ++i)
        if (probe.runtime().scenes().hasScene(i)) out.push_back(std::to_string(i));
    for (const auto& s : scenes()) out.emplace_back(s.name);
    return out;
}

bool loadPlayScene(Runtime& rt, const std::string& name) {
    for (size_t i = 0; i < scenes().size(); ++i)
        if (name == scenes()[i].name) {
            int index = kFirstShowcaseIndex + int(i);
            rt.scenes().registerScene(index, scenes()[i].name, scenes()[i].build);
            rt.scenes().loadScene(index);
            return true;
        }
    return false;
}

int runPlay(const PlayOptions& opts) {
    if (opts.listScenes) {
        for (const auto& n : playSceneNames()) std::printf("%s\n", n.c_str());
        return 0;
    }
    if (!opts.screenshot.empty() && opts.frames <= 0) {
        std::fprintf(stderr, "ramprider: --screenshot needs --frames N (N > 0)\n");
        return 2;
    }
    if (opts.mode > 0)
        if (auto problem = levelChoiceProblem(opts.mode, opts.level > 0 ? opts.level : 1)) {
            std::fprintf(stderr, "ramprider: %s\n", problem->c_str());
            return 2;
        }
#ifdef RAMPRIDER_HAS_FRONTEND
    bool shot = !opts.screenshot.empty();
    // A screenshot run keeps its preferences in a throwaway directory so it never touches the player's.
    SessionOptions so;
    so.devKeys = opts.dev;
    platform::MemoryPreferenceStore homeless;
    if (!shot) {
        so.dataDir = platform::resolveDataDir(opts.dataDir);
        if (!so.dataDir) {
            std::fprintf(stderr,
                         "ramprider: no home directory (HOME is unset and the user's account names none); progress "
                         "is kept in memory and lost when the game closes (--data-dir DIR keeps it)\n");
            so.store = &homeless;
        }
        so.remoteConfigSource = opts.remoteConfig;
        if (!so.remoteConfigSource)
            if (const char* env = std::getenv("RAMPRIDER_REMOTE_CONFIG"); env && *env) so.remoteConfigSource = env;
        so.waitForFetches = false;
        so.stateDir = platform::resolveStateDir();
        so.catchCrashes = true;
        so.consent = true;
        std::string problem;
        auto choice = resolveAnalytics(opts.analytics, platform::resolveConfigDir(), problem);
        if (!choice) {
            std::fprintf(stderr, "ramprider: %s\n", problem.c_str());
            return 2;
        }
        so.gameAnalytics = choice->gameAnalytics;
    }
    std::optional<GameSession> session;
    try {
        session.emplace(so);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ramprider: %s\n", e.what());
        return 1;
    }
    Runtime& rt = session->runtime();
    // The window opens the menu's store and privacy pages in the browser; a screenshot run only records them.
    platform::DesktopLinkOpener links;
    if (!shot) rt.service<game::GamePlatform>().setLinks(&links);
    // Shared text goes to the desktop's clipboard; a screenshot run keeps it to itself.
    struct DesktopClipboard : game::Clipboard {
        void setText(const std::string& text) override { frontend::setClipboardText(text); }
        std::string text() const override { return frontend::clipboardText(); }
    } clipboard;
    if (!shot) rt.service<game::GamePlatform>().setClipboard(&clipboard);
    std::string scene = opts.scene;
    if (opts.mode > 0) {
        game::mode::storeChoice(session->prefs(), opts.mode, opts.level > 0 ? opts.level : 1);
        if (scene.empty()) scene = std::to_string(game::scene::kLoading);
    }
    if (scene.empty()) scene = rt.scenes().hasScene(game::scene::kSplash) ? std::to_string(game::scene::kSplash) : scenes().front().name;
    auto gameIndex = gameSceneIndex(scene);
    bool loaded = gameIndex && rt.scenes().hasScene(*gameIndex) ? session->load(*gameIndex) : loadPlayScene(rt, scene);
    if (!loaded) {
        std::fprintf(stderr, "ramprider: no scene named \"%s\" (see --list-scenes)\n", scene.c_str());
        return 2;
    }
    // SDL is shut down whole once the window is gone, so its helpers (D-Bus, the GL driver) let go too.
    frontend::SdlShutdown sdlShutdown;
    try {
        // The player's display settings open the window; the command line's switches win for this run,
        // until the player changes a display setting.
        const game::Settings stored = game::Settings::read(session->prefs());
        frontend::Window window(windowOptionsFor(opts, stored, game::WindowPlace::read(session->prefs())));
        if (!shot) window.setRenderScale(float(stored.renderScale) / 100.f);
        game::Settings applied = stored;
        frontend::LoopOptions loop{.frames = opts.frames, .screenshot = opts.screenshot, .fixedDelta = shot ? 1.0 / 60 : 0};
        InputTranslator input;
        std::unique_ptr<AudioDevice> audio;
        if (!shot) {  // a screenshot run is silent and takes no input
            input.enableGameControllers();
            audio = std::make_unique<AudioDevice>(rt);
        }
        return frontend::runLoop(
            rt, window, loop,
            {.ui = [&](Runtime&, ui::DrawList& out) { session->drawUi(out); },
             .onEvent =
                 [&](const SDL_Event& e, Runtime& r) {
                     if (!shot && e.type == SDL_WINDOWEVENT) windowEvent(e, window, *session, audio.get());
                     if (!closeAdControl(*session, window, e)) input.handle(e, r);
                 },
             .afterFrame =
                 [&](Runtime& r) {
                     if (shot) return;
                     watchAskedReplay(r, window, audio.get());
                     applyDisplaySettings(r.service<game::GameSettings>().values(), applied, window);
                     input.applyRumble(r);
                     if (audio) audio->update();
                 },
             .onResize = [&](int w, int h) { input.setWindowSize(w, h); },
             .frameCap = [&](Runtime& r) { return shot ? 0 : r.service<game::GameSettings>().values().frameCap; }});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ramprider: %s\n", e.what());
        return 1;
    }
#else
    std::fprintf(stderr, "ramprider: this build has no window (built with RAMPRIDER_FRONTEND=OFF)\n");
    return 1;
#endif
}

}  // namespace rr::app

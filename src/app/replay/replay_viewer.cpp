// The replay viewer: the gameplay scene riding a replay in the game's window, at the speed asked.
#include <algorithm>
#include <array>
#include <cstdio>

#include <fmt/format.h>

#include "app/replay/replay_ride.h"
#include "app/script/script_window.h"
#include "app/session.h"
#include "engine/ui/graphic.h"
#include "game/core/palette.h"
#include "game/core/ui_build.h"
#include "game/core/modes.h"
#include "game/race/level_manager.h"
#include "game/race/replay_recorder.h"
#include "platform/prefs/memory_store.h"

#ifdef RAMPRIDER_HAS_FRONTEND
#include <SDL.h>
#endif

namespace rr::app {

namespace {

constexpr std::array<double, 5> kSpeeds = {0.25, 0.5, 1, 2, 4};

/// The viewer's own display on the game's canvas: what it is doing, and the controls of each step as
/// pedals that light while held.
struct ViewerDisplay {
    ui::Text* state = nullptr;
    std::array<ui::Image*, 5> pedals{};

    explicit ViewerDisplay(Runtime& rt) {
        GameObject* canvas = rt.find("Canvas");
        if (!canvas) return;
        GameObject& panel = game::build::element(rt, "ReplayViewer", *canvas, {0, 0}, {1280, 720}).gameObject();
        // Top left, under the level's name, clear of the on-screen controls.
        state = &game::build::text(rt, "ReplayViewerState", panel, {-430, 140}, {420, 44}, "", 28);
        const char* labels[] = {"GAS", "BRAKE", "<", ">", "JUMP"};
        for (size_t i = 0; i < pedals.size(); ++i) {
            pedals[i] = &game::build::image(rt, fmt::format("ReplayPedal{}", i), panel,
                                            {-600.f + 70 * float(i), 190}, {62, 40}, game::palette::kPanel);
            game::build::text(rt, fmt::format("ReplayPedalLabel{}", i), pedals[i]->gameObject(), {}, {62, 40},
                              labels[i], 16);
        }
    }

    void show(const game::ControlState& c, double speed, bool paused) {
        if (state) state->text = fmt::format("REPLAY {}x{}", speed, paused ? "  PAUSED" : "");
        const bool held[] = {c.throttle, c.brake, c.leanBack, c.leanForward, c.jumpPressed};
        for (size_t i = 0; i < pedals.size(); ++i)
            if (pedals[i]) pedals[i]->color = held[i] ? game::palette::kAccent : game::palette::kPanel;
    }
};

}  // namespace

int runReplayPlay(const ReplayPlayOptions& opts) {
    if (!script::ScriptWindow::available()) {
        std::fprintf(stderr, "ramprider replay play: this build has no window\n");
        return 1;
    }
    game::ReplayError readError;
    auto replay = game::readReplay(opts.file, readError);
    if (!replay) {
        std::fprintf(stderr, "ramprider replay play: %s\n", readError.message().c_str());
        return 2;
    }
    if (auto refusal = replayRefusal(*replay, opts.coursesDir)) {
        std::fprintf(stderr, "ramprider replay play: %s: refused: %s\n", opts.file.c_str(), refusal->c_str());
        return 2;
    }
    platform::MemoryPreferenceStore store;
    SessionOptions so;
    so.seed = replay->seed;
    so.frameRate = replay->frameRate;
    so.store = &store;
    GameSession session(so);
    Runtime& rt = session.runtime();
    prepareReplaySession(session, *replay, opts.coursesDir);
    if (!session.load(game::scene::kGameplay)) return 1;
    ViewerDisplay display(rt);
    size_t speed = size_t(std::find(kSpeeds.begin(), kSpeeds.end(), opts.speed) - kSpeeds.begin());
    if (speed == kSpeeds.size()) speed = 2;
    try {
        script::ScriptWindow window(session, replay->frameRate);
        bool paused = false, spaceWas = false, upWas = false, downWas = false;
        double owed = 0;  // frames of the ride due at this speed
        for (;;) {
            const game::ReplayRecorder* recorder = game::ReplayRecorder::instance.get();
            const game::LevelManager* lm = game::LevelManager::instance.get();
            if (opts.pauseAt && lm && lm->timeTook >= *opts.pauseAt && !paused) {
                paused = true;
                if (recorder) display.show(recorder->lastControls(), kSpeeds[speed], true);
                if (!opts.screenshot.empty()) {
                    std::string error;
                    if (!window.screenshot(opts.screenshot, error)) {
                        std::fprintf(stderr, "ramprider replay play: %s\n", error.c_str());
                        return 1;
                    }
                }
                return 0;
            }
            if (!paused) {
                for (owed += kSpeeds[speed]; owed >= 1; owed -= 1) {
                    answerPrompts(rt);
                    session.frame();
                }
            }
            if (recorder) display.show(recorder->lastControls(), kSpeeds[speed], paused);
            if (!window.show()) return 0;
#ifdef RAMPRIDER_HAS_FRONTEND
            const Uint8* keys = SDL_GetKeyboardState(nullptr);
            auto pressed = [&](SDL_Scancode k, bool& was) {
                const bool now = keys[k];
                const bool edge = now && !was;
                was = now;
                return edge;
            };
            if (pressed(SDL_SCANCODE_SPACE, spaceWas)) paused = !paused;
            if (pressed(SDL_SCANCODE_UP, upWas) && speed + 1 < kSpeeds.size()) ++speed;
            if (pressed(SDL_SCANCODE_DOWN, downWas) && speed > 0) --speed;
#endif
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ramprider replay play: %s\n", e.what());
        return 1;
    }
}

}  // namespace rr::app

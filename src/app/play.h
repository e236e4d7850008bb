#pragma once
#include <optional>
#include <string>
#include <vector>

#include "app/analytics_settings.h"
#include "engine/ui/draw_list.h"
#include "game/core/game_settings.h"
#ifdef RAMPRIDER_HAS_FRONTEND
#include "frontend/window.h"
#endif

namespace rr {
class Runtime;
}

namespace rr::app {

struct PlayOptions {
    std::string scene;  // empty: the game's first scene, or the first showcase until the game has scenes
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    int frames = 0;          // 0: until the window is closed
    std::string screenshot;  // with `frames`: the PNG written after the last frame
    bool listScenes = false;
    /// With a mode, the mode and level are stored and the game goes through the loading scene to the
    /// gameplay scene (level 1 unless given).
    int mode = 0;
    int level = 0;
    /// Where progress is kept: this, else RAMPRIDER_DATA_DIR, XDG_DATA_HOME/ramprider, ~/.local/share/ramprider
    /// (~ from HOME, else the user's account entry; with neither, in memory).
    std::optional<std::string> dataDir;
    /// Remote configuration from this file or URL, else RAMPRIDER_REMOTE_CONFIG, else the built-in values.
    std::optional<std::string> remoteConfig;
    /// The development keys work.
    bool dev = false;
    /// Which analytics service the game reports to, over the config directory's analytics.json.
    AnalyticsFlags analytics;
};

/// Opens the game window on a scene: one of the game's build indices ("0" to "3") or a showcase of the
/// renderer (a small course with ramps, crates, a bike, flames, fog and sky).
int runPlay(const PlayOptions& opts);

#ifdef RAMPRIDER_HAS_FRONTEND
/// The window a run opens: where and how the player's display settings left it, with the command
/// line's --fullscreen and --no-vsync for this run; a screenshot run's window is hidden, windowed and
/// unsynced at the size asked for.
frontend::WindowOptions windowOptionsFor(const PlayOptions& opts, const game::Settings& stored,
                                         const game::WindowPlace& place);
#endif

/// The names `--scene` accepts: the game's build indices that exist, then the showcases.
std::vector<std::string> playSceneNames();
/// The showcase's UI for one frame, standing in for the game's canvases until they exist.
void drawPlayUi(Runtime& rt, ui::DrawList& out);
/// Registers the named showcase in `rt` and asks for its load; false for a name that is not a showcase.
bool loadPlayScene(Runtime& rt, const std::string& name);

}  // namespace rr::app

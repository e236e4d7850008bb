#pragma once
#include <string>
#include <vector>

#include "engine/ui/draw_list.h"

namespace rr {
class Runtime;
}

namespace rr::app {

struct PlayOptions {
    std::string scene = "showcase";
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
    bool vsync = true;
    int frames = 0;          // 0: until the window is closed
    std::string screenshot;  // with `frames`: the PNG written after the last frame
    bool listScenes = false;
};

/// Opens the game window on a scene. Until the game's own scenes are built, the scenes are showcases
/// of the renderer: a small course with ramps, crates, a bike, flames, fog and sky.
int runPlay(const PlayOptions& opts);

/// The names `--scene` accepts, in the order the smoke test walks them.
std::vector<std::string> playSceneNames();
/// The showcase's UI for one frame, standing in for the game's canvases until they exist.
void drawPlayUi(Runtime& rt, ui::DrawList& out);
/// Builds the named scene into `rt` as its build index 0 and loads it; false for an unknown name.
bool loadPlayScene(Runtime& rt, const std::string& name);

}  // namespace rr::app

#include "app/session.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "app/script/check_scene.h"

// The game's scenes come from one entry point of the game layer. Until that header exists the build has
// no game scene, and loading one fails through the engine's normal "not in the build" path.
//   namespace rr::game {
//   void registerGameScenes(Runtime& rt);        // every build index the game has
//   void createPersistentObjects(Runtime& rt);   // the objects the splash scene creates and keeps across loads
//   }
#if __has_include("game/scenes/game_scenes.h")
#include "game/scenes/game_scenes.h"
#define RR_HAS_GAME_SCENES 1
#endif

namespace rr::app {

namespace {

std::filesystem::path makeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ramprider-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::system_error(errno, std::generic_category(), "cannot create a temporary data directory");
    return pattern;
}

}  // namespace

GameSession::GameSession(SessionOptions opts) : opts_(std::move(opts)) {
    if (opts_.dataDir) {
        dataDir_ = *opts_.dataDir;
        std::filesystem::create_directories(dataDir_);
    } else {
        dataDir_ = makeTempDir();
        ownsDataDir_ = true;
    }
    store_ = opts_.store;
    // The session's own store in dataDir_ joins here once the build has the SQLite store.

    rt_ = std::make_unique<Runtime>(RuntimeOptions{.seed = opts_.seed, .echoLog = true});
    host_ = std::make_unique<HeadlessHost>(*rt_, 1.0 / opts_.frameRate);
#ifdef RR_HAS_GAME_SCENES
    game::registerGameScenes(*rt_);
#endif
    registerEngineCheckScene(*rt_, kEngineCheckScene);
}

GameSession::~GameSession() {
    // Components may still write preferences while they are torn down, so the runtime goes first.
    host_.reset();
    rt_.reset();
    ownedStore_.reset();
    if (ownsDataDir_) {
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }
}

bool GameSession::load(int buildIndex) {
    SceneManager& scenes = rt_->scenes();
    if (!scenes.hasScene(buildIndex)) {
        scenes.loadScene(buildIndex);  // logs the engine's own error
        return false;
    }
    if (!survivorsCreated_) {
        survivorsCreated_ = true;
#ifdef RR_HAS_GAME_SCENES
        // Scene 0 creates them itself; any other first scene gets them as if the splash had run.
        if (buildIndex != 0) game::createPersistentObjects(*rt_);
#endif
    }
    scenes.loadScene(buildIndex);
    // A load happens at the start of the next frame and its components start in that same frame.
    do host_->frame();
    while (scenes.loadPending());
    return true;
}

}  // namespace rr::app

#include "app/session.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "app/script/check_scene.h"
#include "game/core/game_platform.h"
#include "game/scenes/game_scenes.h"
#include "platform/prefs/memory_store.h"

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
    if (!store_) {
        // Kept in memory until the build opens its SQLite store in dataDir_.
        ownedStore_ = std::make_unique<platform::MemoryPreferenceStore>();
        store_ = ownedStore_.get();
    }

    rt_ = std::make_unique<Runtime>(RuntimeOptions{.seed = opts_.seed, .echoLog = true});
    host_ = std::make_unique<HeadlessHost>(*rt_, 1.0 / opts_.frameRate);
    auto& platform = rt_->service<game::GamePlatform>();
    platform.setPrefs(store_);
    platform.setReachability(&reachability_);
    game::registerGameScenes(*rt_);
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
        // As if the splash had run, whichever scene the session starts on (the splash's own call then
        // finds them there).
        game::createPersistentObjects(*rt_);
    }
    scenes.loadScene(buildIndex);
    // A load happens at the start of the next frame and its components start in that same frame; a
    // load the new scene asks for itself is the game's own flow and runs in later frames.
    host_->frame();
    return true;
}

}  // namespace rr::app

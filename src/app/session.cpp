#include "app/session.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "app/ad_overlay.h"
#include "app/consent_overlay.h"
#include "app/script/check_scene.h"
#include "engine/ui/ui_system.h"
#include "game/core/game_platform.h"
#include "game/menus/daily_rewards.h"
#include "game/race/replay_recorder.h"
#include "game/scenes/game_scenes.h"
#include "game/services/fire_base_remote_config.h"
#include "platform/analytics/local_event_log.h"
#include "platform/analytics/local_firebase.h"
#include "platform/analytics/local_solar_engine.h"
#include "platform/files/own_temp_dir.h"
#include "platform/prefs/sqlite_store.h"
#include "platform/remote/desktop_remote_config.h"
#include "platform/remote/world_clock.h"

namespace rr::app {

namespace {

// Hands the ad networks' answers that are due to the game, at the end of each frame's updates (after
// the platform's queue has run), so they reach it on the next frame in every run, window or not.
class AdAnswers : public RuntimeService {
public:
    explicit AdAnswers(Runtime&) {}
    platform::AdRelay* relay = nullptr;
    void afterUpdate() override {
        if (relay) relay->pump();
    }
};

}  // namespace

GameSession::GameSession(SessionOptions opts) : opts_(std::move(opts)) {
    if (opts_.dataDir) {
        dataDir_ = *opts_.dataDir;
        // A directory that cannot be made is the store's to report: the game then plays on in memory.
        std::error_code ec;
        std::filesystem::create_directories(dataDir_, ec);
    } else {
        dataDir_ = platform::makeOwnTempDir("session");
        ownsDataDir_ = true;
    }
    stateDir_ = opts_.stateDir.value_or(dataDir_);
    store_ = opts_.store;
    if (!store_) {
        // Store faults go to the game's log; the store outlives the runtime, so late ones go to stderr.
        ownedStore_ = std::make_unique<platform::SqlitePreferenceStore>(dataDir_, [this](std::string e) {
            if (rt_) rt_->log().error(std::move(e));
            else std::fprintf(stderr, "[error] %s\n", e.c_str());
        });
        store_ = ownedStore_.get();
    }

    rt_ = std::make_unique<Runtime>(RuntimeOptions{.seed = opts_.seed, .echoLog = true});
    host_ = std::make_unique<HeadlessHost>(*rt_, 1.0 / opts_.frameRate);
    auto& platform = rt_->service<game::GamePlatform>();
    platform.setPrefs(store_);
    platform.setReachability(&reachability_);
    platform.setDevKeys(opts_.devKeys);
    platform.setDataDir(dataDir_);
    rt_->service<game::ReplayDesk>().seed = opts_.seed;
    if (opts_.remoteConfigSource) {
        // Fetch failures are reported on the fetch's thread; the log belongs to the main thread.
        auto* queue = &platform.mainThread();
        remote_ = std::make_unique<platform::DesktopRemoteConfig>(
            *opts_.remoteConfigSource, [queue, this](std::string e) {
                queue->post([this, e] { rt_->log().warning(e); });
            });
    } else {
        // Set up as the live project would be, with every key at the game's own default, so a fetch
        // changes only what a script sets.
        auto sim = std::make_unique<platform::SimulatedRemoteConfig>();
        for (const auto& k : game::FireBaseRemoteConfig::keys()) sim->setValue(k.name, k.def);
        simulated_ = sim.get();
        remote_ = std::move(sim);
    }
    remote_->setClock([this] { return rt_->clock().now(); });

    adRelay_ = std::make_unique<platform::AdRelay>(platform.mainThread(), [this] { return rt_->time().unscaledTime; });
    adScreen_ = std::make_unique<platform::AdScreen>(*adRelay_);
    adScreen_->setFocusHandler([this](bool focused) { rt_->setFocus(focused); });
    max_ = std::make_unique<platform::SimulatedMax>(*adRelay_, *adScreen_);
    admob_ = std::make_unique<platform::SimulatedAdMob>(*adRelay_, *adScreen_);
    platform.setMax(max_.get());
    platform.setAdMob(admob_.get());
    platform.setAdScreen(adScreen_.get());
    rt_->service<AdAnswers>().relay = adRelay_.get();
    platform.setRemoteConfig(remote_.get());
    // The daily calendar keeps the device's clock unless a world-clock service is named.
    if (const char* clock = std::getenv("RAMPRIDER_WORLD_CLOCK"); clock && *clock)
        game::setWorldClock(*rt_, clock, platform::fetchWorldClock);
    if (opts_.gameAnalytics) {
        // The uploader's faults come from its worker thread; the log belongs to the main thread.
        auto* queue = &platform.mainThread();
        analytics_ = std::make_unique<platform::GameAnalyticsUploader>(
            stateDir_, *opts_.gameAnalytics, [queue, this](std::string e) {
                queue->post([this, e] { rt_->log().warning(e); });
            });
    } else {
        analytics_ = std::make_unique<platform::LocalEventLog>(
            stateDir_, [this] { return int64_t(rt_->clock().unixSeconds()); },
            [this](std::string e) { rt_->log().error(e); });
    }
    platform.setAnalytics(analytics_.get());
    auto unixSeconds = [this] { return int64_t(rt_->clock().unixSeconds()); };
    auto logError = [this](std::string e) { rt_->log().error(e); };
    firebase_ = std::make_unique<platform::LocalFirebaseAnalytics>(stateDir_, unixSeconds, logError);
    platform.setFirebase(firebase_.get());
    solarEngine_ = std::make_unique<platform::LocalSolarEngine>(stateDir_, unixSeconds, logError, platform.mainThread());
    platform.setSolarEngine(solarEngine_.get());
    crashReporter_ = std::make_unique<platform::LocalCrashReporter>(stateDir_, opts_.catchCrashes);
    crashReporter_->holdChecks(opts_.waitForFetches);
    platform.setCrashReporter(crashReporter_.get());
    consent_ = std::make_unique<platform::SimulatedConsent>(dataDir_, platform.mainThread());
    if (opts_.consent) useConsent();
    game::registerGameScenes(*rt_);
    registerEngineCheckScene(*rt_, kEngineCheckScene);
}

GameSession::~GameSession() {
    // No fetch may post into the runtime once it is gone; components may still write preferences while
    // they are torn down, so the runtime goes before the store.
    remote_->shutDown();
    adRelay_->shutDown();
    // The uploader's worker stops before the runtime whose queue it posts to.
    rt_->service<game::GamePlatform>().setAnalytics(nullptr);
    analytics_.reset();
    rt_->service<game::GamePlatform>().setCrashReporter(nullptr);
    crashReporter_.reset();  // its checks end before the runtime they report to
    host_.reset();
    rt_.reset();
    remote_.reset();
    ownedStore_.reset();
    if (ownsDataDir_) {
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }
}

void GameSession::frame() {
    if (opts_.waitForFetches) {
        remote_->waitIdle();
        crashReporter_->waitIdle();
    }
    host_->frame();
    if (frameObserver_) frameObserver_();
}

void GameSession::frames(int n) {
    for (int i = 0; i < n; ++i) frame();
}

int GameSession::seconds(double s) {
    int n = framesFor(s);
    frames(n);
    return n;
}

void GameSession::useConsent() { rt_->service<game::GamePlatform>().setConsent(consent_.get()); }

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
    frame();
    return true;
}

}  // namespace rr::app

namespace rr::app {

void GameSession::drawUi(ui::DrawList& out) {
    if (auto* ui = rt_->findService<ui::UiSystem>()) out = ui->drawList();
    for (const platform::ShownBanner& b : adScreen_->banners())
        drawBanner(b, rt_->device().screenWidth, rt_->device().screenHeight, rt_->device().dpi, out);
    if (consent_->formShowing()) drawConsentForm(rt_->device().screenWidth, rt_->device().screenHeight, out);
    if (const auto& ad = adScreen_->showing())
        drawAdOverlay(*ad, adRelay_->now(), rt_->device().screenWidth, rt_->device().screenHeight, out);
}

}  // namespace rr::app

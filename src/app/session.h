#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/host.h"
#include "engine/core/runtime.h"
#include "engine/ui/draw_list.h"
#include "platform/ads/ad_relay.h"
#include "platform/ads/ad_screen.h"
#include "platform/ads/simulated_admob.h"
#include "platform/ads/simulated_max.h"
#include "platform/analytics/firebase_analytics.h"
#include "platform/analytics/ga_uploader.h"
#include "platform/analytics/solar_engine.h"
#include "platform/consent/simulated_consent.h"
#include "platform/crash/crash_reporter.h"
#include "platform/device/reachability.h"
#include "platform/prefs/preference_store.h"
#include "platform/remote/remote_config_base.h"
#include "platform/remote/simulated_remote_config.h"

namespace rr::app {

struct SessionOptions {
    uint64_t seed = 1;
    double frameRate = 60;
    /// Where the preference store lives; without it a temporary directory is made and removed afterwards.
    std::optional<std::filesystem::path> dataDir;
    /// Remote configuration read from this file or URL instead of the simulated service.
    std::optional<std::string> remoteConfigSource;
    /// A store the caller owns and keeps alive longer than the session (tests); otherwise the session
    /// opens its own SQLite store in the data directory.
    platform::PreferenceStore* store = nullptr;
    /// The development keys work (C clears the level, G drops falling balls).
    bool devKeys = false;
    /// Each frame first waits for the fetches (and the crash reporter's check) under way, so their
    /// answers land on the same frame in every run (scripts, tests). The window's session lets them
    /// finish in the background instead: a slow server must not hold the game's first frames.
    bool waitForFetches = true;
    /// Where the analytics event log, the revenue services' files and crash reports go; without it, the
    /// data directory.
    std::optional<std::filesystem::path> stateDir;
    /// Report to GameAnalytics with these settings instead of keeping the local event log.
    std::optional<platform::GameAnalyticsSettings> gameAnalytics;
    /// Crashes of the process are written to the state directory for the next start (the game); other
    /// sessions only note that the reporter was switched on.
    bool catchCrashes = false;
    /// The game is handed the consent SDK, so its consent flow runs before the ads start (the game's
    /// window); other sessions get it from `useConsent`.
    bool consent = false;
};

/// One run of the game without a window: a fresh runtime with a seed, the preference store, the device
/// facts, the wall clock and the scenes of the build. The script runner, the measuring commands and the
/// tests drive it frame by frame. The game's components reach the store, the network state and the
/// remote-configuration service and the two ad networks through the runtime's GamePlatform, which the session fills. The device
/// starts online over wifi; remote configuration comes from a simulated service unless a source is given;
/// the ad networks are always simulated.
class GameSession {
public:
    /// A scene the game never uses: a few objects that exercise the engine (a controller with fields and
    /// operations, a routine, a tween, texts and a hidden panel), so scripts can check the runner and
    /// the engine without any game scene.
    static constexpr int kEngineCheckScene = 99;

    explicit GameSession(SessionOptions opts = {});
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    Runtime& runtime() { return *rt_; }

    // Frames of 1 / frame rate real seconds. Before each one the session waits for the fetches its
    // services have under way (unless told not to), so their answers reach the game on the same frame
    // in every run.
    void frame();
    void frames(int n);
    /// As many frames as `s` real seconds take (rounded up).
    int seconds(double s);
    int framesFor(double s) const { return host_->framesFor(s); }
    /// Called after every frame (a window draws it there).
    void setFrameObserver(std::function<void()> f) { frameObserver_ = std::move(f); }
    const SessionOptions& options() const { return opts_; }
    const std::filesystem::path& dataDir() const { return dataDir_; }

    platform::PreferenceStore& prefs() { return *store_; }
    platform::SettableReachability& reachability() { return reachability_; }
    platform::RemoteConfigService& remoteConfig() { return *remote_; }
    /// The simulated service scripts set values in; null when a source was given instead. Its fetches
    /// must not be held across a frame: the session waits for them before each one.
    platform::SimulatedRemoteConfig* simulatedRemoteConfig() { return simulated_; }

    /// The two simulated ad networks the game is handed, and the screen their full-screen ads take.
    platform::SimulatedMax& max() { return *max_; }
    platform::SimulatedAdMob& admob() { return *admob_; }
    platform::AdScreen& adScreen() { return *adScreen_; }

    /// Where the analytics event log, the Firebase Analytics and SolarEngine stand-ins' files and the
    /// crash reports go.
    const std::filesystem::path& stateDir() const { return stateDir_; }
    platform::LocalCrashReporter& crashReporter() { return *crashReporter_; }
    /// The simulated consent SDK, which keeps its decision in the data directory.
    platform::SimulatedConsent& consent() { return *consent_; }
    /// Hands the game the consent SDK; it asks at its next start.
    void useConsent();

    /// What the window draws of a frame: the game's UI, the banners that are up, then the consent form
    /// or the placeholder of the full-screen ad that is up.
    void drawUi(ui::DrawList& out);

    /// Asks for scene `buildIndex` and runs frames until it has started. The first load of a session
    /// first creates the objects that survive scene loads, as the splash scene does in the game.
    /// False (with the engine's error in the log) when the build has no such scene.
    bool load(int buildIndex);

private:
    SessionOptions opts_;
    std::filesystem::path dataDir_;
    std::filesystem::path stateDir_;
    bool ownsDataDir_ = false;
    std::unique_ptr<platform::PreferenceStore> ownedStore_;
    platform::PreferenceStore* store_ = nullptr;
    std::unique_ptr<platform::ThreadedRemoteConfig> remote_;
    platform::SimulatedRemoteConfig* simulated_ = nullptr;
    platform::SettableReachability reachability_{platform::NetworkReachability::ViaWifi};
    std::unique_ptr<Runtime> rt_;
    // The networks answer on the frames' real time; they outlive the runtime, whose components hold them.
    std::unique_ptr<platform::AdRelay> adRelay_;
    std::unique_ptr<platform::AdScreen> adScreen_;
    std::unique_ptr<platform::SimulatedMax> max_;
    std::unique_ptr<platform::SimulatedAdMob> admob_;
    std::unique_ptr<platform::GameAnalytics> analytics_;
    std::unique_ptr<platform::FirebaseAnalytics> firebase_;
    std::unique_ptr<platform::SolarEngine> solarEngine_;
    std::unique_ptr<platform::LocalCrashReporter> crashReporter_;
    std::unique_ptr<platform::SimulatedConsent> consent_;
    std::unique_ptr<HeadlessHost> host_;
    bool survivorsCreated_ = false;
    std::function<void()> frameObserver_;
};

}  // namespace rr::app

#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/runtime.h"
#include "platform/ads/ad_screen.h"
#include "platform/ads/admob_sdk.h"
#include "platform/ads/max_sdk.h"
#include "platform/analytics/firebase_analytics.h"
#include "platform/analytics/solar_engine.h"
#include "platform/analytics/game_analytics.h"
#include "platform/consent/consent_sdk.h"
#include "platform/crash/crash_reporter.h"
#include "platform/device/reachability.h"
#include "platform/link/link_opener.h"
#include "platform/main_thread_queue.h"
#include "platform/prefs/preference_store.h"
#include "platform/remote/remote_config_service.h"

namespace rr::game {

/// The system clipboard: where the game's text sharing goes on a desktop, which has no share sheet.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void setText(const std::string& text) = 0;
    virtual std::string text() const = 0;
};

/// The device and outside services the game's components use, handed in by whoever builds the session
/// (the app, a script runner or a test). Until something is set the game runs on an in-memory store,
/// offline, opening no links and touching no clipboard (it only records them), with no
/// remote-configuration service and no ad networks.
class GamePlatform : public RuntimeService {
public:
    explicit GamePlatform(Runtime&);
    ~GamePlatform() override;

    /// The platform of the runtime the calling code runs in.
    static GamePlatform& current() { return Runtime::current().service<GamePlatform>(); }

    platform::PreferenceStore& prefs() { return *prefs_; }
    void setPrefs(platform::PreferenceStore* store) { prefs_ = store; }
    void setPrefs(std::unique_ptr<platform::PreferenceStore> store) {
        ownedPrefs_ = std::move(store);
        prefs_ = ownedPrefs_.get();
    }

    platform::Reachability& reachability() { return *reachability_; }
    void setReachability(platform::Reachability* r) { reachability_ = r; }

    platform::LinkOpener& links() { return *links_; }
    void setLinks(platform::LinkOpener* l) { links_ = l; }

    Clipboard& clipboard() { return *clipboard_; }
    void setClipboard(Clipboard* c) { clipboard_ = c; }

    /// Null when the session has no remote configuration.
    platform::RemoteConfigService* remoteConfig() const { return remoteConfig_; }
    void setRemoteConfig(platform::RemoteConfigService* s) { remoteConfig_ = s; }

    /// The two ad networks; null when the session has none (the game then shows no ads).
    platform::MaxSdk* max() const { return max_; }
    void setMax(platform::MaxSdk* s) { max_ = s; }
    platform::AdMobSdk* admob() const { return admob_; }
    void setAdMob(platform::AdMobSdk* s) { admob_ = s; }
    /// The screen the networks' ads take: a full-screen ad up there has the application focus; the
    /// banners up on it (`banners()`, placed with `platform::bannerRect`) are what the game keeps its
    /// controls clear of. Null without ad networks.
    const platform::AdScreen* adScreen() const { return adScreen_; }
    void setAdScreen(const platform::AdScreen* s) { adScreen_ = s; }
    bool adShowing() const { return adScreen_ && adScreen_->holdsFocus(); }

    /// The services told of every ad impression's revenue; null when the session has none.
    platform::FirebaseAnalytics* firebase() const { return firebase_; }
    void setFirebase(platform::FirebaseAnalytics* s) { firebase_ = s; }
    platform::SolarEngine* solarEngine() const { return solarEngine_; }
    void setSolarEngine(platform::SolarEngine* s) { solarEngine_ = s; }

    /// Where the funnel logger's events go; until set (and after a null), a recorder that keeps them in
    /// memory.
    platform::GameAnalytics& analytics() { return *analytics_; }
    void setAnalytics(platform::GameAnalytics* a);

    /// Null when the session has no consent SDK (the ads then start on their own).
    platform::ConsentSdk* consent() const { return consent_; }
    void setConsent(platform::ConsentSdk* c) { consent_ = c; }

    /// Null when the session reports no crashes.
    platform::CrashReporter* crashReporter() const { return crashReporter_; }
    void setCrashReporter(platform::CrashReporter* r) { crashReporter_ = r; }

    /// The development keys (C clears the level, G drops a course's falling balls) answer only in a
    /// session started for development.
    bool devKeys() const { return devKeys_; }
    void setDevKeys(bool on) { devKeys_ = on; }

    /// Where the game keeps files beside the preference store (the replays of best runs); empty keeps
    /// none.
    const std::filesystem::path& dataDir() const { return dataDir_; }
    void setDataDir(std::filesystem::path dir) { dataDir_ = std::move(dir); }

    /// Work that other threads hand to the game (SDK callbacks, their error lines); run every frame after
    /// the updates.
    platform::MainThreadQueue& mainThread() { return mainThread_; }
    void afterUpdate() override { mainThread_.drain(); }

private:
    struct Defaults;  // what a runtime uses until the session hands in its own
    std::unique_ptr<Defaults> defaults_;
    platform::MainThreadQueue mainThread_;
    std::unique_ptr<platform::PreferenceStore> ownedPrefs_;
    platform::PreferenceStore* prefs_ = nullptr;
    platform::Reachability* reachability_ = nullptr;
    platform::LinkOpener* links_ = nullptr;
    Clipboard* clipboard_ = nullptr;
    platform::RemoteConfigService* remoteConfig_ = nullptr;
    platform::MaxSdk* max_ = nullptr;
    platform::AdMobSdk* admob_ = nullptr;
    const platform::AdScreen* adScreen_ = nullptr;
    platform::FirebaseAnalytics* firebase_ = nullptr;
    platform::SolarEngine* solarEngine_ = nullptr;
    platform::GameAnalytics* analytics_ = nullptr;
    platform::CrashReporter* crashReporter_ = nullptr;
    platform::ConsentSdk* consent_ = nullptr;
    bool devKeys_ = false;
    std::filesystem::path dataDir_;
};

}  // namespace rr::game

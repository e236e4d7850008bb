#include "game/ads/ads_manager.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/runtime.h"
#include "game/core/funnel.h"
#include "game/core/game_platform.h"
#include "game/core/modes.h"
#include "game/core/player_prefs.h"
#include "game/core/pref_keys.h"
#include "game/core/remote_values.h"
#include "game/core/show.h"
#include "game/menus/garage_manager.h"
#include "game/menus/main_manager.h"
#include "game/race/level_manager.h"
#include "game/services/fire_base_remote_config.h"

namespace rr::game {

namespace {

// The AdMob network's own test units, which always fill with test ads.
constexpr const char* kAdmobTestBanner = "ca-app-pub-3940256099942544/6300978111";
constexpr const char* kAdmobTestInterstitial = "ca-app-pub-3940256099942544/1033173712";
constexpr const char* kAdmobTestAppOpen = "ca-app-pub-3940256099942544/9257395921";
constexpr const char* kAdmobTestRewarded = "ca-app-pub-3940256099942544/5224354917";

constexpr std::array kNetworkKeys{"interNetwork", "smllBnrNetwork", "rectBnrNetwork", "openAdNetwork",
                                  "rewardNetwork"};

bool anyNetworkIs(std::string_view choice) {
    return std::any_of(kNetworkKeys.begin(), kNetworkKeys.end(), [&](const char* k) { return remoteValue(k) == choice; });
}

/// A remote value that has no fallback: a value that does not parse is logged and ends the operation
/// that reads it.
template <class T>
std::optional<T> parsedRemote(Log& log, std::string_view key, std::string_view operation) {
    std::optional<T> v;
    if constexpr (std::is_integral_v<T>) v = parseRemoteInteger(remoteValue(key));
    else v = parseRemoteDecimal(remoteValue(key));
    if (!v) log.error(fmt::format("{}: the remote {} \"{}\" is not a number; the rest of it is skipped", operation,
                                  key, remoteValue(key)));
    return v;
}

}  // namespace

/// What tells one interstitial slot from the others: its fields, remote key, operations and analytics.
struct AdsManager::SlotFields {
    std::string AdsManager::*maxId;
    std::string AdsManager::*admobId;
    bool AdsManager::*maxLoaded;
    AdMobInterstitial AdsManager::*admobAd;
    bool AdsManager::*request;
    int AdsManager::*retry;
    bool AdsManager::*maxRegistered;
    const char* loadTimerKey;
    void (AdsManager::*loadMax)();
    void (AdsManager::*loadAdmob)();
    void (AdsManager::*onLoaded)(const std::string&, const MaxInfo&);
    void (AdsManager::*onFailed)(const std::string&, const MaxError&);
    void (AdsManager::*onDisplay)(const std::string&, const MaxInfo&);
    void (AdsManager::*onDisplayFailed)(const std::string&, const MaxError&, const MaxInfo&);
    void (AdsManager::*onDismissed)(const std::string&, const MaxInfo&);
    void (AdsManager::*onPaid)(const std::string&, const MaxInfo&);
    // analytics operations
    const char *requestLoad, *requestLoadDelay, *loaded, *failed, *display, *displayFailed, *closed, *paid;
};

const AdsManager::SlotFields& AdsManager::slot(int n) {
    using M = AdsManager;
    static const std::array<SlotFields, 3> kSlots{{
        {&M::InterstitialAdUnitId, &M::admob_InterID, &M::maxInterLoaded_1, &M::interstitial,
         &M::InterstitalRequest_Insession, &M::retryAttempt, &M::maxInterstitialEventsRegistered, "loadTimer",
         &M::LoadInterstitial_Max, &M::loadInter_Admob, &M::OnInterstitialLoadedEvent, &M::OnInterstitialFailedEvent,
         &M::OnInterstitialDisplayEvent, &M::OnInterstitialAdFailedToDisplayEvent, &M::OnInterstitialDismissedEvent,
         &M::OnAdRevenuePaidEvent_1, "InterRequestLoad", "InterRequestLoadDelay", "InterLoaded", "InterFailed",
         "InterDisplay_1", "InterDisplayFailed_1", "InterClosed_1", "InterPaid_1"},
        {&M::InterstitialAdUnitId_2, &M::admob_InterID_2, &M::maxInterLoaded_2, &M::interstitial_2,
         &M::InterstitalRequest_Insession_2, &M::retryAttempt_2, &M::maxInterstitialEventsRegistered_2, "loadTimer2",
         &M::LoadInterstitial_Max_2, &M::loadInter_Admob_2, &M::OnInterstitialLoadedEvent_2,
         &M::OnInterstitialFailedEvent_2, &M::OnInterstitialDisplayEvent_2, &M::OnInterstitialAdFailedToDisplayEvent_2,
         &M::OnInterstitialDismissedEvent_2, &M::OnAdRevenuePaidEvent_2, "InterRequestLoad_2",
         "InterRequestLoadDelay_2", "InterLoaded_2", "InterFailed_2", "InterDisplay_2", "InterDisplayFailed_2",
         "InterClosed_2", "InterPaid_2"},
        {&M::InterstitialAdUnitId_3, &M::admob_InterID_3, &M::maxInterLoaded_3, &M::interstitial_3,
         &M::InterstitalRequest_Insession_3, &M::retryAttempt_3, &M::maxInterstitialEventsRegistered_3, "loadTimer3",
         &M::LoadInterstitial_Max_3, &M::loadInter_Admob_3, &M::OnInterstitialLoadedEvent_3,
         &M::OnInterstitialFailedEvent_3, &M::OnInterstitialDisplayEvent_3, &M::OnInterstitialAdFailedToDisplayEvent_3,
         &M::OnInterstitialDismissedEvent_3, &M::OnAdRevenuePaidEvent_3, "InterRequestLoad_3",
         "InterRequestLoadDelay_3", "InterLoaded_3", "InterFailed_3", "InterDisplay_3", "InterDisplayFailed_3",
         "InterClosed_3", "InterPaid_3"},
    }};
    return kSlots[size_t(n)];
}

RR_DESCRIBE(AdsManager, Component) {
    d.field("Nextadcheck", &AdsManager::Nextadcheck)
        .get("IsInitialize", [](const AdsManager&) { return AdsManager::IsInitialize.get(); })
        .get("isConnectedToInternet", [](const AdsManager&) { return AdsManager::isConnectedToInternet.get(); })
        .get("rewardType", [](const AdsManager&) { return AdsManager::rewardType.get(); })
        .field("isTestAds", &AdsManager::isTestAds)
        .field("showTime", &AdsManager::showTime)
        .field("adDelay", &AdsManager::adDelay)
        .field("showTime2", &AdsManager::showTime2)
        .field("adDelay2", &AdsManager::adDelay2)
        .field("timer", &AdsManager::timer)
        .field("timer2", &AdsManager::timer2)
        .field("showTimegameplay", &AdsManager::showTimegameplay)
        .field("adDelaygameplay", &AdsManager::adDelaygameplay)
        .field("noAutoAd", &AdsManager::noAutoAd)
        .field("isOpenAdAllow", &AdsManager::isOpenAdAllow)
        .field("isInternet", &AdsManager::isInternet)
        .field("maxInterLoaded_1", &AdsManager::maxInterLoaded_1)
        .field("maxInterLoaded_2", &AdsManager::maxInterLoaded_2)
        .field("maxInterLoaded_3", &AdsManager::maxInterLoaded_3)
        .field("InterstitalRequest_Insession", &AdsManager::InterstitalRequest_Insession)
        .field("InterstitalRequest_Insession_2", &AdsManager::InterstitalRequest_Insession_2)
        .field("InterstitalRequest_Insession_3", &AdsManager::InterstitalRequest_Insession_3)
        .field("retryAttempt", &AdsManager::retryAttempt)
        .field("retryAttempt_2", &AdsManager::retryAttempt_2)
        .field("retryAttempt_3", &AdsManager::retryAttempt_3)
        .ref("InternetImage", &AdsManager::InternetImage)
        .ref("checkInternet", &AdsManager::checkInternet)
        .ref("adnotAvailible", &AdsManager::adnotAvailible)
        .ref("AutoAdTimerparent", &AdsManager::AutoAdTimerparent)
        .ref("AutoAdTimer", &AdsManager::AutoAdTimer)
        .op("ShowRewardedAd", &AdsManager::ShowRewardedAd)
        .op("userEarnedReward", &AdsManager::userEarnedReward)
        .field("levelWiseOpenAdIndex", &AdsManager::levelWiseOpenAdIndex)
        .field("privacy_Policy", &AdsManager::privacy_Policy)
        .op("tryAgain", &AdsManager::tryAgain)
        .op("privacyPolicy", &AdsManager::privacyPolicy)
        .op("testDebugger", &AdsManager::testDebugger)
        .op("setTimeGameplay", &AdsManager::setTimeGameplay)
        .op("ResetTime", &AdsManager::ResetTime)
        .op("InitializeAd", &AdsManager::InitializeAd)
        .op("InitializeInterstitialAds_Max", &AdsManager::InitializeInterstitialAds_Max)
        .op("InitializeInterstitialAds_Max_2", &AdsManager::InitializeInterstitialAds_Max_2)
        .op("InitializeInterstitialAds_Max_3", &AdsManager::InitializeInterstitialAds_Max_3)
        .op("LoadInterstitial_Max", &AdsManager::LoadInterstitial_Max)
        .op("LoadInterstitial_Max_2", &AdsManager::LoadInterstitial_Max_2)
        .op("LoadInterstitial_Max_3", &AdsManager::LoadInterstitial_Max_3)
        .op("loadInter_Admob", &AdsManager::loadInter_Admob)
        .op("loadInter_Admob_2", &AdsManager::loadInter_Admob_2)
        .op("loadInter_Admob_3", &AdsManager::loadInter_Admob_3);
}

// ---- lifetime

void AdsManager::awake() {
    if (instance && instance.get() != this) {
        // A scene that brings a manager of its own while one runs: the running one stays.
        runtime().destroy(gameObject());
        return;
    }
    instance.set(this);
    current.set(this);
    runtime().scenes().dontDestroyOnLoad(gameObject());
    if (isTestAds) SetTestAdIds();
}

void AdsManager::start() {
    if (instance.get() != this) return;
    startRoutine(launch());
}

Routine AdsManager::launch() {
    // The first scene's controllers start in this same frame and set the time scale their screen wants;
    // the launch test comes after them, so an offline start stays still behind its panel.
    co_await endOfFrame();
    check_Internet_Launch();
    InitializeSystemSettings();
    CheckInternet();
    startRoutine(Initailize_Ad());
    startRoutine(Check_Iitializaton());
}

void AdsManager::onDestroy() {
    if (instance.get() == this) {
        // The SDK outlives the manager; its events must not reach a manager that is gone.
        if (auto* p = runtime().findService<GamePlatform>(); p && p->max())
            for (auto& drop : unsubscribe_) drop();
        unsubscribe_.clear();
    }
    instance.clearIf(this);
    current.clearIf(this);
}

platform::MaxSdk* AdsManager::maxSdk() const { return runtime().service<GamePlatform>().max(); }
platform::AdMobSdk* AdsManager::admobSdk() const { return runtime().service<GamePlatform>().admob(); }
bool AdsManager::online() const { return runtime().service<GamePlatform>().reachability().online(); }
bool AdsManager::adsUnlocked() const { return PlayerPrefs::GetInt(keys::kAdsUnlocked) == 1; }

// ---- start-up

void AdsManager::check_Internet_Launch() {
    if (online() || isInternet) return;
    isInternet = true;
    show(InternetImage, true);
    runtime().setTimeScale(0);
}

void AdsManager::InitializeSystemSettings() {
    alpha.a = 0;
    runtime().device().targetFrameRate = 144;
}

void AdsManager::SetTestAdIds() {
    admob_BannerID = admob_LargeBannerID = kAdmobTestBanner;
    admob_InterID = admob_InterID_2 = admob_InterID_3 = kAdmobTestInterstitial;
    admob_AppOpenID = kAdmobTestAppOpen;
    admob_RewardedID = kAdmobTestRewarded;
}

Routine AdsManager::Initailize_Ad() {
    // SolarEngine's reporter starts here once revenue reporting is in the build.
    co_await waitRealSeconds(4);
    InitializeAd();
}

void AdsManager::InitializeAd() {
    Log& log = runtime().log();
    // The analytics logger keeps the version as its current version code.
    const auto version = parsedRemote<int>(log, "versionNumber", "InitializeAd");
    if (!version) return;
    setVersionCode(runtime(), float(*version));
    const int plays = PlayerPrefs::GetInt(keys::kPlayCount) + 1;
    PlayerPrefs::SetInt(keys::kPlayCount, plays);
    reportVersionCode(runtime(), "Splash", Value(plays));
    CheckInternet();

    if (RemoteValues::current) {
        const std::pair<const char*, std::string AdsManager::*> ids[] = {
            {"maxInter1", &AdsManager::InterstitialAdUnitId},  {"maxInter2", &AdsManager::InterstitialAdUnitId_2},
            {"maxInter3", &AdsManager::InterstitialAdUnitId_3}, {"maxRW", &AdsManager::RewardedAdUnitId},
            {"maxOpen", &AdsManager::AppOpenAdUnitId},          {"maxBanner", &AdsManager::BannerAdUnitId},
            {"maxMrec", &AdsManager::MRecAdUnitId},             {"admobBanner", &AdsManager::admob_BannerID},
            {"admobMrec", &AdsManager::admob_LargeBannerID},    {"admobInter1", &AdsManager::admob_InterID},
            {"admobInter2", &AdsManager::admob_InterID_2},      {"admobInter3", &AdsManager::admob_InterID_3},
            {"admobOpen", &AdsManager::admob_AppOpenID},        {"admobRW", &AdsManager::admob_RewardedID},
        };
        for (const auto& [key, field] : ids) this->*field = std::string(remoteValue(key));
    }
    if (isTestAds) SetTestAdIds();
    if (!isConnectedToInternet) return;

    platform::MaxSdk* max = maxSdk();
    if (!max) {
        log.warning("InitializeAd: this session has no ad networks");
        return;
    }
    // On the very first start the game waits for MAX before anything moves.
    if (PlayerPrefs::GetInt(keys::kFirstTimer) != 1) runtime().setTimeScale(0);
    if (anyNetworkIs("2"))
        if (platform::AdMobSdk* admob = admobSdk())
            admob->initialize([self = Ref<AdsManager>(this)](const platform::AdMobInitializationStatus&) {
                if (self) self->onAdmobInitialized();
            });
    max->setHasUserConsent(true);
    const auto token = max->initialized.subscribe([self = Ref<AdsManager>(this)](const platform::MaxSdkConfiguration&) {
        if (self) self->onMaxInitialized();
    });
    unsubscribe_.push_back([max, token] { max->initialized.unsubscribe(token); });
    max->initializeSdk();
    PlayerPrefs::SetInt(keys::kFirstTimer, 1);
}

void AdsManager::onMaxInitialized() {
    IsInitialize = true;
    runtime().setTimeScale(1);
    show(InternetImage, false);
    isInternet = false;
    if (!anyNetworkIs("1")) return;
    if (!adsUnlocked()) {
        if (remoteValue("interNetwork") == "1") {
            InitializeInterstitialAds_Max();
            runtime().tweens().delayedCall(this, 4, [this] { InitializeInterstitialAds_Max_2(); });
            runtime().tweens().delayedCall(this, 8, [this] { InitializeInterstitialAds_Max_3(); });
        }
        // The MAX banners and the app-open ad are prepared here once those formats are in the build;
        // the app-open ad's level threshold is read first and ends this step when it does not parse.
        if (remoteValue("openAdNetwork") == "1") {
            auto level = parsedRemote<int>(runtime().log(), "levelWiseOpenAd", "the MAX start");
            if (!level) return;
            levelWiseOpenAdIndex = *level;
        }
    }
    // The MAX rewarded ad is prepared here, also when ads are switched off, once it is in the build.
}

void AdsManager::onAdmobInitialized() {
    IsInitialize = true;
    if (adsUnlocked() || remoteValue("interNetwork") != "2") return;
    loadInter_Admob();
    runtime().tweens().delayedCall(this, 4, [this] { loadInter_Admob_2(); });
    runtime().tweens().delayedCall(this, 8, [this] { loadInter_Admob_3(); });
    // The AdMob banners, app-open and rewarded ads are requested here once they are in the build.
}

Routine AdsManager::Check_Iitializaton() {
    for (;;) {
        co_await waitRealSeconds(30);
        if (IsInitialize) co_return;
        CheckInternet();
        if (!isConnectedToInternet) continue;
        if (FireBaseRemoteConfig* remote = FireBaseRemoteConfig::instance.get()) remote->CheckRemoteConfigValues();
        if (!IsInitialize) {
            co_await waitRealSeconds(4);
            startRoutine(Initailize_Ad());
        }
        co_return;
    }
}

// ---- gate, cooldowns, notices

void AdsManager::CheckInternet() { isConnectedToInternet = online(); }

bool AdsManager::AdAllow() {
    CheckInternet();
    return IsInitialize && isConnectedToInternet && !adsUnlocked();
}

void AdsManager::tryAgain() {
    if (online()) {
        show(InternetImage, false);
        isInternet = false;
        runtime().setTimeScale(1);
        return;
    }
    runtime().setTimeScale(0);
    show(checkInternet, true);
    startRoutine(hideAfterRealSeconds(checkInternet, 2));
}

Routine AdsManager::hideAfterRealSeconds(Ref<GameObject> panel, double seconds) {
    co_await waitRealSeconds(seconds);
    show(panel, false);
}

Routine AdsManager::NoAd() {
    show(adnotAvailible, true);
    co_await waitRealSeconds(1.5);
    show(adnotAvailible, false);
}

Routine AdsManager::DecreaseAddelay() {
    adDelay = parseRemoteDecimal(remoteValue("adDelay")).value_or(20);
    showTime = adDelay;
    co_await waitRealSeconds(adDelay);
    showTime = 0;
}

Routine AdsManager::DecreaseAddelay2() {
    adDelay2 = parseRemoteDecimal(remoteValue("adDelay2")).value_or(0);
    showTime2 = adDelay2;
    co_await waitRealSeconds(adDelay2);
    showTime2 = 0;
}

void AdsManager::ResetTime() {
    if (remoteValue("resetTimer") != "1") return;
    stopRoutine(cooldowns_[0]);
    stopRoutine(cooldowns_[1]);
    cooldowns_[0] = startRoutine(DecreaseAddelay());
    cooldowns_[1] = startRoutine(DecreaseAddelay2());
}

Routine AdsManager::AllowAppswitch() {
    co_await waitSeconds(2);
    isOpenAdAllow = true;
}

void AdsManager::interstitialDismissed() {
    stopRoutine(appSwitchPermission_);
    appSwitchPermission_ = startRoutine(AllowAppswitch());
    if (showTime <= 0 && timer) {
        stopRoutine(cooldowns_[2]);
        cooldowns_[2] = startRoutine(DecreaseAddelay());
        timer = false;
    }
    if (showTime2 <= 0 && timer2) {
        stopRoutine(cooldowns_[3]);
        cooldowns_[3] = startRoutine(DecreaseAddelay2());
        timer2 = false;
    }
    ResetTime();
}

void AdsManager::privacyPolicy() { runtime().service<GamePlatform>().links().open(privacy_Policy); }

void AdsManager::testDebugger() {
    if (platform::MaxSdk* max = maxSdk()) max->showMediationDebugger();
}

// ---- the gameplay auto-ad countdown

void AdsManager::setTimeGameplay() {
    if (!AdAllow()) return;
    if (remoteValue("autoad") != "0") {
        auto period = parsedRemote<float>(runtime().log(), "autoad", "setTimeGameplay");
        if (!period) return;
        adDelaygameplay = *period;
    } else {
        noAutoAd = true;
    }
    showTimegameplay = adDelaygameplay;
}

float AdsManager::GetAutoAdTime() const {
    if (!RemoteValues::current) return 0;
    return parseRemoteDecimal(remoteValue("autoad")).value_or(0);
}

void AdsManager::update() {
    if (runtime().scenes().activeScene().buildIndex() == scene::kGameplay && LevelManager::instance) autoAdStep();
}

void AdsManager::autoAdStep() {
    const LevelManager& level = *LevelManager::instance.get();
    if (!(showTimegameplay > 0 && !level.NoAutoAd && online() && !adsUnlocked())) {
        show(AutoAdTimerparent, false);
        return;
    }
    showTimegameplay -= float(runtime().time().deltaTime);
    if (showTimegameplay > 5) return;
    show(AutoAdTimerparent, true);
    if (AutoAdTimer) AutoAdTimer->text = std::to_string(int(showTimegameplay));
    if (showTimegameplay > 0 || noAutoAd) return;
    ShowInterstitial(6, 0);
    show(AutoAdTimerparent, false);
    showTimegameplay = GetAutoAdTime();
}

void AdsManager::ShowInterstitial(int Index, int AdPlacement) {
    runtime().log().info(
        fmt::format("ShowInterstitial({}, {}): the interstitial show routines are not in this build", Index, AdPlacement));
}

// ---- MAX interstitial slots

void AdsManager::initMaxSlot(int n) {
    if (!AdAllow()) return;
    const SlotFields& s = slot(n);
    platform::MaxSdk* max = maxSdk();
    if (!max) return;
    if (!(this->*s.maxRegistered)) {
        Ref<AdsManager> self(this);
        auto subscribe = [&](auto& event, auto handler) {
            const auto token = event.subscribe([self, handler](const auto&... args) {
                if (self) (self.get()->*handler)(args...);
            });
            unsubscribe_.push_back([&event, token] { event.unsubscribe(token); });
        };
        subscribe(max->interstitial.loaded, s.onLoaded);
        subscribe(max->interstitial.hidden, s.onDismissed);
        subscribe(max->interstitial.loadFailed, s.onFailed);
        subscribe(max->interstitial.revenuePaid, s.onPaid);
        subscribe(max->interstitial.displayed, s.onDisplay);
        subscribe(max->interstitial.displayFailed, s.onDisplayFailed);
        this->*s.maxRegistered = true;
    }
    loadMaxSlot(n);
}

void AdsManager::loadMaxSlot(int n) {
    const SlotFields& s = slot(n);
    platform::MaxSdk* max = maxSdk();
    if (!max || this->*s.maxLoaded || this->*s.request) return;
    stopRoutine(maxWatchdogs_[size_t(n)]);
    reportVersionCode(runtime(), s.requestLoad);
    this->*s.request = true;
    max->loadInterstitial(this->*s.maxId);
    // A watchdog delay that does not parse leaves the request to its answer alone.
    if (auto delay = parsedRemote<float>(runtime().log(), s.loadTimerKey, "LoadInterstitial_Max"))
        maxWatchdogs_[size_t(n)] = startRoutine(maxWatchdog(n, *delay));
}

Routine AdsManager::maxWatchdog(int n, float delay) {
    co_await waitRealSeconds(delay);
    const SlotFields& s = slot(n);
    // This routine ends here; the load below must not stop it while it runs.
    maxWatchdogs_[size_t(n)] = {};
    if (this->*s.maxLoaded) {
        this->*s.request = false;
        co_return;
    }
    reportVersionCode(runtime(), s.requestLoadDelay);
    this->*s.request = false;
    loadMaxSlot(n);
}

void AdsManager::maxLoaded(int n, const std::string& id) {
    const SlotFields& s = slot(n);
    if (id != this->*s.maxId) return;
    this->*s.request = false;
    this->*s.retry = 0;
    this->*s.maxLoaded = true;
    reportVersionCode(runtime(), s.loaded);
}

void AdsManager::maxFailed(int n, const std::string& id) {
    const SlotFields& s = slot(n);
    if (id != this->*s.maxId) return;
    runtime().log().info("Max_Failed");
    reportVersionCode(runtime(), s.failed);
    this->*s.request = false;
    this->*s.maxLoaded = false;
    scheduleRetry(n, s.loadMax);
}

void AdsManager::scheduleRetry(int n, void (AdsManager::*load)()) {
    int& retries = this->*slot(n).retry;
    ++retries;
    const float delay = float(std::exp2(std::min(6, retries)));
    runtime().tweens().delayedCall(this, delay, [this, load] { (this->*load)(); });
}

void AdsManager::maxDisplayed(int n, const std::string& id) {
    if (id == this->*slot(n).maxId) reportVersionCode(runtime(), slot(n).display);
}

void AdsManager::maxDisplayFailed(int n, const std::string& id) {
    const SlotFields& s = slot(n);
    if (id != this->*s.maxId) return;
    runtime().log().info("Interstitial Dispaly failed");
    loadMaxSlot(n);
    reportVersionCode(runtime(), s.displayFailed);
}

void AdsManager::maxHidden(int n, const std::string& id) {
    const SlotFields& s = slot(n);
    if (id != this->*s.maxId) return;
    interstitialDismissed();
    loadMaxSlot(n);
    reportVersionCode(runtime(), s.closed);
}

void AdsManager::maxPaid(int n, const std::string& id) {
    // The impression's revenue is reported once revenue reporting is in the game; the count goes now.
    const SlotFields& s = slot(n);
    if (id != this->*s.maxId) return;
    reportVersionCode(runtime(), s.paid);
}

// ---- AdMob interstitial slots

bool AdsManager::admobReady(int n) const {
    const AdMobInterstitial& ad = this->*slot(n).admobAd;
    return ad && ad->canShowAd();
}

void AdsManager::loadAdmobSlot(int n) {
    const SlotFields& s = slot(n);
    if (this->*s.request || admobReady(n)) return;
    stopRoutine(admobWatchdogs_[size_t(n)]);
    this->*s.request = true;
    rawAdmobLoad(n);
    if (auto delay = parsedRemote<float>(runtime().log(), s.loadTimerKey, "loadInter_Admob"))
        admobWatchdogs_[size_t(n)] = startRoutine(admobWatchdog(n, *delay));
}

void AdsManager::rawAdmobLoad(int n) {
    const SlotFields& s = slot(n);
    platform::AdMobSdk* admob = admobSdk();
    if (!admob || !isConnectedToInternet || !IsInitialize) return;
    if (AdMobInterstitial& held = this->*s.admobAd) {
        held->destroy();
        held.reset();
    }
    reportVersionCode(runtime(), s.requestLoad);
    admob->loadInterstitial(this->*s.admobId, platform::AdMobAdRequest{},
                            [self = Ref<AdsManager>(this), n](AdMobInterstitial ad, const platform::AdMobLoadAdError* e) {
                                if (self) self->admobLoadCompleted(n, std::move(ad), e);
                            });
}

void AdsManager::admobLoadCompleted(int n, AdMobInterstitial ad, const platform::AdMobLoadAdError* error) {
    const SlotFields& s = slot(n);
    if (!ad || error) {
        runtime().log().error("interstitial ad failed to load an ad with error : " + (error ? error->toString() : ""));
        this->*s.request = false;
        reportVersionCode(runtime(), s.failed);
        scheduleRetry(n, s.loadAdmob);
        return;
    }
    this->*s.retry = 0;
    this->*s.request = false;
    this->*s.admobAd = ad;
    reportVersionCode(runtime(), s.loaded);
    attachAdmobHandlers(n, ad);
}

Routine AdsManager::admobWatchdog(int n, float delay) {
    co_await waitRealSeconds(delay);
    const SlotFields& s = slot(n);
    admobWatchdogs_[size_t(n)] = {};
    if (admobReady(n)) {
        this->*s.request = false;
        co_return;
    }
    reportVersionCode(runtime(), s.requestLoadDelay);
    this->*s.request = false;
    loadAdmobSlot(n);
}

void AdsManager::attachAdmobHandlers(int n, const AdMobInterstitial& ad) {
    // The handlers live with the ad; they must not keep it alive themselves.
    Ref<AdsManager> self(this);
    ad->onAdPaid.subscribe([self, n](const platform::AdMobAdValue&) {
        if (!self) return;
        reportVersionCode(self->runtime(), slot(n).paid);
    });
    ad->onAdFullScreenContentClosed.subscribe([self, n] {
        if (!self) return;
        self->interstitialDismissed();
        self->loadAdmobSlot(n);
        reportVersionCode(self->runtime(), slot(n).closed);
    });
    ad->onAdFullScreenContentFailed.subscribe([self, n](const platform::AdMobAdError& error) {
        if (!self) return;
        self->loadAdmobSlot(n);
        self->runtime().log().error("Interstitial ad failed to open full screen content with error : " +
                                    error.toString());
        reportVersionCode(self->runtime(), slot(n).displayFailed);
    });
    ad->onAdFullScreenContentOpened.subscribe([self, n] {
        if (self) reportVersionCode(self->runtime(), slot(n).display);
    });
}

// ---- rewarded ads

void AdsManager::ShowRewardedAd() {
    if (!IsInitialize) {
        runtime().log().info("no rewarded ad can be shown: no ad network has started");
        return;
    }
    userEarnedReward();
}

void AdsManager::userEarnedReward() {
    // Each grant belongs to the controller of the screen that asked; one that is gone grants nothing.
    auto on = [](auto& published, auto grant) {
        if (auto* c = published.get()) (c->*grant)();
    };
    switch (RewardType(rewardType.get())) {
        case RewardType::Coins500: on(MainManager::instance, &MainManager::_Get500Coins); break;
        case RewardType::DoubleLevelAward: on(LevelManager::instance, &LevelManager::_GiveDoubleAward); break;
        case RewardType::UnlockNextLevel: on(MainManager::instance, &MainManager::_UnlockNextLockedLevel); break;
        case RewardType::SkipLevel: on(LevelManager::instance, &LevelManager::_SkipLevel); break;
        case RewardType::UnlockNextTimeLevel: on(MainManager::instance, &MainManager::_UnlockNextTimeLockedLevel); break;
        case RewardType::SecondBike: on(GarageManager::instance, &GarageManager::_Buy_Second_Bike_With_Ad); break;
        case RewardType::OfferPanelAward: on(LevelManager::instance, &LevelManager::_Get2xPanelReward); break;
        case RewardType::FreeBike: on(LevelManager::instance, &LevelManager::_GiveCarReward); break;
        case RewardType::UnlockDifficultMode: on(modesLock::instance, &modesLock::_unlocksteelball); break;
        case RewardType::UnlockTimeMode: on(modesLock::instance, &modesLock::_unlockTime); break;
        case RewardType::UnlockTournamentMode: on(modesLock::instance, &modesLock::_unlockTournament); break;
        case RewardType::RemoveAdsForTen: on(MainManager::instance, &MainManager::_RemoveAdsFor10Reward); break;
        default: break;  // the daily calendar's and the fortune wheel's types arrive with those screens
    }
}

}  // namespace rr::game

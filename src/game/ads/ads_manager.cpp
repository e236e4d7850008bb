/*
 * Loads, shows and accounts for the game's ads over MAX and AdMob, with remote values choosing the
 * network of each format and the moments it appears. The launch routine starts the networks, whose
 * callbacks set IsInitialize and request the first ads. An interstitial request passes AdAllow,
 * walks three slots, takes the first ready one and shows it; its closing restarts cooldowns and
 * refills the slot. Request flags, watchdogs and growing retry delays keep loads from piling up.
 * SDK callbacks hold the manager through a Ref, because the SDKs can outlive it.
 */
#include "game/ads/ads_manager.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <variant>

#include <fmt/format.h>

#include "engine/core/runtime.h"
#include "game/core/funnel.h"
#include "game/core/game_platform.h"
#include "game/core/modes.h"
#include "game/core/player_prefs.h"
#include "game/core/pref_keys.h"
#include "game/core/remote_values.h"
#include "game/core/show.h"
#include "game/menus/daily_rewards_interface.h"
#include "game/menus/fortune_wheel_manager.h"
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

// The remote keys that choose a network, one per ad format; "1" stands for MAX and "2" for AdMob
// throughout this code.
constexpr std::array kNetworkKeys{"interNetwork", "smllBnrNetwork", "rectBnrNetwork", "openAdNetwork",
                                  "rewardNetwork"};

// Tells whether at least one format uses the given network. InitializeAd starts AdMob only when
// this holds for "2", and onMaxInitialized stops early when it fails for "1".
bool anyNetworkIs(std::string_view choice) {
    return std::any_of(kNetworkKeys.begin(), kNetworkKeys.end(), [&](const char* k) { return remoteValue(k) == choice; });
}

/// A remote value that has no fallback: a value that does not parse is logged and ends the operation
/// that reads it.
template <class T>
std::optional<T> parsedRemote(Log& log, std::string_view key, std::string_view operation) {
    std::optional<T> v;
    // The result type picks the parser: int keys are read as integers, float keys as decimals.
    if constexpr (std::is_integral_v<T>) v = parseRemoteInteger(remoteValue(key));
    else v = parseRemoteDecimal(remoteValue(key));
    // The log line carries the raw text as well as the key. The empty result leaves it to the
    // caller to decide how much of its work to drop.
    if (!v) log.error(fmt::format("{}: the remote {} \"{}\" is not a number; the rest of it is skipped", operation,
                                  key, remoteValue(key)));
    return v;
}

}  // namespace

/// What tells one interstitial slot from the others: its fields, remote key, operations and analytics.
struct AdsManager::SlotFields {
    // Pointers to members let one function body serve three slots: this->*s.request is
    // InterstitalRequest_Insession for slot 0 and InterstitalRequest_Insession_2 for slot 1. The
    // order of the fields here is the order of the initialisers in slot().
    std::string AdsManager::*maxId;
    std::string AdsManager::*admobId;
    bool AdsManager::*maxLoaded;
    AdMobInterstitial AdsManager::*admobAd;
    // The request flag and the retry counter are shared by the two networks' code for a slot;
    // interNetwork decides which of the two uses them.
    bool AdsManager::*request;
    int AdsManager::*retry;
    bool AdsManager::*maxRegistered;
    const char* loadTimerKey;
    void (AdsManager::*loadMax)();
    void (AdsManager::*loadAdmob)();
    // MAX raises its interstitial events for whichever ad unit they concern, so each slot has
    // handlers of its own, and these compare the unit id before they act.
    void (AdsManager::*onLoaded)(const std::string&, const MaxInfo&);
    void (AdsManager::*onFailed)(const std::string&, const MaxError&);
    void (AdsManager::*onDisplay)(const std::string&, const MaxInfo&);
    void (AdsManager::*onDisplayFailed)(const std::string&, const MaxError&, const MaxInfo&);
    void (AdsManager::*onDismissed)(const std::string&, const MaxInfo&);
    void (AdsManager::*onPaid)(const std::string&, const MaxInfo&);
    // analytics operations
    const char *requestLoad, *requestLoadDelay, *loaded, *failed, *display, *displayFailed, *closed, *paid;
};

// Gives the table row of slot n, which must be 0, 1 or 2. Slot 0 is the one whose members mostly
// carry no number, so slot n goes with the suffix n + 1.
const AdsManager::SlotFields& AdsManager::slot(int n) {
    using M = AdsManager;
    // Built on the first call and constant afterwards, so references into it stay valid for
    // coroutines and callbacks that keep using them.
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

// Publishes fields, references and operations under text names. These names are separate from the
// C++ identifiers, so renaming a member does not rename its entry. The three values read with
// get() are static, which is why their getters ignore the object they are given.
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
        .op("loadInter_Admob_3", &AdsManager::loadInter_Admob_3)
        .field("levelWiseIndex", &AdsManager::levelWiseIndex)
        .field("winloseIndex", &AdsManager::winloseIndex)
        .field("smallBannerAt", &AdsManager::smallBannerAt)
        .field("largeBannerAt", &AdsManager::largeBannerAt)
        .ref("AdMightAppear", &AdsManager::AdMightAppear)
        .field("BannerNotLoaded", &AdsManager::BannerNotLoaded)
        .field("MRECNotLoaded", &AdsManager::MRECNotLoaded)
        .op("showInterstitialAd_WithTimer", &AdsManager::showInterstitialAd_WithTimer)
        .op("ShowInterstitial_withTimer", &AdsManager::ShowInterstitial_withTimer)
        .op("ShowInterstitial_AtSwitch", &AdsManager::ShowInterstitial_AtSwitch)
        .op("ShowInterstitial_withTimer_AtSwitch", &AdsManager::ShowInterstitial_withTimer_AtSwitch)
        .op("OnNextLoading", &AdsManager::OnNextLoading)
        .op("LoadNextScene", &AdsManager::LoadNextScene)
        .op("ShowDailyReward", &AdsManager::ShowDailyReward)
        .op("Dailyrewards_back", &AdsManager::Dailyrewards_back)
        .op("ShowDailySpin", &AdsManager::ShowDailySpin)
        .field("IsReward_InSession", &AdsManager::IsReward_InSession)
        .field("retryAttemptRW", &AdsManager::retryAttemptRW)
        .op("ShowRewardedAd_Admob", &AdsManager::ShowRewardedAd_Admob)
        .op("ShowInterstitial_Rewarded", &AdsManager::ShowInterstitial_Rewarded)
        .op("RequestRewardedAds_Max", &AdsManager::RequestRewardedAds_Max)
        .op("LoadRewardedAd_Max", &AdsManager::LoadRewardedAd_Max)
        .op("LoadAdmobReward", &AdsManager::LoadAdmobReward)
        .op("show2xPanel", &AdsManager::show2xPanel)
        .op("Show2xPanel", &AdsManager::Show2xPanel)
        .op("Get2xPanelReward", &AdsManager::Get2xPanelReward)
        .op("ShowAppOpen", &AdsManager::ShowAppOpen)
        .op("ShowAppOpenSwitch", &AdsManager::ShowAppOpenSwitch)
        .op("RequestAppOpenAd_Max", &AdsManager::RequestAppOpenAd_Max)
        .op("LoadAppOpenAd", &AdsManager::LoadAppOpenAd)
        .op("LoadShowAppOpenAd_Admob", &AdsManager::LoadShowAppOpenAd_Admob)
        .op("LoadAppOpenAd_Admob", &AdsManager::LoadAppOpenAd_Admob)
        .op("ShowAppOpenAd_Admob", &AdsManager::ShowAppOpenAd_Admob);
}

// ---- lifetime

void AdsManager::awake() {
    if (instance && instance.get() != this) {
        // A scene that brings a manager of its own while one runs: the running one stays.
        runtime().destroy(gameObject());
        return;
    }
    // Published before anything can ask for the manager through instance or current, and kept
    // across scene loads so that loaded ads, cooldowns and SDK subscriptions survive a change of
    // level.
    instance.set(this);
    current.set(this);
    runtime().scenes().dontDestroyOnLoad(gameObject());
    // Puts test units in place from the beginning; InitializeAd does it again after the remote ids
    // have overwritten them.
    if (isTestAds) SetTestAdIds();
}

// The check keeps a second manager, which awake has already sent for destruction, from running a
// launch of its own.
void AdsManager::start() {
    if (instance.get() != this) return;
    startRoutine(launch());
}

Routine AdsManager::launch() {
    // The first scene's controllers start in this same frame and set the time scale their screen wants;
    // the launch test comes after them, so an offline start stays still behind its panel.
    co_await endOfFrame();
    // The offline test may stop the time scale, so the routines started below count real seconds
    // and go on behind the panel. Check_Iitializaton runs beside Initailize_Ad and steps in when
    // the networks have not come up after 30 seconds.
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
    // A duplicate that is destroyed must not withdraw the running manager, hence clearing only
    // where this object is the published one.
    instance.clearIf(this);
    current.clearIf(this);
}

// May be null in a session without the network, so callers test the result before using it.
platform::MaxSdk* AdsManager::maxSdk() const { return runtime().service<GamePlatform>().max(); }
platform::AdMobSdk* AdsManager::admobSdk() const { return runtime().service<GamePlatform>().admob(); }
// Asks the platform afresh on each call, unlike isConnectedToInternet, which holds the answer of
// the last CheckInternet.
bool AdsManager::online() const { return runtime().service<GamePlatform>().reachability().online(); }
// The ad-free state. It closes AdAllow for banners, interstitials and app-open ads, but the
// rewarded paths do not consult it.
bool AdsManager::adsUnlocked() const { return PlayerPrefs::GetInt(keys::kAdsUnlocked) == 1; }

// ---- start-up

void AdsManager::check_Internet_Launch() {
    // isInternet is true while the offline panel is up, so a second call does not stop the game
    // again. tryAgain and onMaxInitialized clear the flag and set time running.
    if (online() || isInternet) return;
    isInternet = true;
    show(InternetImage, true);
    runtime().setTimeScale(0);
}

void AdsManager::InitializeSystemSettings() {
    // This colour later becomes the background of the MAX banner; with alpha 0 nothing is painted
    // around the ad.
    alpha.a = 0;
    runtime().device().targetFrameRate = 144;
}

// Replaces the AdMob units only; the MAX ids stay as they are. Both banner sizes use the same test
// unit, as do the three interstitial slots.
void AdsManager::SetTestAdIds() {
    admob_BannerID = admob_LargeBannerID = kAdmobTestBanner;
    admob_InterID = admob_InterID_2 = admob_InterID_3 = kAdmobTestInterstitial;
    admob_AppOpenID = kAdmobTestAppOpen;
    admob_RewardedID = kAdmobTestRewarded;
}

Routine AdsManager::Initailize_Ad() {
    // A failing analytics start is logged and swallowed, because the ads below have to start
    // without it.
    try {
        InitSE();
    } catch (const std::exception& e) {
        runtime().log().error(std::string("SolarEngine Init Failed: ") + e.what());
    }
    // Counted in real time: check_Internet_Launch may have set the time scale to 0, and a wait in
    // game time would then not end.
    co_await waitRealSeconds(4);
    InitializeAd();
}

// Starts the networks in a fixed order: version and play count, ad unit ids, connection test, then
// the SDKs. An early return leaves IsInitialize as it was, and Check_Iitializaton can then run the
// whole start once more.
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

    // Without remote values the unit ids keep what they already hold. With them every id in the
    // table is overwritten, test ids included.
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
    // Has to follow the loop above, which has just put the remote ids over the test ones.
    if (isTestAds) SetTestAdIds();
    if (!isConnectedToInternet) return;

    platform::MaxSdk* max = maxSdk();
    if (!max) {
        log.warning("InitializeAd: this session has no ad networks");
        return;
    }
    // On the very first start the game waits for MAX before anything moves.
    if (PlayerPrefs::GetInt(keys::kFirstTimer) != 1) runtime().setTimeScale(0);
    // AdMob is started only when some format is set to it, whereas MAX is started in any case,
    // since its callback also releases the time scale and the offline panel.
    if (anyNetworkIs("2"))
        if (platform::AdMobSdk* admob = admobSdk())
            admob->initialize([self = Ref<AdsManager>(this)](const platform::AdMobInitializationStatus&) {
                if (self) self->onAdmobInitialized();
            });
    max->setHasUserConsent(true);
    // Subscribed before initializeSdk so that an answer which arrives during that call is not
    // lost.
    const auto token = max->initialized.subscribe([self = Ref<AdsManager>(this)](const platform::MaxSdkConfiguration&) {
        if (self) self->onMaxInitialized();
    });
    // Each entry undoes one subscription; onDestroy runs them all, because the SDK goes on after
    // the manager is gone.
    unsubscribe_.push_back([max, token] { max->initialized.unsubscribe(token); });
    max->initializeSdk();
    // From the next start on, this makes the test above leave the time scale alone, and the game
    // no longer waits for MAX.
    PlayerPrefs::SetInt(keys::kFirstTimer, 1);
}

// Lifts everything that may have been holding the game: the stopped time scale, the offline panel
// and its flag. IsInitialize opens AdAllow, so it is set before the formats below ask for their
// ads.
void AdsManager::onMaxInitialized() {
    IsInitialize = true;
    runtime().setTimeScale(1);
    show(InternetImage, false);
    isInternet = false;
    // MAX is initialised even when no format uses it; in that case the work ends with releasing
    // the game.
    if (!anyNetworkIs("1")) return;
    if (!adsUnlocked()) prepareMaxFormats();
    // Rewarded ads stay on in the ad-free state.
    if (remoteValue("rewardNetwork") == "1") RequestRewardedAds_Max();
}

void AdsManager::prepareMaxFormats() {
    if (remoteValue("interNetwork") == "1") {
        // The three slots start at 0, 4 and 8 seconds instead of sending their requests together.
        // Each later start passes AdAllow again inside initMaxSlot.
        InitializeInterstitialAds_Max();
        runtime().tweens().delayedCall(this, 4, [this] { InitializeInterstitialAds_Max_2(); });
        runtime().tweens().delayedCall(this, 8, [this] { InitializeInterstitialAds_Max_3(); });
    }
    if (remoteValue("smllBnrNetwork") == "1") InitializeBannerAds();
    if (remoteValue("rectBnrNetwork") == "1") InitializeMRecAds();
    // The app-open ad's level threshold is read first and ends this step when it does not parse.
    if (remoteValue("openAdNetwork") == "1") {
        auto level = parsedRemote<int>(runtime().log(), "levelWiseOpenAd", "the MAX start");
        if (!level) return;
        levelWiseOpenAdIndex = *level;
        // An app-open ad is worth loading in two cases: returning to the app shows one (AppSwitch
        // "1"), or the launch ad is on and the player has reached its level.
        if (remoteValue("AppSwitch") == "1" || (remoteValue("openAd") == "1" && openAdLevelReached()))
            RequestAppOpenAd_Max();
    }
}

// Formats are started one by one because each has its own network choice. The rewarded ad at the
// end leaves out the adsUnlocked test, so it loads in the ad-free state too.
void AdsManager::onAdmobInitialized() {
    IsInitialize = true;
    if (!adsUnlocked() && remoteValue("interNetwork") == "2") {
        loadInter_Admob();
        // The same 0, 4 and 8 second spacing as the MAX slots use.
        runtime().tweens().delayedCall(this, 4, [this] { loadInter_Admob_2(); });
        runtime().tweens().delayedCall(this, 8, [this] { loadInter_Admob_3(); });
    }
    if (!adsUnlocked() && remoteValue("smllBnrNetwork") == "2") RequestBanner_Admob();
    if (!adsUnlocked() && remoteValue("rectBnrNetwork") == "2") RequestLargeBanner_Admob();
    if (!adsUnlocked() && remoteValue("openAdNetwork") == "2") {
        if (auto level = parsedRemote<int>(runtime().log(), "levelWiseOpenAd", "the AdMob start")) {
            levelWiseOpenAdIndex = *level;
            // The launch ad comes first: it is shown as soon as it loads. Otherwise an ad is
            // loaded and held for a later return to the app, provided AppSwitch asks for that.
            if (openAdLevelReached() && remoteValue("openAd") == "1") {
                reportVersionCode(runtime(), "AppOpenCalled");
                LoadShowAppOpenAd_Admob();
            } else if (remoteValue("AppSwitch") == "1") {
                LoadAppOpenAd_Admob();
            }
        }
    }
    if (remoteValue("rewardNetwork") == "2") LoadAdmobReward();
}

// Backstop for a start that did not succeed. It looks every 30 real seconds; while offline it goes
// round again, and once online it asks for the remote values, runs Initailize_Ad one more time and
// ends.
Routine AdsManager::Check_Iitializaton() {
    for (;;) {
        co_await waitRealSeconds(30);
        if (IsInitialize) co_return;
        CheckInternet();
        if (!isConnectedToInternet) continue;
        if (FireBaseRemoteConfig* remote = FireBaseRemoteConfig::instance.get()) remote->CheckRemoteConfigValues();
        if (!IsInitialize) {
            // Initailize_Ad waits 4 seconds of its own, so the networks are started about 8
            // seconds after the remote values were asked for.
            co_await waitRealSeconds(4);
            startRoutine(Initailize_Ad());
        }
        co_return;
    }
}

// ---- gate, cooldowns, notices

void AdsManager::CheckInternet() { isConnectedToInternet = online(); }

// The common gate for banners, interstitials and app-open ads. It also refreshes
// isConnectedToInternet, so code that runs after it sees the current connection. Rewarded ads test
// the first two conditions themselves, because the ad-free state must not stop them.
bool AdsManager::AdAllow() {
    CheckInternet();
    return IsInitialize && isConnectedToInternet && !adsUnlocked();
}

// The offline panel's button. Back online, it closes the panel and lets time run; still offline,
// time stays stopped and a second notice appears for 2 seconds, counted in real time because game
// time is not moving.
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

// The panel is taken by value: the coroutine goes on after its caller has returned, so a reference
// could dangle.
Routine AdsManager::hideAfterRealSeconds(Ref<GameObject> panel, double seconds) {
    co_await waitRealSeconds(seconds);
    show(panel, false);
}

// Real time lets the notice go away after 1.5 seconds even when the game is paused.
Routine AdsManager::NoAd() {
    show(adnotAvailible, true);
    co_await waitRealSeconds(1.5);
    show(adnotAvailible, false);
}

// showTime is a closed gate, not a running countdown. With a remote adDelay of 30 it stays at 30
// for 30 real seconds and then drops to 0, which is what callers test with showTime <= 0. An
// unreadable value falls back to 20 seconds.
Routine AdsManager::DecreaseAddelay() {
    adDelay = parseRemoteDecimal(remoteValue("adDelay")).value_or(20);
    showTime = adDelay;
    co_await waitRealSeconds(adDelay);
    showTime = 0;
}

// The same gate for showTime2, which showInterstitialAd tests. Its fallback is 0, so an unreadable
// value means no cooldown here.
Routine AdsManager::DecreaseAddelay2() {
    adDelay2 = parseRemoteDecimal(remoteValue("adDelay2")).value_or(0);
    showTime2 = adDelay2;
    co_await waitRealSeconds(adDelay2);
    showTime2 = 0;
}

// With resetTimer at "1" both cooldowns start again whenever a full-screen ad closes, whether or
// not the ad came from a timed request.
void AdsManager::ResetTime() {
    if (remoteValue("resetTimer") == "1") startCooldowns();
}

void AdsManager::clearAppSwitchPermission() {
    // A permission routine that an earlier ad's close started must not set it again while this ad is up.
    stopRoutine(appSwitchPermission_);
    isOpenAdAllow = false;
}

// For 2 seconds after an ad has closed, onApplicationFocus still finds the flag false, so a focus
// gain in that time does not bring up another ad.
Routine AdsManager::AllowAppswitch() {
    co_await waitSeconds(2);
    isOpenAdAllow = true;
}

// Runs when an interstitial of either network closes. It renews the return-to-app permission and
// starts the cooldowns that the request had armed through timer and timer2.
void AdsManager::interstitialDismissed() {
    stopRoutine(appSwitchPermission_);
    appSwitchPermission_ = startRoutine(AllowAppswitch());
    // A cooldown starts only if the request armed it and none is running. Clearing the flag makes
    // one request start one cooldown.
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
    // Sets the auto-ad countdown to its full length. An autoad of "0" turns the ad off through
    // noAutoAd; a value that does not parse leaves the countdown as it was.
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

// Gives the period for the next round. Absent or unreadable remote values give 0, and autoAdStep
// does nothing while its countdown is not above 0, so the auto ad then stops repeating.
float AdsManager::GetAutoAdTime() const {
    if (!RemoteValues::current) return 0;
    return parseRemoteDecimal(remoteValue("autoad")).value_or(0);
}

// The countdown moves only in the gameplay scene with a level manager present; elsewhere it keeps
// its value.
void AdsManager::update() {
    if (runtime().scenes().activeScene().buildIndex() == scene::kGameplay && LevelManager::instance) autoAdStep();
}

void AdsManager::autoAdStep() {
    const LevelManager& level = *LevelManager::instance.get();
    // While one of these conditions fails, the label is hidden and the remaining time is kept, so
    // the countdown resumes where it stopped once the connection returns.
    if (!(showTimegameplay > 0 && !level.NoAutoAd && online() && !adsUnlocked())) {
        show(AutoAdTimerparent, false);
        return;
    }
    showTimegameplay -= float(runtime().time().deltaTime);
    // The label shows for the last five seconds. The number is cut, not rounded: 4.9 seconds left
    // reads "4", and the last second reads "0".
    if (showTimegameplay > 5) return;
    show(AutoAdTimerparent, true);
    if (AutoAdTimer) AutoAdTimer->text = std::to_string(int(showTimegameplay));
    // With noAutoAd the countdown runs out without an ad; the next step then finds it at or below
    // 0 and hides the label.
    if (showTimegameplay > 0 || noAutoAd) return;
    // Moment 6 brings the small banner back afterwards through HandlePostAdBanners.
    ShowInterstitial(6, 0);
    show(AutoAdTimerparent, false);
    showTimegameplay = GetAutoAdTime();
}

// ---- interstitial requests

bool AdsManager::readAdDelay2(std::string_view operation) {
    // Refreshes adDelay2 alone; the cooldown itself lives in showTime2. The result says whether
    // the remote value could be read, and callers treat a failure as a refusal.
    auto delay = parsedRemote<float>(runtime().log(), "adDelay2", operation);
    if (delay) adDelay2 = *delay;
    return delay.has_value();
}

// Decides by moment whether an interstitial, a large banner or neither appears. Value 1 is a
// numbered placement, 2 the end of a level with the level in placement, 3 the step to the next
// level, and 4 a restart. For 3 each way out still has to call LoadNextScene, or the player would
// be left on the finished level.
void AdsManager::showInterstitialAd(int value, int placement) {
    const bool pass = AdAllow() && readAdDelay2("showInterstitialAd") && showTime2 <= 0;
    if (!pass) {
        // A next level comes whether an ad does or not.
        if (value == 3) LoadNextScene(placement);
        return;
    }
    Log& log = runtime().log();
    auto levelWise = parsedRemote<int>(log, "levelWiseAd", "showInterstitialAd");
    // WinLose is read only after levelWiseAd has parsed, so the single test on winLose below
    // covers both values.
    auto winLose = levelWise ? parsedRemote<int>(log, "WinLose", "showInterstitialAd") : std::nullopt;
    if (!winLose) {
        if (value == 3) LoadNextScene(placement);
        return;
    }
    levelWiseIndex = *levelWise;
    winloseIndex = *winLose;
    // Arms the adDelay2 cooldown, which interstitialDismissed starts when an ad closes. It is set
    // before the branches, so it stays armed when the chosen branch shows no interstitial.
    timer2 = true;

    switch (value) {
        case 1: {
            // maxAdmobAd selects a set of placements: "1" to "4" switch on the one with that
            // number, "5" switches on 2 and 4, "6" switches on 2, 3 and 4, and "7" all four.
            const std::string_view enabled = remoteValue("maxAdmobAd");
            auto among = [&](std::initializer_list<std::string_view> values) {
                return std::find(values.begin(), values.end(), enabled) != values.end();
            };
            bool on = false;
            switch (placement) {
                case 1: on = among({"1", "7"}); break;
                case 2: on = among({"2", "5", "6", "7"}); break;
                case 3: on = among({"3", "6", "7"}); break;
                case 4: on = among({"4", "5", "6", "7"}); break;
                default: break;
            }
            if (!on) {
                // Placement 4 gets the large banner in place of the interstitial that is switched
                // off; the other placements stay empty.
                if (placement == 4) ShowLargeBanner(1);
                return;
            }
            // With levelWiseAd at 3 the stored level must be at least 4, since 4 - 1 = 3 is the
            // first value not below it. A new player, with the default of 1, counts as 0.
            if (PlayerPrefs::GetInt(PrefKeys::_CAMPIAGN_UNLOCKED_LEVELS_PP, 1) - 1 < levelWiseIndex) return;
            ShowInterstitial(1, placement);
            return;
        }
        case 2: {
            const int level = placement;
            const bool freeItem = remoteValue("freeitem") == "1";
            // Both banners go first, so each way out below starts from a bare screen and shows
            // only what it chooses.
            HideLargeBanner();
            HideSmallBanner();
            const LevelManager* lm = LevelManager::instance.get();
            // A WinLose other than 0 is the first level that ends with an interstitial: at 3,
            // level 5 gets the ad, while level 2 falls through to the large banner.
            if (winloseIndex != 0) {
                if (level >= winloseIndex) {
                    ShowInterstitial(2, level);
                    return;
                }
                if (freeItem) HideLargeBanner();
                else ShowLargeBanner(2);
                // Together with the lines above, this leaves the banner hidden in one case only:
                // freeitem is on and the level reports freecar.
                if (!(lm && lm->freecar)) ShowLargeBanner(2);
                return;
            }
            if (!freeItem) {
                ShowLargeBanner(2);
                return;
            }
            // Reached with WinLose 0 and freeitem on: a lost level shows the large banner, any
            // other end leaves the place free.
            if (!lm) return;
            if (lm->fail) ShowLargeBanner(2);
            else HideLargeBanner();
            return;
        }
        case 3:
            // OnNextLoading may start an interstitial in a routine of its own. LoadNextScene then
            // begins its wait at once, with a length that allows for that ad.
            OnNextLoading(placement);
            LoadNextScene(placement);
            return;
        case 4:
            if (remoteValue("mainrestart") == "1") ShowInterstitial(4, 0);
            return;
        default: return;
    }
}

// Returns at once while the routine goes on over several frames. Index does not affect the choice
// of ad; it tells HandlePostAdBanners which banners to bring back.
void AdsManager::ShowInterstitial(int Index, int AdPlacement) { startRoutine(mainShowRoutine(Index, AdPlacement)); }

void AdsManager::ShowInterstitial_withTimer(int Index) { startRoutine(timedShowRoutine(Index)); }

// The untimed request. It reports the wish before the gate, so refused requests are counted too,
// then hides both banners, tries the slots and puts back the banners for the moment.
Routine AdsManager::mainShowRoutine(int Index, int AdPlacement) {
    reportVersionCode(runtime(), "InterRequestBig");
    if (!AdAllow()) co_return;
    HideSmallBanner();
    HideLargeBanner();
    const std::string_view network = remoteValue("interNetwork");
    if (network == "1" || network == "2") {
        reportVersionCode(runtime(), "InterRequested");
        // This resumes once the ad has been asked to show, not when it closes, so the banners
        // below are set up while the ad may still be covering the screen. They are also set up
        // when no slot was ready.
        co_await showFromSlots(false, true);
    }
    HandlePostAdBanners(Index, AdPlacement);
}

// The timed request. Unlike mainShowRoutine it leaves the banners up and respects the showTime
// cooldown.
Routine AdsManager::timedShowRoutine(int Index) {
    reportVersionCode(runtime(), "InterRequestBigTimer");
    if (!AdAllow()) co_return;
    const std::string_view network = remoteValue("interNetwork");
    // A running cooldown skips the ad alone; the banner for the moment is still shown below.
    if (showTime <= 0 && (network == "1" || network == "2")) {
        reportVersionCode(runtime(), "InterRequestedTimer");
        co_await showFromSlots(true, true);
    }
    if (Index == 2) {
        ShowLargeBanner(2);
    } else if (Index == 1) {
        const std::string_view banner = remoteValue("bannerAd");
        if (banner == "2" || banner == "3") ShowSmallBanner(1);
    }
}

// Picks a slot, takes it and shows it. The first slot is announced by a notice when the caller
// wants one; the other two appear at once, as do the ads on returning to the app.
Routine AdsManager::showFromSlots(bool timed, bool notice) {
    const std::optional<int> n = walkSlots(timed).slot;
    if (!n) co_return;
    // Taken before the notice waits. Under MAX the slot's loaded mark is gone by then, so a second
    // request during those 0.7 seconds does not pick the same ad.
    takeSlot(*n, timed);
    if (*n != 0 || !notice) {
        reportSlotReady(*n, timed);
        showSlot(*n);
        co_return;
    }
    // The notice stands for 0.7 seconds before the ad and 0.3 after the call that shows it, one
    // real second together.
    show(AdMightAppear, true);
    co_await waitRealSeconds(0.7);
    reportSlotReady(*n, timed);
    showSlot(*n);
    co_await waitRealSeconds(0.3);
    show(AdMightAppear, false);
}

// Looks for the first showable slot and requests a load for the empty ones it passes. If slot 0 is
// empty and slot 1 ready, slot 0 starts loading and 1 is returned. The result tells three outcomes
// apart: a slot, all slots empty, and neither, which is an AdMob ad still waiting to be replaced
// or an unknown network.
AdsManager::SlotPick AdsManager::walkSlots(bool timed) {
    const char* failed = timed ? "InterFailedToShowTimer" : "InterFailedToShow";
    const std::string_view network = remoteValue("interNetwork");
    if (network == "1") {
        platform::MaxSdk* max = maxSdk();
        for (int n = 0; n < 3; ++n) {
            const SlotFields& s = slot(n);
            // A slot marked loaded that MAX does not call ready is passed over like an empty one.
            if (max && this->*s.maxLoaded && max->isInterstitialReady(this->*s.maxId)) return {n};
            loadMaxSlot(n);
        }
        // Reported once for the whole walk, after the last slot has failed too.
        reportVersionCode(runtime(), failed);
        return {std::nullopt, true};
    }
    if (network == "2") {
        for (int n = 0; n < 3; ++n) {
            if (const AdMobInterstitial& ad = this->*slot(n).admobAd) {
                // An ad that is held but cannot be shown (already shown, not yet replaced) ends the walk.
                if (ad->canShowAd()) return {n};
                // No slot, but not "all empty" either, so ShowInterstitial_Rewarded stays silent
                // here instead of showing its no-ad notice.
                return {};
            }
            // Only the last slot reports, which again makes it one failure for each walk.
            if (n == 2) reportVersionCode(runtime(), failed);
            loadAdmobSlot(n);
        }
        return {std::nullopt, true};
    }
    return {};
}

// Marks slot n as used up before it is shown. Clearing its request flag is what lets the handlers
// for closing and failure load the next ad into it.
void AdsManager::takeSlot(int n, bool timed) {
    const SlotFields& s = slot(n);
    // MAX readiness is tracked in a flag that has to be cleared by hand; for AdMob the ad object
    // itself answers through canShowAd.
    if (remoteValue("interNetwork") == "1") this->*s.maxLoaded = false;
    // Showing an ad can take the focus from the game and give it back; without the permission that
    // return does not trigger an ad.
    clearAppSwitchPermission();
    this->*s.request = false;
    // Remembers that this ad came from a timed request, so that its closing starts the adDelay
    // cooldown.
    if (timed) timer = true;
}

void AdsManager::reportSlotReady(int n, bool timed) {
    static constexpr std::array kReady{"InterRequestedReady", "InterRequestedReady_2", "InterRequestedReady_3"};
    static constexpr std::array kTimerReady{"InterRequestedTimerReady", "InterRequestedTimerReady_2",
                                            "InterRequestedTimerReady_3"};
    reportVersionCode(runtime(), (timed ? kTimerReady : kReady)[size_t(n)]);
}

// Shows the ad that takeSlot claimed. The AdMob pointer is tested again because the notice may
// have passed between the choice and this call.
void AdsManager::showSlot(int n) {
    const SlotFields& s = slot(n);
    if (remoteValue("interNetwork") == "1") {
        if (platform::MaxSdk* max = maxSdk()) max->showInterstitial(this->*s.maxId);
    } else if (const AdMobInterstitial& ad = this->*s.admobAd) {
        ad->show();
    }
}

// The untimed interstitial for a return to the app: no notice, and the banners are neither hidden
// nor put back.
void AdsManager::ShowInterstitial_AtSwitch() {
    reportVersionCode(runtime(), "InterRequestBig");
    if (!AdAllow()) return;
    const std::string_view network = remoteValue("interNetwork");
    if (network == "1") {
        reportVersionCode(runtime(), "InterRequested");
        startRoutine(showFromSlots(false, false));
    } else if (network == "2") {
        // This operation reports InterRequested itself, so reporting it here as well would count
        // the request twice.
        ShowInterstitial_Admob_AtSwitch();
    }
}

void AdsManager::ShowInterstitial_Admob_AtSwitch() {
    if (!AdAllow()) return;
    reportVersionCode(runtime(), "InterRequested");
    startRoutine(showFromSlots(false, false));
}

// The timed counterpart. The conditions are tested from left to right, so adDelay2 is read only
// when ads are allowed, and a value that does not parse refuses the ad.
void AdsManager::ShowInterstitial_withTimer_AtSwitch() {
    reportVersionCode(runtime(), "InterRequestBigTimer");
    if (!AdAllow() || !readAdDelay2("ShowInterstitial_withTimer_AtSwitch") || showTime > 0) return;
    const std::string_view network = remoteValue("interNetwork");
    if (network == "1") {
        reportVersionCode(runtime(), "InterRequestedTimer");
        startRoutine(showFromSlots(true, false));
    } else if (network == "2") {
        ShowInterstitial_withTimer_Admob_AtSwitch();
    }
}

void AdsManager::ShowInterstitial_withTimer_Admob_AtSwitch() {
    if (!AdAllow() || showTime > 0) return;
    reportVersionCode(runtime(), "InterRequestedTimer");
    startRoutine(showFromSlots(true, false));
}

// ---- banners

void AdsManager::subscribeMaxView(platform::MaxAdViewEvents& events, bool small) {
    using Handler = void (AdsManager::*)(const std::string&, const MaxInfo&);
    using FailHandler = void (AdsManager::*)(const std::string&, const MaxError&);
    // The two MAX banner kinds have the same set of events, so one function wires both and picks
    // the handlers here. Revenue goes to a common handler, which is told the unit id and the
    // format.
    const Handler loaded = small ? &AdsManager::OnBannerAdLoadedEvent : &AdsManager::OnMRecAdLoadedEvent;
    const Handler clicked = small ? &AdsManager::OnBannerAdClickedEvent : &AdsManager::OnMRecAdClickedEvent;
    const FailHandler failed = small ? &AdsManager::OnBannerAdFailedEvent : &AdsManager::OnMRecAdFailedEvent;
    subscribeMax(events.loaded, loaded);
    subscribeMax(events.loadFailed, failed);
    subscribeMax(events.clicked, clicked);
    subscribeMax(events.revenuePaid, &AdsManager::OnAdRevenuePaidEvent);
}

void AdsManager::InitializeBannerAds() {
    platform::MaxSdk* max = maxSdk();
    if (!max || !AdAllow()) return;
    // The flag keeps a repeated start from subscribing twice, which would report each impression's
    // revenue twice.
    if (!maxBannerEventsRegistered_) {
        subscribeMaxView(max->banner, true);
        maxBannerEventsRegistered_ = true;
    }
    max->setBannerWidth(BannerAdUnitId, 468);
    // Creating the banner sets up its place at the top right; ShowSmallBanner decides when it is
    // seen.
    max->createBanner(BannerAdUnitId, platform::MaxAdViewPosition::TopRight);
    max->setBannerBackgroundColor(BannerAdUnitId, alpha);
}

void AdsManager::InitializeMRecAds() {
    platform::MaxSdk* max = maxSdk();
    if (!max || !AdAllow()) return;
    if (!maxMRecEventsRegistered_) {
        subscribeMaxView(max->mrec, false);
        maxMRecEventsRegistered_ = true;
    }
    // The rectangle sits at the bottom right, away from the small banner at the top, so the two
    // can be on screen together.
    max->createMRec(MRecAdUnitId, platform::MaxAdViewPosition::BottomRight);
}

// BannerNotLoaded follows the latest load result; while it is true, ShowSmallBanner does not show
// the MAX banner.
void AdsManager::OnBannerAdLoadedEvent(const std::string&, const MaxInfo&) { BannerNotLoaded = false; }

void AdsManager::OnBannerAdFailedEvent(const std::string&, const MaxError& error) {
    runtime().log().info("Banner ad failed to load with error code: " + std::string(platform::maxErrorCodeName(error.code)));
    BannerNotLoaded = true;
}

void AdsManager::OnBannerAdClickedEvent(const std::string&, const MaxInfo&) {}

// MRECNotLoaded plays the same part for the rectangle in ShowLargeBanner.
void AdsManager::OnMRecAdLoadedEvent(const std::string&, const MaxInfo&) { MRECNotLoaded = false; }

void AdsManager::OnMRecAdFailedEvent(const std::string&, const MaxError& error) {
    runtime().log().info("MRec ad failed to load with error code: " + std::string(platform::maxErrorCodeName(error.code)));
    MRECNotLoaded = true;
}

void AdsManager::OnMRecAdClickedEvent(const std::string&, const MaxInfo&) {}

// Replaces the AdMob small banner with a new view that is already loading but hidden. The handlers
// reach the manager through a Ref, since the view may report after the manager has gone.
void AdsManager::RequestBanner_Admob() {
    platform::AdMobSdk* admob = admobSdk();
    if (!admob || !AdAllow()) return;
    // The old view is destroyed explicitly; dropping the pointer alone would not do so while
    // another owner still held it.
    if (smallBannerView) {
        smallBannerView->destroy();
        smallBannerView.reset();
    }
    smallBannerView = admob->createBannerView(
        admob_BannerID, platform::AdMobAdSize::currentOrientationAnchoredAdaptive(468), platform::AdMobAdPosition::TopRight);
    if (!smallBannerView) return;
    smallBannerView->loadAd(platform::AdMobAdRequest{});
    Ref<AdsManager> self(this);
    smallBannerView->onAdPaid.subscribe([self](const platform::AdMobAdValue& value) {
        if (self) self->reportAdmobRevenue("BANNER", self->admob_BannerID, value);
    });
    // Hidden straight after the load request, so the ad waits for ShowSmallBanner_Admob however
    // soon it arrives. An index of 0 in smallBannerAt means that no banner is up.
    smallBannerView->hide();
    smallBannerAt = 0;
    smallBannerView->onBannerAdLoadFailed.subscribe([self](const platform::AdMobLoadAdError& error) {
        if (self) self->runtime().log().error("Banner view failed to load an ad with error : " + error.toString());
    });
    // The handler is stored in the view itself, so a shared pointer here would form a cycle and
    // keep the view alive; a weak one does not.
    smallBannerView->onBannerAdLoaded.subscribe([self, view = std::weak_ptr(smallBannerView)] {
        if (auto v = view.lock(); self && v)
            self->runtime().log().info("Banner view loaded an ad with response : " + v->responseInfo().toString());
    });
}

// The same replacement for the medium rectangle, with its own unit id and a place at the bottom
// right.
void AdsManager::RequestLargeBanner_Admob() {
    platform::AdMobSdk* admob = admobSdk();
    if (!admob || !AdAllow()) return;
    if (largeBannerView) {
        largeBannerView->destroy();
        largeBannerView.reset();
    }
    largeBannerView = admob->createBannerView(admob_LargeBannerID, platform::AdMobAdSize::mediumRectangle(),
                                              platform::AdMobAdPosition::BottomRight);
    if (!largeBannerView) return;
    largeBannerView->loadAd(platform::AdMobAdRequest{});
    Ref<AdsManager> self(this);
    // Reported as "BANNER", the same ad type as the small one; a separate type for the rectangle
    // exists for MAX alone, as adTypeNumber shows.
    largeBannerView->onAdPaid.subscribe([self](const platform::AdMobAdValue& value) {
        if (self) self->reportAdmobRevenue("BANNER", self->admob_LargeBannerID, value);
    });
    largeBannerView->hide();
    largeBannerAt = 0;
    largeBannerView->onBannerAdLoadFailed.subscribe([self](const platform::AdMobLoadAdError& error) {
        if (self) self->runtime().log().error("Banner view failed to load an ad with error : " + error.toString());
    });
}

// bannerAd widens the places step by step: "1" allows index 2 only, "2" and "3" allow 1 and 2, and
// other values allow none. The difference between "2" and "3" lies in smallBannerBesideLarge.
bool AdsManager::smallBannerAllowedAt(int index) {
    const std::string_view banner = remoteValue("bannerAd");
    if (index == 2) return banner == "1" || banner == "2" || banner == "3";
    if (index == 1) return banner == "2" || banner == "3";
    return false;
}

void AdsManager::ShowSmallBanner(int index) {
    if (!AdAllow() || !smallBannerAllowedAt(index)) return;
    const std::string_view network = remoteValue("smllBnrNetwork");
    if (network == "1") {
        platform::MaxSdk* max = maxSdk();
        // A banner that failed to load waits for its next ad.
        if (!max || BannerNotLoaded) return;
        max->showBanner(BannerAdUnitId);
        // Recorded only once the banner has really been asked for, so the early returns above
        // leave the previous place in the field.
        smallBannerAt = index;
    } else if (network == "2") {
        ShowSmallBanner_Admob(index);
    }
}

void AdsManager::ShowSmallBanner_Admob(int index) {
    if (!AdAllow() || !smallBannerAllowedAt(index) || !smallBannerView) return;
    smallBannerView->hide();
    smallBannerView->show();
    smallBannerAt = index;
}

// Not behind AdAllow: a banner that is up has to be removable after the connection drops or the
// player becomes ad-free.
void AdsManager::HideSmallBanner() {
    const std::string_view network = remoteValue("smllBnrNetwork");
    if (network == "1") {
        if (platform::MaxSdk* max = maxSdk()) max->hideBanner(BannerAdUnitId);
        smallBannerAt = 0;
    } else if (network == "2") {
        HideSmallBanner_Admob();
    }
}

void AdsManager::HideSmallBanner_Admob() {
    if (!smallBannerView) return;
    smallBannerView->hide();
    smallBannerAt = 0;
}

// Settles the small banner when the large one is requested: "1" and "2" allow one of them at a
// time, "3" keeps both, and other values leave the small banner as it is.
void AdsManager::smallBannerBesideLarge(int index) {
    const std::string_view banner = remoteValue("bannerAd");
    if (banner == "1" || banner == "2") HideSmallBanner();
    else if (banner == "3") ShowSmallBanner(index);
}

void AdsManager::ShowLargeBanner(int index) {
    const std::string_view network = remoteValue("rectBnrNetwork");
    // AdMob's own operation settles the small banner beside it, as a direct call does.
    if (network == "2") return ShowLargeBanner_Admob(index);
    if (!AdAllow()) return;
    smallBannerBesideLarge(index);
    // Comes after the small banner has been settled, so switching the rectangle off does not
    // change what happens to the small one.
    if (remoteValue("RectBanner") == "0") return;
    if (network == "1") {
        platform::MaxSdk* max = maxSdk();
        if (!max || MRECNotLoaded) return;
        max->showMRec(MRecAdUnitId);
        largeBannerAt = index;
    }
}

// Settles the small banner itself, which is why ShowLargeBanner hands over to it before doing that
// step.
void AdsManager::ShowLargeBanner_Admob(int index) {
    if (!AdAllow()) return;
    smallBannerBesideLarge(index);
    if (remoteValue("RectBanner") == "0" || !largeBannerView) return;
    largeBannerView->show();
    largeBannerAt = index;
}

// Like HideSmallBanner, this works without asking AdAllow, so the rectangle can be taken down in
// every state of the gate.
void AdsManager::HideLargeBanner() {
    const std::string_view network = remoteValue("rectBnrNetwork");
    if (network == "1") {
        if (platform::MaxSdk* max = maxSdk()) max->hideMRec(MRecAdUnitId);
        largeBannerAt = 0;
    } else if (network == "2") {
        HideLargeBanner_Admob();
    }
}

void AdsManager::HideLargeBanner_Admob() {
    if (!largeBannerView) return;
    largeBannerView->hide();
    largeBannerAt = 0;
}

// ---- banners after an interstitial

void AdsManager::HandlePostAdBanners(int index, int adPlacement) {
    // The index is the one given to ShowInterstitial. mainShowRoutine has hidden both banners, so
    // a moment without a case here, such as 7 at launch, leaves the screen without them.
    switch (index) {
        case 1: HandleIndex1Banners(adPlacement); break;
        case 2: HandleIndex2Banners(); break;
        case 3: ShowLargeBanner(2); break;
        case 4:
            ShowLargeBanner(2);
            if (remoteValue("bannerAd") == "3") ShowSmallBanner(2);
            break;
        case 6: ShowSmallBanner(2); break;
        default: break;
    }
}

void AdsManager::HandleIndex1Banners(int adPlacement) {
    // The order matters for bannerAd "2": the large banner hides the small one, and the line below
    // brings it back, so placement 4 ends with both requested.
    if (adPlacement == 4) ShowLargeBanner(1);
    const std::string_view banner = remoteValue("bannerAd");
    if (banner == "2" || banner == "3") ShowSmallBanner(1);
}

void AdsManager::HandleIndex2Banners() {
    if (remoteValue("freeitem") == "1") HideLargeBanner();
    else ShowLargeBanner(2);
    bool allBikesOwned = true;
    // Bikes 2 to 6 each have a key that reads 1 once owned; a single other value makes the result
    // false. With all five owned the banner is shown even when freeitem has just hidden it.
    for (int bike = 2; bike <= 6; ++bike) allBikesOwned = allBikesOwned && PlayerPrefs::GetInt(bikeLockKey(bike)) == 1;
    if (allBikesOwned) ShowLargeBanner(2);
}

// ---- the next-level transition

void AdsManager::OnNextLoading(int lvlNo) {
    // Chooses what covers the step to the next level. The values here have to stay in line with
    // nextSceneRoutine, which reads the same key to choose the wait and the scene.
    const std::string_view onNext = remoteValue("OnNextAd");
    if (onNext == "1") {
        // Levels alternate: after level 4 the large banner appears, after level 5 an interstitial.
        if (lvlNo % 2 == 0) ShowLargeBanner(2);
        else ShowInterstitial(3, 0);
    } else if (onNext == "2") {
        ShowInterstitial(3, 0);
    } else if (onNext == "3") {
        ShowInterstitial(3, 0);
        Nextadcheck = true;
    } else if (onNext == "4") {
        Nextadcheck = true;
    }
}

void AdsManager::LoadNextScene(int lvlNo) { startRoutine(nextSceneRoutine(lvlNo)); }

// Waits, then loads the next scene. OnNextAd "3" and "4" lead to the menu; the other values load
// the gameplay scene, an unknown one after a warning.
Routine AdsManager::nextSceneRoutine(int lvlNo) {
    const std::string_view onNext = remoteValue("OnNextAd");
    if (onNext == "3" || onNext == "4") {
        // "3" has requested an interstitial in OnNextLoading and gets 6 seconds; "4" has not and
        // gets 3.
        co_await waitSeconds(onNext == "3" ? 6 : 3);
        HideLargeBanner();
        Nextadcheck = true;
        runtime().scenes().loadScene(scene::kMenu);
        co_return;
    }
    double wait = 3;
    // The longer wait goes with the cases in which OnNextLoading asked for an interstitial: "2"
    // for every level, "1" for odd ones. Level 5 under "1" waits 6 seconds, level 4 waits 3.
    if (onNext == "2" || (onNext == "1" && lvlNo % 2 != 0)) wait = 6;
    else if (onNext != "0" && onNext != "1")
        runtime().log().warning(fmt::format("LoadNextScene: OnNextAd \"{}\" is not one the game knows; the next "
                                            "level loads after {} s",
                                            onNext, wait));
    co_await waitSeconds(wait);
    runtime().scenes().loadScene(scene::kGameplay);
}

// ---- the daily panels' buttons

void AdsManager::ShowDailyReward() { show(dailyrewardspanel, true); }

// Leaving the panel is an occasion for a timed ad; its index 1 brings up the small banner if
// bannerAd is "2" or "3", even while the cooldown blocks the ad.
void AdsManager::Dailyrewards_back() {
    show(dailyrewardspanel, false);
    ShowInterstitial_withTimer(1);
}

// This panel is opened by setting its scale to full size, whereas the reward panel above goes
// through show().
void AdsManager::ShowDailySpin() {
    if (dailyspinpanel) dailyspinpanel->transform().setLocalScale({1, 1, 1});
}

// ---- MAX interstitial slots

void AdsManager::initMaxSlot(int n) {
    if (!AdAllow()) return;
    const SlotFields& s = slot(n);
    platform::MaxSdk* max = maxSdk();
    if (!max) return;
    // Subscribed once for each slot, before the first load, so its answer finds a handler. A
    // repeated start skips to the load.
    if (!(this->*s.maxRegistered)) {
        subscribeMax(max->interstitial.loaded, s.onLoaded);
        subscribeMax(max->interstitial.hidden, s.onDismissed);
        subscribeMax(max->interstitial.loadFailed, s.onFailed);
        subscribeMax(max->interstitial.revenuePaid, s.onPaid);
        subscribeMax(max->interstitial.displayed, s.onDisplay);
        subscribeMax(max->interstitial.displayFailed, s.onDisplayFailed);
        this->*s.maxRegistered = true;
    }
    loadMaxSlot(n);
}

// Requests an ad for slot n unless one is loaded or already on its way. That makes it harmless to
// call from the walk, the retry, the watchdog and the closing handler alike.
void AdsManager::loadMaxSlot(int n) {
    const SlotFields& s = slot(n);
    platform::MaxSdk* max = maxSdk();
    if (!max || this->*s.maxLoaded || this->*s.request) return;
    stopRoutine(maxWatchdogs_[size_t(n)]);
    reportVersionCode(runtime(), s.requestLoad);
    // Set before the SDK call: an answer delivered during the call then clears the flag, instead
    // of being overwritten by it.
    this->*s.request = true;
    max->loadInterstitial(this->*s.maxId);
    // A watchdog delay that does not parse leaves the request to its answer alone.
    if (auto delay = parsedRemote<float>(runtime().log(), s.loadTimerKey, "LoadInterstitial_Max"))
        maxWatchdogs_[size_t(n)] = startRoutine(maxWatchdog(n, *delay));
}

// Covers a request that gets no answer. After the delay it clears the flag and loads again, which
// starts a new watchdog, so an unanswered slot keeps asking at this interval.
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
    // Without this the load below would take the old request for one still running and return at
    // once.
    this->*s.request = false;
    loadMaxSlot(n);
}

void AdsManager::maxLoaded(int n, const std::string& id) {
    const SlotFields& s = slot(n);
    // The event reaches the handlers of all three slots; the id picks out the one it belongs to.
    if (id != this->*s.maxId) return;
    this->*s.request = false;
    // A success starts the retry delays from the beginning again.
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
    // The watchdog may still be waiting as well. Whichever comes first sets the request flag, and
    // the other then finds a request running and does nothing.
    scheduleRetry(n, s.loadMax);
}

// Calls the given load operation again after a delay that doubles with each failure in a row.
void AdsManager::scheduleRetry(int n, void (AdsManager::*load)()) {
    int& retries = this->*slot(n).retry;
    ++retries;
    // The counter is raised first, so the delays are 2, 4, 8, 16, 32 and 64 seconds, and 64 from
    // then on.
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
    // takeSlot has cleared both the loaded mark and the request flag, so this load goes through
    // and replaces the ad that could not be shown.
    loadMaxSlot(n);
    reportVersionCode(runtime(), s.displayFailed);
}

void AdsManager::maxHidden(int n, const std::string& id) {
    const SlotFields& s = slot(n);
    if (id != this->*s.maxId) return;
    // The cooldowns and the return-to-app permission are handled before the refill, as they count
    // from the moment of closing.
    interstitialDismissed();
    loadMaxSlot(n);
    reportVersionCode(runtime(), s.closed);
}

void AdsManager::maxPaid(int n, const std::string& id, const MaxInfo& impression) {
    const SlotFields& s = slot(n);
    // Keeps revenue from being counted three times, since each slot's handler hears of the
    // payment.
    if (id != this->*s.maxId) return;
    reportMaxRevenue(id, impression);
    reportVersionCode(runtime(), s.paid);
}

// ---- AdMob interstitial slots

bool AdsManager::admobReady(int n) const {
    const AdMobInterstitial& ad = this->*slot(n).admobAd;
    // Holding an ad is not enough: one that has been shown stays in the field until its
    // replacement arrives, and canShowAd tells the two apart.
    return ad && ad->canShowAd();
}

// The AdMob counterpart of loadMaxSlot, with readiness taken from the ad object instead of a flag.
void AdsManager::loadAdmobSlot(int n) {
    const SlotFields& s = slot(n);
    if (this->*s.request || admobReady(n)) return;
    stopRoutine(admobWatchdogs_[size_t(n)]);
    this->*s.request = true;
    // This may return without sending a request, for example while offline. The flag then stays
    // set until the watchdog clears it and tries again.
    rawAdmobLoad(n);
    if (auto delay = parsedRemote<float>(runtime().log(), s.loadTimerKey, "loadInter_Admob"))
        admobWatchdogs_[size_t(n)] = startRoutine(admobWatchdog(n, *delay));
}

void AdsManager::rawAdmobLoad(int n) {
    const SlotFields& s = slot(n);
    platform::AdMobSdk* admob = admobSdk();
    if (!admob || !isConnectedToInternet || !IsInitialize) return;
    // The spent ad is destroyed before the next one is requested, so a slot holds one ad at most.
    if (AdMobInterstitial& held = this->*s.admobAd) {
        held->destroy();
        held.reset();
    }
    reportVersionCode(runtime(), s.requestLoad);
    // The answer can arrive after the manager has gone, hence the Ref; the slot number travels
    // along because the callback does not name the slot.
    admob->loadInterstitial(this->*s.admobId, platform::AdMobAdRequest{},
                            [self = Ref<AdsManager>(this), n](AdMobInterstitial ad, const platform::AdMobLoadAdError* e) {
                                if (self) self->admobLoadCompleted(n, std::move(ad), e);
                            });
}

// Files the answer to a load in slot n. A failure frees the request flag and schedules a retry; a
// success stores the ad and attaches its handlers.
void AdsManager::admobLoadCompleted(int n, AdMobInterstitial ad, const platform::AdMobLoadAdError* error) {
    const SlotFields& s = slot(n);
    // Either sign counts as a failure, an error or an empty ad, so the code below can rely on
    // having an ad.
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

// Works as maxWatchdog does: a ready ad just gets its flag cleared, otherwise the request is
// written off and sent again.
Routine AdsManager::admobWatchdog(int n, float delay) {
    co_await waitRealSeconds(delay);
    const SlotFields& s = slot(n);
    // loadAdmobSlot stops the routine stored here, and at this point that would be the running
    // one, so the handle is dropped first.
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
    ad->onAdPaid.subscribe([self, n](const platform::AdMobAdValue& value) {
        if (!self) return;
        self->reportAdmobRevenue("INTER", self.get()->*slot(n).admobId, value);
        reportVersionCode(self->runtime(), slot(n).paid);
    });
    // By now the ad has been used and takeSlot has cleared the request flag, so the load asks for
    // a new ad rather than returning early.
    ad->onAdFullScreenContentClosed.subscribe([self, n] {
        if (!self) return;
        self->interstitialDismissed();
        self->loadAdmobSlot(n);
        reportVersionCode(self->runtime(), slot(n).closed);
    });
    // Refills the slot as closing does, but starts no cooldown, because the player saw no ad.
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

// ---- ad revenue

namespace {

/// SolarEngine's ad-type number of a format text; MAX and AdMob differ only in the medium rectangle.
int adTypeNumber(std::string_view format, bool max, Log& log) {
    if (format == "REWARDED") return 1;
    if (format == "AppOpen") return 2;
    if (format == "INTER") return 3;
    if (format == "BANNER") return 5;
    // Only MAX names the medium rectangle as a format of its own; AdMob's comes in as "BANNER" and
    // therefore counts as 5.
    if (max && format == "MREC") return 10;
    log.warning(fmt::format("Unknown ad format: {}", format));
    // An unknown format is still sent, with type 0, so its revenue is not dropped.
    return 0;
}

// Fills the record common to both networks. ecpm must already be the revenue for a thousand
// impressions in US dollars, since nothing is converted here.
platform::SolarEngineImpression impressionRecord(const char* platform, const char* mediation, const std::string& adUnitId,
                                                 int adType, double ecpm) {
    platform::SolarEngineImpression record;
    record.ad_platform = platform;
    record.mediation_platform = mediation;
    record.ad_id = adUnitId;
    record.ad_type = adType;
    record.ad_ecpm = ecpm;
    record.currency_type = "USD";
    record.is_rendered = true;
    return record;
}

// Writes the parameters for the log as "[name=value, name=value]".
std::string parameterText(std::span<const platform::FirebaseParameter> parameters) {
    std::string out = "[";
    for (const auto& p : parameters) {
        // The text starts as "[", so a length above 1 means that an entry is already there and a
        // comma is needed.
        if (out.size() > 1) out += ", ";
        out += p.name + "=";
        std::visit([&](const auto& v) {
            // Strings go in as they are, while the numeric alternatives are formatted; the branch
            // is settled at compile time for each type in the variant.
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>) out += v;
            else out += fmt::format("{}", v);
        }, p.value);
    }
    return out + "]";
}

}  // namespace

// Starts the revenue analytics. Without the SDK it does nothing, and Initailize_Ad catches what it
// throws.
void AdsManager::InitSE() {
    platform::SolarEngine* se = runtime().service<GamePlatform>().solarEngine();
    if (!se) return;
    // The early step comes before initSeSdk and uses the same key.
    se->preInitSeSdk(solarEngineKey);
    platform::SolarEngineConfig config;
    config.logEnabled = true;
    config.isGDPRArea = false;
    config.initCompleted = [self = Ref<AdsManager>(this)](int code) {
        if (self) self->onInitCallback(code);
    };
    se->initSeSdk(solarEngineKey, config);
}

void AdsManager::onInitCallback(int code) { runtime().log().info(fmt::format("Solar Engine Init Code: {}", code)); }

// Used for the formats with a single ad unit (banner, rectangle, app-open and rewarded), so it
// needs no comparison of ids. The interstitial slots go through maxPaid instead.
void AdsManager::OnAdRevenuePaidEvent(const std::string& adUnitId, const MaxInfo& impression) {
    reportMaxRevenue(adUnitId, impression);
}

void AdsManager::reportMaxRevenue(const std::string& adUnitId, const MaxInfo& impression) {
    const platform::FirebaseParameter parameters[] = {
        {"ad_platform", std::string("AppLovin")},      {"ad_source", impression.networkName},
        {"ad_unit_name", impression.adUnitIdentifier}, {"ad_format", impression.adFormat},
        {"value", impression.revenue},                 {"currency", std::string("USD")},
    };
    // Firebase receives the revenue of this one impression, whereas SolarEngine below gets it
    // multiplied up to a thousand: 0.002 dollars here becomes 2.0 there.
    if (platform::FirebaseAnalytics* firebase = runtime().service<GamePlatform>().firebase())
        firebase->logEvent("ad_impression", parameters);
    runtime().log().info("ad_impression  " + parameterText(parameters));
    // MAX's revenue per thousand, in single precision as the network's own figure is.
    TrackAdImpression(impression.adFormat, adUnitId, {}, float(impression.revenue) * 1000.0f);
}

void AdsManager::reportAdmobRevenue(const char* adtype, const std::string& adUnitId,
                                    const platform::AdMobAdValue& value) {
    // AdMob states the value in millionths of the currency unit: 2500 becomes 0.0025 for this
    // impression and 2.5 for a thousand.
    TrackAdmobImpression(adtype, adUnitId, double(value.value) / 1000000.0 * 1000.0);
}

void AdsManager::TrackAdImpression(const std::string& adtype, const std::string& adUnitId, const std::string&,
                                   float Ecpm) {
    sendImpression(impressionRecord("MAX", "MAX", adUnitId, adTypeNumber(adtype, true, runtime().log()), Ecpm),
                   "Sending Ad Impression to Solar Engine:", "TrackAdImpressionSend");
}

// Ads served by AdMob directly have no mediation layer, so that field reads "None", where the MAX
// variant names MAX twice.
void AdsManager::TrackAdmobImpression(const std::string& adtype, const std::string& adUnitId, double Ecpm) {
    sendImpression(impressionRecord("AdMob", "None", adUnitId, adTypeNumber(adtype, false, runtime().log()), Ecpm),
                   "SolarEngine → Direct AdMob Impression Sent:", "TrackAdmobImpressionSend");
}

void AdsManager::sendImpression(const platform::SolarEngineImpression& record, const char* heading, const char* sent) {
    Log& log = runtime().log();
    log.error(heading);
    log.error(" - ad_platform: " + record.ad_platform);
    log.error(" - mediation_platform: " + record.mediation_platform);
    log.error(" - ad_id: " + record.ad_id);
    log.error(fmt::format(" - ad_type: {}", record.ad_type));
    log.error(fmt::format(" - ad_ecpm: {}", record.ad_ecpm));
    log.error(" - currency_type: " + record.currency_type);
    // In a session without SolarEngine the record goes no further than the log.
    if (platform::SolarEngine* se = runtime().service<GamePlatform>().solarEngine()) se->trackAdImpression(record);
    log.error(sent);
}

// ---- app-open and return-to-app ads

bool AdsManager::openAdLevelReached() const {
    // levelWiseOpenAdIndex is filled in when the networks start, so this is meaningful after that.
    // A threshold of 3 needs a stored level of 4, because the first level counts as 0.
    return PlayerPrefs::GetInt(PrefKeys::_CAMPIAGN_UNLOCKED_LEVELS_PP, 1) - 1 >= levelWiseOpenAdIndex;
}

void AdsManager::startCooldowns() {
    // They run on the manager, so the start-up screen closing does not freeze them at full length.
    stopRoutine(cooldowns_[0]);
    // Both old waits are stopped before new ones begin; a leftover wait would set its gate to 0 at
    // the old time and cut the new cooldown short.
    stopRoutine(cooldowns_[1]);
    cooldowns_[0] = startRoutine(DecreaseAddelay());
    cooldowns_[1] = startRoutine(DecreaseAddelay2());
}

// The launch moment. openAd "1" shows an app-open ad, "2" an interstitial instead, and both need
// the player to have reached the threshold level.
void AdsManager::ShowAppOpen() {
    if (!AdAllow()) return;
    const std::string_view openAd = remoteValue("openAd");
    const std::string_view network = remoteValue("openAdNetwork");
    if (network == "1" && openAdLevelReached()) {
        if (openAd == "1") {
            reportVersionCode(runtime(), "AppOpenCalled");
            platform::MaxSdk* max = maxSdk();
            if (max && max->isAppOpenAdReady(AppOpenAdUnitId)) {
                reportVersionCode(runtime(), "AppOpenDisplayed");
                clearAppSwitchPermission();
                max->showAppOpenAd(AppOpenAdUnitId);
            } else if (remoteValue("AppSwitch") == "1") {
                // Too late for this launch, but the ad can serve a later return to the app, so it
                // is requested only when AppSwitch uses such ads.
                RequestAppOpenAd_Max();
            }
        } else if (openAd == "2") {
            // Moment 7 has no case in HandlePostAdBanners, so the banners stay hidden after this
            // ad.
            ShowInterstitial(7, 0);
        }
    }
    // The AdMob launch ad is loaded and shown by the AdMob start itself.
    if (network == "2" && openAdLevelReached() && openAd == "2") ShowInterstitial(7, 0);
}

// Runs on focus changes and acts on gaining it. The permission is false from the moment an ad is
// taken until 2 seconds after it closes, which keeps one ad's closing from opening the next.
void AdsManager::onApplicationFocus(bool focused) {
    if (!focused || !isOpenAdAllow) return;
    const std::string_view appSwitch = remoteValue("AppSwitch");
    if (appSwitch == "1") ShowAppOpenSwitch();
    else if (appSwitch == "2") ShowInterstitial_withTimer_AtSwitch();
    else if (appSwitch == "3") ShowInterstitial_AtSwitch();
}

void AdsManager::ShowAppOpenSwitch() {
    if (!AdAllow()) return;
    reportVersionCode(runtime(), "AppOpenCalled");
    // Every choice other than MAX goes to AdMob, which does its own test of readiness.
    if (remoteValue("openAdNetwork") != "1") {
        ShowAppOpenAd_Admob();
        return;
    }
    platform::MaxSdk* max = maxSdk();
    if (max && max->isAppOpenAdReady(AppOpenAdUnitId)) {
        clearAppSwitchPermission();
        reportVersionCode(runtime(), "AppOpenDisplayed");
        max->showAppOpenAd(AppOpenAdUnitId);
    } else {
        // Nothing is shown on this return; the request prepares an ad for the next one.
        RequestAppOpenAd_Max();
    }
}

void AdsManager::RequestAppOpenAd_Max() {
    platform::MaxSdk* max = maxSdk();
    if (!max || !AdAllow()) return;
    // Guards against double subscription, because this is called again whenever no ad was ready at
    // launch or on a return.
    if (!maxOpenEventsRegistered) {
        subscribeMax(max->appOpen.hidden, &AdsManager::OnAppOpenDismissedEvent);
        subscribeMax(max->appOpen.displayed, &AdsManager::OnAppOpenDisplayedEvent);
        subscribeMax(max->appOpen.loadFailed, &AdsManager::OnAppOpeFailedEvent);
        subscribeMax(max->appOpen.revenuePaid, &AdsManager::OnAdRevenuePaidEvent);
        maxOpenEventsRegistered = true;
    }
    LoadAppOpenAd();
}

void AdsManager::LoadAppOpenAd() {
    if (platform::MaxSdk* max = maxSdk(); max && AdAllow()) max->loadAppOpenAd(AppOpenAdUnitId);
}

void AdsManager::OnAppOpenDismissedEvent(const std::string&, const MaxInfo&) {
    fullScreenClosed();
    // The next ad is loaded only if a return to the app can use it; the launch ad alone needs no
    // successor.
    if (remoteValue("AppSwitch") == "1") LoadAppOpenAd();
}

void AdsManager::OnAppOpenDisplayedEvent(const std::string&, const MaxInfo&) {}

void AdsManager::OnAppOpeFailedEvent(const std::string&, const MaxError&) {
    // Retries wait the fixed loadTimer and not a growing delay. Without AppSwitch "1" a failed
    // load is left alone.
    if (remoteValue("AppSwitch") != "1") return;
    if (auto delay = parsedRemote<float>(runtime().log(), "loadTimer", "OnAppOpeFailedEvent"))
        runtime().tweens().delayedCall(this, *delay, [this] { LoadAppOpenAd(); });
}

bool AdsManager::appOpenFresh() const {
    constexpr double kAppOpenLifetime = 4 * 3600;
    // An ad loaded at 100 seconds can be shown until 14500, four hours later. The unscaled clock
    // is used so that a stopped time scale does not make the ad look younger.
    return appOpen && runtime().time().unscaledTime - appOpenLoadedAt_ < kAppOpenLifetime;
}

void AdsManager::LoadShowAppOpenAd_Admob() { loadAdmobAppOpen(true); }

void AdsManager::LoadAppOpenAd_Admob() { loadAdmobAppOpen(false); }

// One loader for two uses: at launch the ad is shown as soon as it arrives, otherwise it is kept
// for a return to the app.
void AdsManager::loadAdmobAppOpen(bool showWhenLoaded) {
    platform::AdMobSdk* admob = admobSdk();
    if (!admob || !AdAllow()) return;
    // The choice to show is captured with the request, so loads of both kinds can be under way
    // without mixing up their answers.
    admob->loadAppOpen(
        admob_AppOpenID, platform::AdMobAdRequest{},
        [self = Ref<AdsManager>(this), showWhenLoaded](AdMobAppOpen ad, const platform::AdMobLoadAdError* error) {
            if (!self) return;
            if (!ad || error) {
                self->runtime().log().error("app open1 ad failed to load an ad with error : " +
                                            (error ? error->toString() : std::string()));
                // The launch's load-and-show never retries.
                if (showWhenLoaded || remoteValue("AppSwitch") != "1") return;
                if (auto delay = parsedRemote<float>(self->runtime().log(), "loadTimer", "LoadAppOpenAd_Admob"))
                    self->runtime().tweens().delayedCall(self.get(), *delay,
                                                         [a = self.get()] { a->LoadAppOpenAd_Admob(); });
                return;
            }
            self->appOpen = ad;
            // The time of arrival starts the four-hour life that appOpenFresh measures, and has to
            // be set before ShowAppOpenAd_Admob tests it.
            self->appOpenLoadedAt_ = self->runtime().time().unscaledTime;
            self->RegisterEventHandlers(ad);
            if (showWhenLoaded) self->ShowAppOpenAd_Admob();
        });
}

// Shows the held ad if it is still fresh. An ad that is absent or too old leads to a new load,
// again only where AppSwitch makes use of it.
void AdsManager::ShowAppOpenAd_Admob() {
    if (adsUnlocked()) return;
    if (appOpenFresh()) {
        reportVersionCode(runtime(), "AppOpenDisplayed");
        clearAppSwitchPermission();
        appOpen->show();
    } else if (remoteValue("AppSwitch") == "1") {
        LoadAppOpenAd_Admob();
    }
}

void AdsManager::RegisterEventHandlers(const AdMobAppOpen& ad) {
    Ref<AdsManager> self(this);
    ad->onAdPaid.subscribe([self](const platform::AdMobAdValue& value) {
        if (self) self->reportAdmobRevenue("AppOpen", self->admob_AppOpenID, value);
    });
    // Closing restores the return-to-app permission after its delay and fetches the next ad if
    // returns are to show one.
    ad->onAdFullScreenContentClosed.subscribe([self] {
        if (!self) return;
        self->fullScreenClosed();
        if (remoteValue("AppSwitch") == "1") self->LoadAppOpenAd_Admob();
    });
    ad->onAdFullScreenContentFailed.subscribe([self](const platform::AdMobAdError& error) {
        if (self)
            self->runtime().log().error("App open ad failed to open full screen content with error : " +
                                        error.toString());
    });
}

// ---- rewarded ads

void AdsManager::ShowRewardedAd() {
    // The ad-free state does not stop rewarded ads: they are what the player asks for.
    if (!IsInitialize || !isConnectedToInternet) {
        startRoutine(NoAd());
        return;
    }
    // Any value but "0" pays rewards through the interstitial slots, and the rewarded units are
    // then not used by this button.
    if (remoteValue("rewardedState") != "0") {
        ShowInterstitial_Rewarded();
        return;
    }
    reportVersionCode(runtime(), "RewardedCalled");
    const std::string_view network = remoteValue("rewardNetwork");
    if (network == "1") {
        platform::MaxSdk* max = maxSdk();
        if (!max || !max->isRewardedAdReady(RewardedAdUnitId)) {
            // The player gets the notice at once, while the load makes a later attempt more likely
            // to succeed.
            LoadRewardedAd_Max();
            startRoutine(NoAd());
            return;
        }
        reportVersionCode(runtime(), "RewardedDisplayed");
        clearAppSwitchPermission();
        // Frees the flag so that the load after the ad has closed is not taken for one already
        // running.
        IsReward_InSession = false;
        // MAX pays as the ad opens; closing it early takes nothing back.
        userEarnedReward();
        max->showRewardedAd(RewardedAdUnitId);
    } else if (network == "2") {
        ShowRewardedAd_Admob();
    }
}

// Shows the held AdMob ad and pays in the reward callback, unlike the MAX path, which pays before
// the ad opens.
void AdsManager::ShowRewardedAd_Admob() {
    if (!isConnectedToInternet || !IsInitialize) {
        startRoutine(NoAd());
        return;
    }
    if (!rewardedAd) {
        startRoutine(NoAd());
        LoadAdmobReward();
        return;
    }
    // A held ad that cannot be shown is one already used whose replacement is pending; the press
    // is ignored without a notice.
    if (!rewardedAd->canShowAd()) return;
    reportVersionCode(runtime(), "RewardedDisplayed");
    clearAppSwitchPermission();
    IsReward_InSession = false;
    // One grant per ad, however often or late the network reports the reward.
    rewardedAd->show([self = Ref<AdsManager>(this), paid = false](const platform::AdMobReward& reward) mutable {
        if (!self || paid) return;
        paid = true;
        self->runtime().log().info(fmt::format("Rewarded ad granted a reward: {} {}", reward.amount, reward.type));
        self->userEarnedReward();
    });
}

// Gives the reward through an interstitial. It uses walkSlots directly and not showFromSlots,
// because it must know whether an ad was found before it pays.
void AdsManager::ShowInterstitial_Rewarded() {
    reportVersionCode(runtime(), "InterRequestBig");
    if (!IsInitialize || !isConnectedToInternet) {
        startRoutine(NoAd());
        return;
    }
    const std::string_view network = remoteValue("interNetwork");
    if (network != "1" && network != "2") return;
    reportVersionCode(runtime(), "InterRequested");
    reportVersionCode(runtime(), "RewardedCalled");
    const SlotPick pick = walkSlots(false);
    if (!pick.slot) {
        // The notice comes up when all slots were empty, not when the walk ended at a used AdMob
        // ad.
        if (pick.allEmpty) startRoutine(NoAd());
        return;
    }
    // Taken as untimed, so closing this ad does not arm the adDelay cooldown.
    takeSlot(*pick.slot, false);
    reportVersionCode(runtime(), "RewardedDisplayed");
    reportSlotReady(*pick.slot, false);
    // Paid before the ad opens, since an interstitial reports no reward of its own.
    userEarnedReward();
    showSlot(*pick.slot);
}

// Shared by app-open and rewarded ads of both networks. Unlike interstitialDismissed it ignores
// the timer flags, so cooldowns restart here only through resetTimer.
void AdsManager::fullScreenClosed() {
    ResetTime();
    stopRoutine(appSwitchPermission_);
    appSwitchPermission_ = startRoutine(AllowAppswitch());
}

// Tests connection and start-up by itself instead of calling AdAllow, which would refuse in the
// ad-free state.
void AdsManager::RequestRewardedAds_Max() {
    platform::MaxSdk* max = maxSdk();
    if (!max || !isConnectedToInternet || !IsInitialize) return;
    if (!maxRewardedEventsRegistered) {
        subscribeMax(max->rewarded.loaded, &AdsManager::OnRewardedAdLoadedEvent);
        subscribeMax(max->rewarded.hidden, &AdsManager::OnRewardedAdDismissedEvent);
        subscribeMax(max->rewarded.receivedReward, &AdsManager::OnRewardedAdReceivedRewardEvent);
        subscribeMax(max->rewarded.loadFailed, &AdsManager::OnRewardedAdFailedEvent);
        subscribeMax(max->rewarded.displayed, &AdsManager::OnRewardedAdDisplayEvent);
        subscribeMax(max->rewarded.revenuePaid, &AdsManager::OnAdRevenuePaidEvent);
        maxRewardedEventsRegistered = true;
    }
    LoadRewardedAd_Max();
}

// Asks for a rewarded ad unless one is ready or requested. IsReward_InSession marks the open
// request, and the watchdog frees it when no answer comes.
void AdsManager::LoadRewardedAd_Max() {
    platform::MaxSdk* max = maxSdk();
    if (!max || !isConnectedToInternet || !IsInitialize || IsReward_InSession ||
        max->isRewardedAdReady(RewardedAdUnitId))
        return;
    stopRoutine(maxRewardedWatchdog_);
    IsReward_InSession = true;
    max->loadRewardedAd(RewardedAdUnitId);
    if (auto delay = parsedRemote<float>(runtime().log(), "loadTimer", "LoadRewardedAd_Max"))
        maxRewardedWatchdog_ = startRoutine(ResetRequestFlagRewarded(*delay));
}

Routine AdsManager::ResetRequestFlagRewarded(float delay) {
    co_await waitRealSeconds(delay);
    // The handle is dropped because LoadRewardedAd_Max stops whatever is stored there, and that
    // would be this very routine.
    maxRewardedWatchdog_ = {};
    platform::MaxSdk* max = maxSdk();
    const bool ready = max && max->isRewardedAdReady(RewardedAdUnitId);
    // Cleared in both cases: a ready ad needs no request, and without one the next line must be
    // free to ask again.
    IsReward_InSession = false;
    if (!ready) LoadRewardedAd_Max();
}

void AdsManager::OnRewardedAdLoadedEvent(const std::string&, const MaxInfo&) {
    IsReward_InSession = false;
    retryAttemptRW = 0;
}

void AdsManager::OnRewardedAdFailedEvent(const std::string&, const MaxError& error) {
    runtime().log().info("Rewarded ad failed to load with error code: " + std::string(platform::maxErrorCodeName(error.code)));
    IsReward_InSession = false;
    ++retryAttemptRW;
    // The same delays as for the interstitial slots: 2 seconds after the first failure, doubling
    // up to 64. A success resets the counter.
    runtime().tweens().delayedCall(this, float(std::exp2(std::min(6, retryAttemptRW))),
                                   [this] { LoadRewardedAd_Max(); });
}

void AdsManager::OnRewardedAdDisplayEvent(const std::string&, const MaxInfo&) {
    runtime().log().info("Rewarded ad displayed");
}

// The flag is cleared before the load, which would otherwise return without asking for the next
// ad.
void AdsManager::OnRewardedAdDismissedEvent(const std::string&, const MaxInfo&) {
    fullScreenClosed();
    IsReward_InSession = false;
    LoadRewardedAd_Max();
}

void AdsManager::OnRewardedAdReceivedRewardEvent(const std::string&, const platform::MaxReward& reward, const MaxInfo&) {
    // The grant ran when the ad opened.
    runtime().log().info(fmt::format("Rewarded ad received its reward: {} {}", reward.amount, reward.label));
}

// Sets the flag and the watchdog around LoadRewardedAd_Admob, which sends the request. Only the
// wrapper tests for a ready ad, and the loader underneath destroys what it finds.
void AdsManager::LoadAdmobReward() {
    if (IsReward_InSession || (rewardedAd && rewardedAd->canShowAd())) return;
    stopRoutine(admobRewardedWatchdog_);
    IsReward_InSession = true;
    LoadRewardedAd_Admob();
    if (auto delay = parsedRemote<float>(runtime().log(), "loadTimer", "LoadAdmobReward"))
        admobRewardedWatchdog_ = startRoutine(ResetRequestFlagAdmobRW(*delay));
}

void AdsManager::LoadRewardedAd_Admob() {
    platform::AdMobSdk* admob = admobSdk();
    if (!admob || !isConnectedToInternet || !IsInitialize) return;
    // Destroys the held ad whatever its state, so callers first make sure that it can no longer be
    // shown.
    if (rewardedAd) {
        rewardedAd->destroy();
        rewardedAd.reset();
    }
    admob->loadRewarded(admob_RewardedID, platform::AdMobAdRequest{},
                        [self = Ref<AdsManager>(this)](AdMobRewarded ad, const platform::AdMobLoadAdError* error) {
                            if (!self) return;
                            if (!ad || error) {
                                self->runtime().log().error("Rewarded ad failed to load an ad with error : " +
                                                            (error ? error->toString() : std::string()));
                                self->IsReward_InSession = false;
                                ++self->retryAttemptRW;
                                // The retry goes through LoadAdmobReward, so an ad that has
                                // arrived in the meantime is kept and the request is flagged
                                // again.
                                self->runtime().tweens().delayedCall(
                                    self.get(), float(std::exp2(std::min(6, self->retryAttemptRW))),
                                    [a = self.get()] { a->LoadAdmobReward(); });
                                return;
                            }
                            self->retryAttemptRW = 0;
                            self->IsReward_InSession = false;
                            self->rewardedAd = ad;
                            self->RegisterEventHandlers(ad);
                        });
}

// Frees the flag when the answer takes too long. The repeat goes straight to the loader and starts
// no second watchdog; if it fails, the loader's own retry carries on.
Routine AdsManager::ResetRequestFlagAdmobRW(float delay) {
    co_await waitRealSeconds(delay);
    admobRewardedWatchdog_ = {};
    const bool ready = rewardedAd && rewardedAd->canShowAd();
    IsReward_InSession = false;
    if (!ready) LoadRewardedAd_Admob();
}

void AdsManager::RegisterEventHandlers(const AdMobRewarded& ad) {
    // The handlers live with the ad; they must not keep it alive themselves.
    Ref<AdsManager> self(this);
    ad->onAdPaid.subscribe([self](const platform::AdMobAdValue& value) {
        if (self) self->reportAdmobRevenue("REWARDED", self->admob_RewardedID, value);
    });
    // The reward has its own callback, so closing only handles cooldowns and permission and then
    // loads the next ad.
    ad->onAdFullScreenContentClosed.subscribe([self] {
        if (!self) return;
        self->fullScreenClosed();
        self->LoadAdmobReward();
    });
    ad->onAdFullScreenContentFailed.subscribe([self](const platform::AdMobAdError& error) {
        if (!self) return;
        // The flag has to be down before LoadAdmobReward, which returns at once while a request is
        // marked.
        self->IsReward_InSession = false;
        self->LoadAdmobReward();
        self->runtime().log().error("Rewarded ad failed to open full screen content with error : " + error.toString());
    });
    ad->onAdFullScreenContentOpened.subscribe([self] {
        if (self) self->runtime().log().info("Rewarded ad full screen content opened");
    });
}

// ---- the double-reward offer

void AdsManager::show2xPanel() { show(Reward2xPanel, remoteValue("Rwd2xPanel") == "1"); }

// Differs from show2xPanel in values other than "0" and "1": here they leave the panel as it is,
// there they hide it.
void AdsManager::Show2xPanel() {
    const std::string_view value = remoteValue("Rwd2xPanel");
    if (value == "0") show(Reward2xPanel, false);
    else if (value == "1") show(Reward2xPanel, true);
}

void AdsManager::Get2xPanelReward() {
    // Type 15 has no grant yet: the ad is shown and pays nothing.
    rewardType = 15;
    ShowRewardedAd();
}

// Pays the reward chosen earlier in rewardType. The MAX and interstitial paths call this just
// before showing the ad, the AdMob path from its reward callback.
void AdsManager::userEarnedReward() {
    // Each grant belongs to the controller of the screen that asked; one that is gone grants nothing.
    auto on = [](auto& published, auto grant) {
        // The grant is a member function pointer, so one helper serves controllers of different
        // classes; a controller that is not published is skipped.
        if (auto* c = published.get()) (c->*grant)();
    };
    // rewardType is a plain number shared by the whole class, so whoever offers the ad sets it
    // before asking. A number without a case, such as the 15 of Get2xPanelReward, ends in the
    // default and pays nothing.
    switch (RewardType(rewardType.get())) {
        case RewardType::Coins500: on(MainManager::instance, &MainManager::_Get500Coins); break;
        case RewardType::DoubleLevelAward: on(LevelManager::instance, &LevelManager::_GiveDoubleAward); break;
        case RewardType::UnlockNextLevel: on(MainManager::instance, &MainManager::_UnlockNextLockedLevel); break;
        case RewardType::DoubleDailyReward: on(MainManager::instance, &MainManager::_Get2xDailyReward); break;
        case RewardType::SkipLevel: on(LevelManager::instance, &LevelManager::_SkipLevel); break;
        case RewardType::UnlockNextTimeLevel: on(MainManager::instance, &MainManager::_UnlockNextTimeLockedLevel); break;
        case RewardType::SecondBike: on(GarageManager::instance, &GarageManager::_Buy_Second_Bike_With_Ad); break;
        case RewardType::AdvanceDay: on(DailyRewardsInterface::instance, &DailyRewardsInterface::_OnAdvanceDayClick); break;
        case RewardType::OfferPanelAward: on(LevelManager::instance, &LevelManager::_Get2xPanelReward); break;
        case RewardType::WheelSpin: on(FortuneWheelManager::instance, &FortuneWheelManager::SpinWheel); break;
        case RewardType::DoubleWheelPrize: on(FortuneWheelManager::instance, &FortuneWheelManager::Doubled); break;
        case RewardType::FreeBike: on(LevelManager::instance, &LevelManager::_GiveCarReward); break;
        case RewardType::UnlockDifficultMode: on(modesLock::instance, &modesLock::_unlocksteelball); break;
        case RewardType::UnlockTimeMode: on(modesLock::instance, &modesLock::_unlockTime); break;
        case RewardType::UnlockTournamentMode: on(modesLock::instance, &modesLock::_unlockTournament); break;
        case RewardType::RemoveAdsForTen: on(MainManager::instance, &MainManager::_RemoveAdsFor10Reward); break;
        default: break;
    }
}

}  // namespace rr::game

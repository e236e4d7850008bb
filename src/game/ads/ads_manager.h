#pragma once
// The advertising controller. One manager lives for the whole run: it starts the two ad networks
// (MAX and AdMob), keeps the permission gate, the two interstitial cooldowns, the gameplay auto-ad
// countdown and the no-internet panel, keeps three interstitials loaded on each network, and answers
// the screens' ad requests (the reward protocol: a caller stores a reward type and asks for a rewarded
// ad; the grant of that type runs when the ad pays).
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/reflect.h"
#include "engine/core/routine.h"
#include "engine/ui/graphic.h"
#include "game/core/ad_requests.h"
#include "platform/ads/admob_sdk.h"
#include "platform/ads/max_sdk.h"
#include "platform/analytics/solar_engine.h"

namespace rr::game {

class AdsManager : public AdRequests {
    RR_COMPONENT(AdsManager)
public:
    using MaxInfo = platform::MaxAdInfo;
    using MaxError = platform::MaxErrorInfo;

    static inline Published<AdsManager> instance;
    /// Set by the first network whose start completes; never cleared.
    static inline Static<bool> IsInitialize{false};
    /// The last reachability test (`CheckInternet`).
    static inline Static<bool> isConnectedToInternet{false};

    // ---- scene settings
    bool isTestAds = false;
    std::string InterstitialAdUnitId, InterstitialAdUnitId_2, InterstitialAdUnitId_3, RewardedAdUnitId,
        AppOpenAdUnitId, BannerAdUnitId, MRecAdUnitId;
    std::string admob_InterID, admob_InterID_2, admob_InterID_3, admob_RewardedID, admob_AppOpenID, admob_BannerID,
        admob_LargeBannerID;
    std::string privacy_Policy;
    /// The background of the MAX small banner; made fully transparent at start.
    platform::MaxColor alpha;
    Ref<GameObject> InternetImage, checkInternet, adnotAvailible, AutoAdTimerparent;
    /// The "an ad may appear" notice around a slot-1 interstitial.
    Ref<GameObject> AdMightAppear;
    /// The menu's daily-rewards and daily-spin panels, set by the menu scene while it is up.
    Ref<GameObject> dailyrewardspanel, dailyspinpanel;
    Ref<ui::Text> AutoAdTimer;

    // ---- run-time state
    float showTime = 0, adDelay = 0, showTime2 = 0, adDelay2 = 0;
    bool timer = false, timer2 = false;
    float showTimegameplay = 0, adDelaygameplay = 0;
    /// From the remote `levelWiseAd` and `WinLose`: the first level with menu interstitials, and with
    /// level-end ones (0: none).
    int levelWiseIndex = 0, winloseIndex = 0;
    bool noAutoAd = false;
    /// The level from which the launch app-open ad is shown.
    int levelWiseOpenAdIndex = 0;
    /// The app-switch permission: a return-to-app ad may follow.
    bool isOpenAdAllow = false;
    /// The no-internet panel is up.
    bool isInternet = false;
    /// Set when a level end's next-level button led back to the menu; the menu clears it and opens
    /// the garage.
    bool Nextadcheck = false;

    // ---- interstitial slots, three per network; slot n of MAX and of AdMob share the request flag
    // and the retry counter
    bool maxInterLoaded_1 = false, maxInterLoaded_2 = false, maxInterLoaded_3 = false;
    std::shared_ptr<platform::AdMobInterstitialAd> interstitial, interstitial_2, interstitial_3;
    bool InterstitalRequest_Insession = false, InterstitalRequest_Insession_2 = false,
         InterstitalRequest_Insession_3 = false;
    int retryAttempt = 0, retryAttempt_2 = 0, retryAttempt_3 = 0;
    bool maxInterstitialEventsRegistered = false, maxInterstitialEventsRegistered_2 = false,
         maxInterstitialEventsRegistered_3 = false;

    // ---- start-up
    Routine Initailize_Ad();
    Routine Check_Iitializaton();
    void InitializeAd();
    void check_Internet_Launch();
    void InitializeSystemSettings();
    void SetTestAdIds();

    // ---- gate, cooldowns, notices
    bool AdAllow();
    void CheckInternet();
    void tryAgain();
    Routine DecreaseAddelay();
    Routine DecreaseAddelay2();
    void ResetTime();
    Routine NoAd();
    /// The app-switch permission routine: 2 game seconds after a full-screen ad closes, a return to the
    /// app may bring an ad again.
    Routine AllowAppswitch();
    void privacyPolicy();
    /// The MAX mediation debugger (the main menu's debug button).
    void testDebugger();

    // ---- the gameplay auto-ad countdown
    void setTimeGameplay() override;
    float GetAutoAdTime() const;

    // ---- interstitial requests. Placement requests respect the second cooldown, timed ones and the
    // return-to-app interstitial the first. A refused request is dropped; none waits for its ad.
    void showInterstitialAd(int value, int placement) override;
    void showInterstitialAd_WithTimer(int value) override { ShowInterstitial_withTimer(value); }
    /// The main show routine; `Index` is the situation that asked, which decides the banners after it.
    void ShowInterstitial(int Index, int AdPlacement);
    void ShowInterstitial_withTimer(int Index);
    /// The return-to-app interstitials: shown at once, no notice, no banner change.
    void ShowInterstitial_AtSwitch();
    void ShowInterstitial_Admob_AtSwitch();
    void ShowInterstitial_withTimer_AtSwitch();
    void ShowInterstitial_withTimer_Admob_AtSwitch();
    /// The two halves of the next-level transition between a level clear and the next scene.
    void OnNextLoading(int lvlNo);
    void LoadNextScene(int lvlNo);
    /// The banners that come back after an interstitial of trigger `index`.
    void HandlePostAdBanners(int index, int adPlacement);
    void HandleIndex1Banners(int adPlacement);
    void HandleIndex2Banners();
    /// The daily panels' buttons.
    void ShowDailyReward();
    void Dailyrewards_back();
    void ShowDailySpin();

    // ---- banners: the small one at the top right, the large one (a medium rectangle) at the bottom
    // right. The position index a screen passes selects, by `bannerAd`, whether the small banner may
    // show; it never moves an ad.
    std::shared_ptr<platform::AdMobBannerView> smallBannerView, largeBannerView;
    /// True until the MAX banner of that size has an ad, and again after a failed load.
    bool BannerNotLoaded = true, MRECNotLoaded = true;
    /// The position index each banner was last shown for; 0 while it is hidden.
    int smallBannerAt = 0, largeBannerAt = 0;
    void InitializeBannerAds();
    void InitializeMRecAds();
    void RequestBanner_Admob();
    void RequestLargeBanner_Admob();
    void ShowSmallBanner(int index) override;
    void HideSmallBanner() override;
    void ShowLargeBanner(int index) override;
    void HideLargeBanner() override;
    void ShowSmallBanner_Admob(int index);
    void ShowLargeBanner_Admob(int index);
    void HideSmallBanner_Admob();
    void HideLargeBanner_Admob();
    void OnBannerAdLoadedEvent(const std::string& id, const MaxInfo&);
    void OnBannerAdFailedEvent(const std::string& id, const MaxError&);
    void OnBannerAdClickedEvent(const std::string& id, const MaxInfo&);
    void OnMRecAdLoadedEvent(const std::string& id, const MaxInfo&);
    void OnMRecAdFailedEvent(const std::string& id, const MaxError&);
    void OnMRecAdClickedEvent(const std::string& id, const MaxInfo&);

    // ---- MAX interstitial slots
    void InitializeInterstitialAds_Max() { initMaxSlot(0); }
    void InitializeInterstitialAds_Max_2() { initMaxSlot(1); }
    void InitializeInterstitialAds_Max_3() { initMaxSlot(2); }
    void LoadInterstitial_Max() { loadMaxSlot(0); }
    void LoadInterstitial_Max_2() { loadMaxSlot(1); }
    void LoadInterstitial_Max_3() { loadMaxSlot(2); }
    Routine ResetRequestFlag(float delay) { return maxWatchdog(0, delay); }
    Routine ResetRequestFlag_2(float delay) { return maxWatchdog(1, delay); }
    Routine ResetRequestFlag_3(float delay) { return maxWatchdog(2, delay); }

    void OnInterstitialLoadedEvent(const std::string& id, const MaxInfo&) { maxLoaded(0, id); }
    void OnInterstitialLoadedEvent_2(const std::string& id, const MaxInfo&) { maxLoaded(1, id); }
    void OnInterstitialLoadedEvent_3(const std::string& id, const MaxInfo&) { maxLoaded(2, id); }
    void OnInterstitialFailedEvent(const std::string& id, const MaxError&) { maxFailed(0, id); }
    void OnInterstitialFailedEvent_2(const std::string& id, const MaxError&) { maxFailed(1, id); }
    void OnInterstitialFailedEvent_3(const std::string& id, const MaxError&) { maxFailed(2, id); }
    void OnInterstitialDisplayEvent(const std::string& id, const MaxInfo&) { maxDisplayed(0, id); }
    void OnInterstitialDisplayEvent_2(const std::string& id, const MaxInfo&) { maxDisplayed(1, id); }
    void OnInterstitialDisplayEvent_3(const std::string& id, const MaxInfo&) { maxDisplayed(2, id); }
    void OnInterstitialAdFailedToDisplayEvent(const std::string& id, const MaxError&, const MaxInfo&) {
        maxDisplayFailed(0, id);
    }
    void OnInterstitialAdFailedToDisplayEvent_2(const std::string& id, const MaxError&, const MaxInfo&) {
        maxDisplayFailed(1, id);
    }
    void OnInterstitialAdFailedToDisplayEvent_3(const std::string& id, const MaxError&, const MaxInfo&) {
        maxDisplayFailed(2, id);
    }
    void OnInterstitialDismissedEvent(const std::string& id, const MaxInfo&) { maxHidden(0, id); }
    void OnInterstitialDismissedEvent_2(const std::string& id, const MaxInfo&) { maxHidden(1, id); }
    void OnInterstitialDismissedEvent_3(const std::string& id, const MaxInfo&) { maxHidden(2, id); }
    void OnAdRevenuePaidEvent_1(const std::string& id, const MaxInfo& i) { maxPaid(0, id, i); }
    void OnAdRevenuePaidEvent_2(const std::string& id, const MaxInfo& i) { maxPaid(1, id, i); }
    void OnAdRevenuePaidEvent_3(const std::string& id, const MaxInfo& i) { maxPaid(2, id, i); }

    // ---- AdMob interstitial slots
    using AdMobInterstitial = std::shared_ptr<platform::AdMobInterstitialAd>;
    void loadInter_Admob() { loadAdmobSlot(0); }
    void loadInter_Admob_2() { loadAdmobSlot(1); }
    void loadInter_Admob_3() { loadAdmobSlot(2); }
    void LoadInterstitialAd_Admob() { rawAdmobLoad(0); }
    void LoadInterstitialAd_Admob_2() { rawAdmobLoad(1); }
    void LoadInterstitialAd_Admob_3() { rawAdmobLoad(2); }
    Routine ResetRequestFlagAdmobInter(float delay) { return admobWatchdog(0, delay); }
    Routine ResetRequestFlagAdmobInter_2(float delay) { return admobWatchdog(1, delay); }
    Routine ResetRequestFlagAdmobInter_3(float delay) { return admobWatchdog(2, delay); }
    void RegisterEventHandlers(const AdMobInterstitial& ad) { attachAdmobHandlers(0, ad); }
    void RegisterEventHandlers_2(const AdMobInterstitial& ad) { attachAdmobHandlers(1, ad); }
    void RegisterEventHandlers_3(const AdMobInterstitial& ad) { attachAdmobHandlers(2, ad); }

    // ---- ad revenue: every impression to SolarEngine, MAX's also to Firebase Analytics
    /// SolarEngine's application key, a setting of the build.
    std::string solarEngineKey;
    void InitSE();
    void onInitCallback(int code);
    /// MAX's revenue handler of the rewarded ad, the app-open ad and both banners.
    void OnAdRevenuePaidEvent(const std::string& adUnitId, const MaxInfo& impression);
    void TrackAdImpression(const std::string& adtype, const std::string& adUnitId, const std::string& AdNetworkName,
                           float Ecpm);
    void TrackAdmobImpression(const std::string& adtype, const std::string& adUnitId, double Ecpm);

    // ---- app-open and return-to-app ads
    using AdMobAppOpen = std::shared_ptr<platform::AdMobAppOpenAd>;
    AdMobAppOpen appOpen;
    bool maxOpenEventsRegistered = false;
    /// The launch app-open decision, asked by the start-up loading bar near its end.
    void ShowAppOpen();
    /// The app-open ad on a return to the app (`AppSwitch` "1").
    void ShowAppOpenSwitch();
    void RequestAppOpenAd_Max();
    void LoadAppOpenAd();
    void OnAppOpenDismissedEvent(const std::string& id, const MaxInfo&);
    void OnAppOpenDisplayedEvent(const std::string& id, const MaxInfo&);
    void OnAppOpeFailedEvent(const std::string& id, const MaxError&);
    void LoadShowAppOpenAd_Admob();
    void LoadAppOpenAd_Admob();
    void ShowAppOpenAd_Admob();
    void RegisterEventHandlers(const AdMobAppOpen& ad);
    /// The two interstitial cooldowns from their full length, as the start-up loading bar completes.
    void startCooldowns();

    // ---- rewarded ads: one unit per network, sharing the request flag and the retry counter
    using AdMobRewarded = std::shared_ptr<platform::AdMobRewardedAd>;
    AdMobRewarded rewardedAd;
    bool IsReward_InSession = false;
    int retryAttemptRW = 0;
    bool maxRewardedEventsRegistered = false;
    /// The level clear's double-reward offer.
    Ref<GameObject> Reward2xPanel;

    /// Shows a rewarded ad of `rewardNetwork` (or, by `rewardedState`, an interstitial in its place)
    /// and grants `rewardType`: MAX and the stand-in interstitial grant just before the ad shows, AdMob
    /// when the ad pays. With nothing to show, the ad-not-available notice and no grant.
    void ShowRewardedAd() override;
    void ShowRewardedAd_Admob();
    void ShowInterstitial_Rewarded();
    /// The reward dispatch: runs the grant that belongs to `rewardType`; other numbers grant nothing.
    void userEarnedReward();

    void RequestRewardedAds_Max();
    void LoadRewardedAd_Max();
    Routine ResetRequestFlagRewarded(float delay);
    void LoadAdmobReward();
    void LoadRewardedAd_Admob();
    Routine ResetRequestFlagAdmobRW(float delay);
    void OnRewardedAdLoadedEvent(const std::string& id, const MaxInfo&);
    void OnRewardedAdFailedEvent(const std::string& id, const MaxError&);
    void OnRewardedAdDisplayEvent(const std::string& id, const MaxInfo&);
    void OnRewardedAdDismissedEvent(const std::string& id, const MaxInfo&);
    void OnRewardedAdReceivedRewardEvent(const std::string& id, const platform::MaxReward&, const MaxInfo&);
    void RegisterEventHandlers(const AdMobRewarded& ad);

    /// The double-reward offer: `show2xPanel` at the level clear, `Show2xPanel` by the remote value,
    /// `Get2xPanelReward` asks for a rewarded ad of type 15.
    void show2xPanel() override;
    void Show2xPanel();
    void Get2xPanelReward();

protected:
    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;
    /// The return to the app brings the ad `AppSwitch` names, when the app-switch permission is set.
    void onApplicationFocus(bool focused) override;

private:
    struct SlotFields;
    static const SlotFields& slot(int n);
    platform::MaxSdk* maxSdk() const;
    platform::AdMobSdk* admobSdk() const;
    bool online() const;
    bool adsUnlocked() const;

    Routine launch();
    void onMaxInitialized();
    /// The MAX completion's formats that the ad-free state switches off.
    void prepareMaxFormats();
    void onAdmobInitialized();
    Routine hideAfterRealSeconds(Ref<GameObject> panel, double seconds);
    void autoAdStep();

    void initMaxSlot(int n);
    void loadMaxSlot(int n);
    Routine maxWatchdog(int n, float delay);
    void maxLoaded(int n, const std::string& id);
    void maxFailed(int n, const std::string& id);
    void maxDisplayed(int n, const std::string& id);
    void maxDisplayFailed(int n, const std::string& id);
    void maxHidden(int n, const std::string& id);
    void maxPaid(int n, const std::string& id, const MaxInfo& impression);

    void loadAdmobSlot(int n);
    void rawAdmobLoad(int n);
    void admobLoadCompleted(int n, AdMobInterstitial ad, const platform::AdMobLoadAdError* error);
    Routine admobWatchdog(int n, float delay);
    void attachAdmobHandlers(int n, const AdMobInterstitial& ad);
    bool admobReady(int n) const;

    /// The steps every interstitial's close takes: the app-switch permission, the cooldowns.
    void interstitialDismissed();
    /// Where the walk over `interNetwork`'s slots ended: the slot it takes, or none, and then whether
    /// every slot was empty (the walk has asked them to load and reported the failure) rather than an
    /// AdMob slot holding an ad that cannot be shown.
    struct SlotPick {
        std::optional<int> slot;
        bool allEmpty = false;
    };
    /// `timed` picks the timed variants' analytics.
    SlotPick walkSlots(bool timed);
    /// Takes slot `n` for showing: nothing else may take or reload it until it closes.
    void takeSlot(int n, bool timed);
    void reportSlotReady(int n, bool timed);
    /// Asks slot `n`'s network to show its interstitial.
    void showSlot(int n);
    /// Walks the slots and shows what it finds; slot 1 with the ad-might-appear notice around it when
    /// `notice` is set.
    Routine showFromSlots(bool timed, bool notice);
    Routine mainShowRoutine(int Index, int AdPlacement);
    Routine timedShowRoutine(int Index);
    Routine nextSceneRoutine(int lvlNo);
    /// Parses the remote `adDelay2` into `adDelay2`; false when it does not parse.
    bool readAdDelay2(std::string_view operation);

    /// The retry after a failed load: 2, 4, 8, 16, 32 game seconds, then 64 for every further failure.
    void scheduleRetry(int n, void (AdsManager::*load)());

    /// Whether `bannerAd` lets the small banner show at position `index`.
    static bool smallBannerAllowedAt(int index);
    /// What asking for the large banner does to the small one, by `bannerAd`.
    void smallBannerBesideLarge(int index);
    /// Subscribes the small (or the large) banner's MAX handlers to `events`.
    void subscribeMaxView(platform::MaxAdViewEvents& events, bool small);
    bool maxBannerEventsRegistered_ = false, maxMRecEventsRegistered_ = false;

    /// "UnlockedLevels" − 1 has reached `levelWiseOpenAdIndex`: the launch app-open ad may show.
    bool openAdLevelReached() const;
    /// Whether the held AdMob app-open ad may still be shown: AdMob's app-open ads expire four hours
    /// after they load.
    bool appOpenFresh() const;
    void loadAdmobAppOpen(bool showWhenLoaded);
    double appOpenLoadedAt_ = 0;

    /// The report every MAX impression makes: Firebase's "ad_impression" and SolarEngine's record.
    void reportMaxRevenue(const std::string& adUnitId, const MaxInfo& impression);
    /// An AdMob impression's value, in micro-units, reported to SolarEngine as `adtype`.
    void reportAdmobRevenue(const char* adtype, const std::string& adUnitId, const platform::AdMobAdValue& value);
    /// The lines every SolarEngine record writes to the error log, and the record sent.
    void sendImpression(const platform::SolarEngineImpression& record, const char* heading, const char* sent);

    /// A full-screen ad is shown: no return-to-app ad may follow its close.
    void clearAppSwitchPermission();
    /// What the close of every rewarded and app-open ad restarts: the cooldowns (by `resetTimer`) and
    /// the app-switch permission.
    void fullScreenClosed();

    std::array<RoutineHandle, 3> maxWatchdogs_{}, admobWatchdogs_{};
    RoutineHandle maxRewardedWatchdog_, admobRewardedWatchdog_;
    // Cooldown handles 1 to 4: 1 and 2 are ResetTime's, 3 and 4 an interstitial close's.
    std::array<RoutineHandle, 4> cooldowns_{};
    RoutineHandle appSwitchPermission_;
    /// Every MAX subscription of this manager, dropped when it goes (the SDK outlives it).
    std::vector<std::function<void()>> unsubscribe_;
};

}  // namespace rr::game

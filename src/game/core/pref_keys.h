#pragma once
#include <array>
#include <string>
#include <string_view>

namespace rr::game {

/// The progress keys that several components share; the names are the ones the game's classes use for
/// them, so that every user spells the stored key the same way.
struct PrefKeys {
    static constexpr std::string_view _COINS_PP = "Coins";
    static constexpr std::string_view _CURRENT_MODE_PP = "CurrentMode";
    static constexpr std::string_view _TOURNAMENT_MODE_PP = "TournamentMode";
    static constexpr std::string_view _CAMPIAGN_UNLOCKED_LEVELS_PP = "UnlockedLevels";
    static constexpr std::string_view _CAMPIAGN_CURRENT_LEVEL_PP = "CurrentLevel";
    static constexpr std::string_view _TIME_UNLOCKED_LEVELS_PP = "TimeUnlockedLevels";
    static constexpr std::string_view _TIME_CURRENT_LEVEL_PP = "TimeCurrentLevel";
    static constexpr std::string_view _TOURNAMENT_UNLOCKED_LEVELS_PP = "UnlockedTournament";
    static constexpr std::string_view _TOURNAMENT_CURRENT_LEVEL_PP = "CurrentTournament";
    static constexpr std::string_view _DIFFICULT_UNLOCKED_LEVELS_PP = "DifficultUnlockedLevels";
    static constexpr std::string_view _DIFFICULT_CURRENT_LEVEL_PP = "DifficultCurrentLevel";
    static constexpr std::string_view _CURRENT_BIKE_PP = "CurrentBike";
    /// Prefix of the bike ownership family: see bikeLockKey.
    static constexpr std::string_view _BIKE_LOCK_PP = "BikeLock";
};

/// A key built at run time: the prefix and the decimal number, no padding or separator ("BikeLock3").
std::string numberedKey(std::string_view prefix, int n);
/// "BikeLock" + n, the ownership flag of bike n.
inline std::string bikeLockKey(int n) { return numberedKey(PrefKeys::_BIKE_LOCK_PP, n); }

/// The other stored keys, each written by one part of the game; listed here so the stored format is in
/// one place.
namespace keys {
inline constexpr std::string_view kTimeModeUnlocked = "timemode";
inline constexpr std::string_view kTournamentModeUnlocked = "tournamentmode";
inline constexpr std::string_view kSteelBallModeUnlocked = "steelballmode";
inline constexpr std::string_view kFrontFlipCount = "FFCount";
inline constexpr std::string_view kBackFlipCount = "BFCount";
inline constexpr std::string_view kFrontFlipAchieved = "FFCountACM";
inline constexpr std::string_view kBackFlipAchieved = "BFCountACM";
inline constexpr std::string_view kFirstTime = "_FirstTime";
inline constexpr std::string_view kSound = "Sound";
inline constexpr std::string_view kMusic = "Music";
inline constexpr std::string_view kMusicVolume = "MusicVolume";
inline constexpr std::string_view kSoundVolume = "SoundVolume";
inline constexpr std::string_view kOrientation = "Orientation";
inline constexpr std::string_view kAdsUnlocked = "ADSUNLOCK";
inline constexpr std::string_view kRemoveAdCount = "removead";
inline constexpr std::string_view kPlayCount = "PlayCount";
inline constexpr std::string_view kFirstTimer = "firstTimer";
inline constexpr std::string_view kLastFreeTurnTimeTicks = "LastFreeTurnTimeTicks";
inline constexpr std::string_view kDailyOn = "dailyon";
inline constexpr std::string_view kLastReward = "LastReward";
inline constexpr std::string_view kLastRewardTime = "LastRewardTime";
inline constexpr std::string_view kTimedRewardsTime = "TimedRewardsTime";
inline constexpr std::string_view kPlayerLevel = "PlayerLevel";
/// 0 turns off the ghost of the player's own best run (on by default).
inline constexpr std::string_view kOwnBestGhost = "OwnBestGhost";

/// The player's settings beyond sound (GameSettings). Controls: "Keys" + an action's name ("KeysThrottle")
/// holds its one or two key names separated by a space, "Pad" + the name ("PadJump") its controller part;
/// "Rumble" and "ThrottleToggle" 0/1. Display: "WindowMode" 0 windowed, 1 borderless, 2 full screen;
/// "VSync" 0/1; "FrameCap" 30, 60, 120, 144 or 0 for none; "RenderScale" 50..100 (%); the windowed
/// window's place "WindowX", "WindowY", "WindowWidth", "WindowHeight". Accessibility: "CameraShake",
/// "ReducedMotion", "ColorBlindHud" 0/1; "TextScale" 100..150 (%).
inline constexpr std::string_view kBindingKeysPrefix = "Keys";
inline constexpr std::string_view kBindingPadPrefix = "Pad";
inline constexpr std::string_view kRumble = "Rumble";
inline constexpr std::string_view kThrottleToggle = "ThrottleToggle";
inline constexpr std::string_view kWindowMode = "WindowMode";
inline constexpr std::string_view kVsync = "VSync";
inline constexpr std::string_view kFrameCap = "FrameCap";
inline constexpr std::string_view kRenderScale = "RenderScale";
inline constexpr std::string_view kWindowX = "WindowX";
inline constexpr std::string_view kWindowY = "WindowY";
inline constexpr std::string_view kWindowWidth = "WindowWidth";
inline constexpr std::string_view kWindowHeight = "WindowHeight";
inline constexpr std::string_view kCameraShake = "CameraShake";
inline constexpr std::string_view kReducedMotion = "ReducedMotion";
inline constexpr std::string_view kTextScale = "TextScale";
inline constexpr std::string_view kColorBlindHud = "ColorBlindHud";

/// Analytics event counters: read, add one, write back, report the new value.
inline constexpr std::array<std::string_view, 48> kEventCounters = {
    "InterRequestBig",         "InterRequestBigTimer",       "InterRequested",
    "InterRequestedTimer",     "InterRequestedReady",        "InterRequestedReady_2",
    "InterRequestedReady_3",   "InterRequestedTimerReady",   "InterRequestedTimerReady_2",
    "InterRequestedTimerReady_3", "InterDisplay_1",          "InterDisplay_2",
    "InterDisplay_3",          "InterPaid_1",                "InterPaid_2",
    "InterPaid_3",             "InterClosed_1",              "InterClosed_2",
    "InterClosed_3",           "InterDisplayFailed_1",       "InterDisplayFailed_2",
    "InterDisplayFailed_3",    "InterFailedToShow",          "InterFailedToShowTimer",
    "InterRequestLoad",        "InterRequestLoad_2",         "InterRequestLoad_3",
    "InterRequestLoadDelay",   "InterRequestLoadDelay_2",    "InterRequestLoadDelay_3",
    "interLoaded",             "InterLoaded_2",              "InterLoaded_3",
    "interFailed",             "InterFailed_2",              "InterFailed_3",
    "AppOpenCalled",           "AppOpenDisplayed",           "RewardedCalled",
    "RewardedDisplayed",       "Crosspromo1Display",         "Crosspromo2Display",
    "Crosspromo3Display",      "CrosspromoClicked",          "CrosspromoClicked2",
    "CrosspromoClicked3",      "CrosspromoDismissed",        "CrosspromoFailed",
};

/// Once-only screen flags: while 0 the event is reported and the flag set to 1.
inline constexpr std::array<std::string_view, 7> kOnceOnlyFlags = {
    "MainScreen", "modeScreen", "levelScreen", "levelScreena", "levelScreenb", "GerageScreen", "GamePlayStart",
};
}  // namespace keys

}  // namespace rr::game

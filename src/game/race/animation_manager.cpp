/*
 * Builds the tween sequences of the level-end screens and the main menu, and fires sounds and
 * state changes from their completion callbacks. ShowLevelClearAnimation first deals with the
 * interstitial and a possible gift bike; RemainingClearFunction then plays the clear screen, at
 * once or after the gift closes. On the menu, start sets off a caption loop that ShowTapToPlayText
 * renews at the end of each hold. Small helpers make the tweens and put a timer in place of a
 * missing reference, so a sequence keeps its length without that part.
 */
#include "game/race/animation_manager.h"

#include <algorithm>

#include "engine/core/runtime.h"
#include "engine/core/wiring.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_tween.h"
#include "game/core/ad_requests.h"
#include "game/core/funnel.h"
#include "game/core/modes.h"
#include "game/core/player_prefs.h"
#include "game/core/remote_values.h"
#include "game/core/show.h"
#include "game/core/sound_manager.h"
#include "game/race/level_manager.h"

namespace rr::game {

RR_DESCRIBE(AnimationManager, Component) {
    d.ref("LevelClearPanelBG", &AnimationManager::LevelClearPanelBG)
        .ref("LevelClearPanel", &AnimationManager::LevelClearPanel)
        .ref("MissionSuccess", &AnimationManager::MissionSuccess)
        .ref("AirTime", &AnimationManager::AirTime)
        .ref("WheelieTime", &AnimationManager::WheelieTime)
        .ref("Flips", &AnimationManager::Flips)
        .ref("TotalReward", &AnimationManager::TotalReward)
        .ref("NextButton", &AnimationManager::NextButton)
        .ref("NextTournamentButton", &AnimationManager::NextTournamentButton)
        .ref("HomeButton", &AnimationManager::HomeButton)
        .ref("RestartButton", &AnimationManager::RestartButton)
        .ref("LevelClearPropertiesPanel", &AnimationManager::LevelClearPropertiesPanel)
        .ref("LevelFailPanelBG", &AnimationManager::LevelFailPanelBG)
        .ref("LevelFailPanel", &AnimationManager::LevelFailPanel)
        .ref("FailedSkipButton", &AnimationManager::FailedSkipButton)
        .ref("FailedHomeButton", &AnimationManager::FailedHomeButton)
        .ref("FailedRestartButton", &AnimationManager::FailedRestartButton)
        .ref("MainMenuTopBar", &AnimationManager::MainMenuTopBar)
        .ref("ShowcoinsTopBar", &AnimationManager::ShowcoinsTopBar)
        .ref("PrivacyPolicyButton", &AnimationManager::PrivacyPolicyButton)
        .ref("SettingsButton", &AnimationManager::SettingsButton)
        .ref("CheckdailyRewardButton", &AnimationManager::CheckdailyRewardButton)
        .ref("RemoveAdsButton", &AnimationManager::RemoveAdsButton)
        .ref("MoreGamesButton", &AnimationManager::MoreGamesButton)
        .ref("ShareButton", &AnimationManager::ShareButton)
        .ref("GarageButton", &AnimationManager::GarageButton)
        .ref("RateUsButton", &AnimationManager::RateUsButton)
        .ref("PlayButton", &AnimationManager::PlayButton)
        .ref("TapToPlayTextRT", &AnimationManager::TapToPlayTextRT)
        .ref("PercentageCompleteTextRT", &AnimationManager::PercentageCompleteTextRT)
        .ref("PercentageCompleteTextRT2", &AnimationManager::PercentageCompleteTextRT2)
        .ref("ModesBGImage", &AnimationManager::ModesBGImage)
        .ref("ModesScrollView", &AnimationManager::ModesScrollView)
        .ref("MainPanel", &AnimationManager::MainPanel)
        .ref("MainPanelBottom", &AnimationManager::MainPanelBottom)
        .ref("levelsScrollBar", &AnimationManager::levelsScrollBar)
        .ref("modesScrollBar", &AnimationManager::modesScrollBar)
        .field("playbuttonturn", &AnimationManager::playbuttonturn)
        .field("isTournmanet", &AnimationManager::isTournmanet)
        .field("levelEndLevel", &AnimationManager::levelEndLevel)
        .op("ShowLevelClearAnimation", &AnimationManager::ShowLevelClearAnimation)
        .op("RemainingClearFunction", &AnimationManager::RemainingClearFunction)
        .op("ShowLevelFailedAnimations", &AnimationManager::ShowLevelFailedAnimations)
        .op("ShowLevelCleaAd", &AnimationManager::ShowLevelCleaAd)
        .op("ShowStars", &AnimationManager::ShowStars)
        .op("PlayShwooshSound", &AnimationManager::PlayShwooshSound)
        .op("PlaySwishSound", &AnimationManager::PlaySwishSound)
        .op("ShowMainPanelAnimation", &AnimationManager::ShowMainPanelAnimation)
        .op("ShowModesPanelAnimation", &AnimationManager::ShowModesPanelAnimation)
        .op("ShowTapToPlayText", &AnimationManager::ShowTapToPlayText)
        .op("SetScrollsBarValue", &AnimationManager::SetScrollsBarValue)
        .op("SetScrollBaValueModes", &AnimationManager::SetScrollBaValueModes)
        .op("ModesToMainMenuanimation", &AnimationManager::ModesToMainMenuanimation)
        .op("ShowMaiMenuFromModes", &AnimationManager::ShowMaiMenuFromModes);
}

namespace {

// Without a published SoundManager the cue is skipped and the animation goes on.
void playSimple(SoundEffect clip) {
    if (SoundManager* s = SoundManager::instance.get()) s->PlayAudioSimple(clip);
}

// Guards the calls that need a real mode, such as looking up its level key. The range test relies
// on the mode values from kClassic to kDifficult being contiguous.
bool knownMode(int m) {
    return m >= mode::kClassic && m <= mode::kDifficult;
}

// Only the exact text "1" turns the gift on; any other value leaves it off.
bool freeBikeOn() {
    return remoteValue("freeitem") == "1";
}

/// The references only the main menu fills; every other reference belongs to the level-end screens.
constexpr std::string_view kMenuSide[] = {
    "MainMenuTopBar", "ShowcoinsTopBar", "PrivacyPolicyButton", "SettingsButton", "CheckdailyRewardButton",
    "RemoveAdsButton", "MoreGamesButton", "ShareButton", "GarageButton", "RateUsButton", "PlayButton",
    "TapToPlayTextRT", "PercentageCompleteTextRT", "PercentageCompleteTextRT2", "ModesBGImage",
    "ModesScrollView", "MainPanel", "MainPanelBottom", "levelsScrollBar", "modesScrollBar"};

// Tells which scene a wiring problem belongs to by the field it names. A text lacking the dot or
// the colon counts as level-end, so it is still reported by wireLevelEnd.
bool onMenuSide(const std::string& problem) {
    // Problems read "AnimationManager.FIELD: ...".
    auto dot = problem.find('.'), colon = problem.find(':');
    if (dot == std::string::npos || colon == std::string::npos) return false;
    // "AnimationManager.PlayButton: ..." yields PlayButton, which is in kMenuSide. The view points
    // into problem, which outlives it here.
    std::string_view field = std::string_view(problem).substr(dot + 1, colon - dot - 1);
    return std::ranges::find(kMenuSide, field) != std::end(kMenuSide);
}

// Keeps the menu's problems when menu is true and the others when it is false, so a problem shows
// up in one of the two reports and never in both.
std::vector<std::string> keepSide(std::vector<std::string> problems, bool menu) {
    std::erase_if(problems, [menu](const std::string& p) { return onMenuSide(p) != menu; });
    return problems;
}

constexpr float kCaptionDrop = -70;  // below the captions' window

constexpr float kFailedEntranceDrop = 900;  // beyond the edge of the 720-unit-high screen
constexpr int kFirstGiftBike = 2;
constexpr int kLastGiftBike = 6;

}  // namespace

AnimationManager::AnimationManager() : oneVector{1, 1, 1}, zeroVector{0, 0, 0}, upvector{0, 1200, 0} {}

void AnimationManager::awake() {
    instance.set(this);
}

void AnimationManager::start() {
    // The gameplay scene's screens start on cue; only the menu moves from the first frame.
    if (runtime().scenes().activeScene().buildIndex() != scene::kMenu) return;
    // playbuttonturn is a described field and may hold something else by now; setting it here
    // makes the loop open with the percentages.
    playbuttonturn = 1;
    ShowTapToPlayText();
    // Folds the modes list to zero width, the state from which ShowModesPanelAnimation unfolds it.
    scaleTo(ModesScrollView, Vec3{0, 1, 1}, 0.25f);
}

void AnimationManager::onDestroy() {
    instance.clearIf(this);
}

// Tweens timerValue_ to the value it already has, with a setter that does nothing, so only the
// duration counts. That is why timers running side by side can share the one field.
Tween AnimationManager::timer(float duration) {
    return runtime().tweens().to<float>(
        this, &timerValue_, [this] { return timerValue_; }, [](const float&) {}, timerValue_, duration);
}

// Ease::Unset leaves the tween's own default ease in place. The timer returned for a missing part
// gets no ease here, as it has no motion to shape.
Tween AnimationManager::moveIn(const Ref<ui::RectTransform>& rt, float duration, Ease ease) {
    if (!rt) return timer(duration);
    Tween t = ui::doAnchorPos(*rt, Vec2{0, 0}, duration);
    if (ease != Ease::Unset) t.setEase(ease);
    return t;
}

Tween AnimationManager::fadeTo(const Ref<ui::Image>& img, float alpha, float duration) {
    return img ? ui::doFade(*img, alpha, duration) : timer(duration);
}

Tween AnimationManager::moveTo(const Ref<ui::RectTransform>& rt, Vec2 to, float duration) {
    return rt ? ui::doAnchorPos(*rt, to, duration) : timer(duration);
}

Tween AnimationManager::scaleTo(const Ref<ui::RectTransform>& rt, Vec3 to, float duration) {
    return rt ? doScale(rt->transform(), to, duration) : timer(duration);
}

// wireReferences is not told which side is meant, so the choice is made afterwards, on the
// problems it returns.
std::vector<std::string> AnimationManager::wireMenu(GameObject& root) {
    return keepSide(wireReferences(*this, root), true);
}

std::vector<std::string> AnimationManager::wireLevelEnd(GameObject& root) {
    return keepSide(wireReferences(*this, root), false);
}

// Without a level manager the clear screen still plays, but the ad, the gift and the medal bar are
// passed over, since they all depend on it.
void AnimationManager::ShowLevelClearAnimation() {
    LevelManager* lm = LevelManager::instance.get();
    if (!lm) {
        RemainingClearFunction();
        return;
    }
    show(lm->MedalBar, false);

    if (knownMode(lm->Current_Mode)) {
        // Reads the mode's stored level, 0 if none is stored, before the ad request that takes it
        // as an argument.
        levelEndLevel = PlayerPrefs::GetInt(mode::currentLevelKey(lm->Current_Mode), 0);
        if (AdRequests* ads = adRequests()) ads->showInterstitialAd(2, levelEndLevel);
    }

    if (freeBikeOn()) {
        // Gives the lowest-numbered bike whose key is not 1: with 2 and 3 at 1 and 4 at 0, bike 4
        // is given and the loop ends. If rewardcar is already set on entry, every bike is skipped
        // and no second gift is made.
        for (int bike = kFirstGiftBike; bike <= kLastGiftBike; ++bike) {
            if (PlayerPrefs::GetInt(bikeLockKey(bike), 0) == 1 || lm->rewardcar) continue;
            lm->GiveCar(bike);
            lm->freecar = true;
            lm->rewardcar = true;
            if (AdRequests* ads = adRequests()) {
                // The small banner stands in while the gift is up; RemainingClearFunction asks for
                // the large one again.
                ads->HideLargeBanner();
                ads->ShowSmallBanner(2);
            }
            break;
        }
    }

    // With the gift on screen the clear screen waits for the level manager to close it.
    if (!lm->rewardcar) RemainingClearFunction();
}

// Works with the level manager, the ads or both absent: each call that needs one is guarded, and
// the sequence at the end is built in any case.
void AnimationManager::RemainingClearFunction() {
    LevelManager* lm = LevelManager::instance.get();
    if (lm) show(lm->ClearPanel, true);
    AdRequests* ads = adRequests();
    if (ads) ads->ShowLargeBanner(2);
    if (ads && lm && knownMode(lm->Current_Mode)) ads->show2xPanel();
    if (lm) reportLevelProgress(runtime(), false, lm->Current_Mode, lm->cl);

    // With no level manager or no small medal bar, medalOut becomes a 0.5 s timer, so
    // ShowLevelCleaAd still gets its cue and the later steps start on time.
    Ref<ui::RectTransform> medalBarSmall = lm ? lm->MedalBarSmall : Ref<ui::RectTransform>{};
    Tween medalOut = medalBarSmall ? ui::doAnchorPos(*medalBarSmall, Vec2{-500, 0.5f}, 0.5f) : timer(0.5f);
    medalOut.setEase(Ease::InBack).onComplete([this] { ShowLevelCleaAd(); });

    // An append starts when everything before it has ended, a join together with the last append.
    // The backdrop therefore fades from 0.5 to 1.5 s, the panel lands and the stars show at 2 s,
    // MissionSuccess settles at 2.5 s, the result rows move from 2.5 to 3.5 s, and the total
    // scales until 5 s.
    auto seq = runtime().tweens().sequence(this);
    seq.append(medalOut);
    seq.append(fadeIn(LevelClearPanelBG, 1).onComplete([this] { PlayShwooshSound(); }));
    seq.append(moveIn(LevelClearPanel, 0.5f).onComplete([this] { ShowStars(); }));
    seq.join(moveIn(MissionSuccess, 1));
    seq.append(moveIn(AirTime, 0.5f).onComplete([this] { PlaySwishSound(); }));
    seq.join(moveIn(WheelieTime, 0.75f).onComplete([this] { PlaySwishSound(); }));
    seq.join(moveIn(Flips, 0.75f));
    seq.join(moveIn(TotalReward, 1).onComplete([this] { PlayShwooshSound(); }));
    seq.append(TotalReward ? doScale(TotalReward->transform(), oneVector, 1.5f) : timer(1.5f));
    // The buttons join the total's scaling, so they are in place at 4 s, one second before it
    // ends. All four move; which of them are visible is not decided here.
    for (const auto* button : {&NextButton, &NextTournamentButton, &HomeButton, &RestartButton})
        seq.join(moveIn(*button, 0.5f, Ease::OutBack));
}

void AnimationManager::ShowLevelFailedAnimations() {
    // The failed screen rests in view; its entrance starts each part beyond the screen's edges (the
    // panel above, the buttons below) with the backdrop clear.
    if (LevelFailPanel) LevelFailPanel->anchoredPosition = {0, kFailedEntranceDrop};
    for (const auto* button : {&FailedSkipButton, &FailedHomeButton, &FailedRestartButton})
        if (*button) (*button)->anchoredPosition = {0, -kFailedEntranceDrop};
    if (LevelFailPanelBG) LevelFailPanelBG->setAlpha(0);
    // Everything is inserted at time 0, so the parts move together: the buttons settle after 0.5
    // s, while the panel and the backdrop take 2 s.
    auto seq = runtime().tweens().sequence(this);
    seq.insert(0, fadeIn(LevelFailPanelBG, 2));
    seq.insert(0, moveIn(LevelFailPanel, 2));
    for (const auto* button : {&FailedSkipButton, &FailedHomeButton, &FailedRestartButton})
        seq.insert(0, moveIn(*button, 0.5f, Ease::OutBack));
}

// ---- the main menu

void AnimationManager::ShowMainPanelAnimation() {
    auto seq = runtime().tweens().sequence(this);
    seq.insert(0, moveIn(MainMenuTopBar, 0.5f));
    seq.insert(0.5f, moveIn(ShowcoinsTopBar, 0.5f));
    // Running start time in seconds. The four single buttons start at 1, 1.25, 1.5 and 1.75, the
    // two pairs at 2 and 2.25, and the play button at 2.5, which ends the entrance at 2.75 s. A
    // button added to the first list pushes all later ones back by 0.25 s.
    float at = 1;
    for (const auto* button : {&PrivacyPolicyButton, &SettingsButton, &CheckdailyRewardButton, &RemoveAdsButton}) {
        seq.insert(at, moveIn(*button, 0.25f, Ease::OutBack));
        at += 0.25f;
    }
    for (auto pair : {std::pair{&MoreGamesButton, &RateUsButton}, {&ShareButton, &GarageButton}}) {
        seq.insert(at, moveIn(*pair.first, 0.25f));
        seq.insert(at, moveIn(*pair.second, 0.25f));
        at += 0.25f;
    }
    seq.insert(at, moveIn(PlayButton, 0.25f));
}

void AnimationManager::ShowTapToPlayText() {
    // Each caption slides in, holds for 3 s and gives way to the other. The hold's end starts the next
    // turn, so the loop lasts as long as the held caption does.
    auto seq = runtime().tweens().sequence(this);
    // The hold tweens a caption to the place it has just reached, so nothing moves and only the 3
    // s pass. With 0.5 s out and 0.5 s in, a turn takes 4 s.
    Tween hold;
    if (playbuttonturn == 1) {
        seq.append(moveTo(TapToPlayTextRT, Vec2{0, kCaptionDrop}, 0.5f));
        seq.append(moveIn(PercentageCompleteTextRT, 0.5f));
        seq.join(moveIn(PercentageCompleteTextRT2, 0.5f));
        hold = moveIn(PercentageCompleteTextRT, 3);
        // Switched while the sequence is being built, not when it ends, so the call made by the
        // hold's end finds the other caption's turn.
        playbuttonturn = 0;
    } else {
        seq.append(moveTo(PercentageCompleteTextRT, Vec2{0, kCaptionDrop}, 0.5f));
        seq.join(moveTo(PercentageCompleteTextRT2, Vec2{0, kCaptionDrop}, 0.5f));
        seq.append(moveIn(TapToPlayTextRT, 0.5f));
        hold = moveIn(TapToPlayTextRT, 3);
        playbuttonturn = 1;
    }
    seq.append(hold.onComplete([this] { ShowTapToPlayText(); }));
}

// The parameter hides the free function show within this body, so objects cannot be switched on or
// off through that name here.
void AnimationManager::ShowModesPanelAnimation(bool show) {
    if (!show) {
        // Clears only the backdrop, practically at once. Folding the list is left to
        // ModesToMainMenuanimation.
        fadeTo(ModesBGImage, 0, 0.001f);
        return;
    }
    // Blows the main panel's lower part up to three times its size as the modes come in;
    // ShowMaiMenuFromModes brings it back to one.
    if (MainPanelBottom) doScale(MainPanelBottom->transform(), Vec3{3, 3, 3}, 0.01f);
    auto seq = runtime().tweens().sequence(this);
    seq.append(fadeIn(ModesBGImage, 0.25f));
    // The scroll bar waits for the list to reach full size before it glides to 0.
    seq.append(scaleTo(ModesScrollView, oneVector, 0.25f).onComplete([this] { SetScrollBaValueModes(); }));
}

void AnimationManager::SetScrollBaValueModes() {
    if (modesScrollBar) ui::doValue(*modesScrollBar, 0, 0.25f);
}

void AnimationManager::SetScrollsBarValue() {
    // campaignProgress may never have been handed in, and calling an empty std::function throws,
    // so it is tested first. The bar takes a fraction: 45 percent becomes 0.45.
    if (levelsScrollBar && campaignProgress) ui::doValue(*levelsScrollBar, float(campaignProgress()) / 100.f, 1);
}

// Leaves the modes panel in two steps of 0.25 s: panel is switched off at 0.25 s, once its
// backdrop has faded, and the main panel returns at 0.5 s. The callback holds its own copy of the
// reference because it runs after this method has returned.
void AnimationManager::ModesToMainMenuanimation(Ref<GameObject> panel) {
    scaleTo(ModesScrollView, Vec3{0, 1, 1}, 0.001f);
    auto seq = runtime().tweens().sequence(this);
    seq.append(fadeTo(ModesBGImage, 0, 0.25f).onComplete([panel] {
        if (panel) panel->setActive(false);
    }));
    // The backdrop is clear by now: the second fade is the pause before the main panel returns.
    seq.append(fadeTo(ModesBGImage, 0, 0.25f).onComplete([this] { ShowMaiMenuFromModes(); }));
}

void AnimationManager::ShowMaiMenuFromModes() {
    show(MainPanel, true);
    if (MainPanelBottom) doScale(MainPanelBottom->transform(), oneVector, 0.25f);
}

// Despite its name it requests no ad: it plays the swish as the medal bar leaves and switches the
// Music object off.
void AnimationManager::ShowLevelCleaAd() {
    playSimple(SoundEffect::Swish);
    // The race music gives way to the clear screen for as long as it is up.
    if (SoundManager* s = SoundManager::instance.get(); s && s->Music && s->Music->activeSelf())
        s->Music->setActive(false);
}

// Switches on each entry of Stars without weighing a result. The sound plays even when there is no
// level manager.
void AnimationManager::ShowStars() {
    playSimple(SoundEffect::Stars);
    if (LevelManager* lm = LevelManager::instance.get())
        for (auto& star : lm->Stars) show(star, true);
}

void AnimationManager::PlayShwooshSound() {
    playSimple(SoundEffect::Whoosh);
}

void AnimationManager::PlaySwishSound() {
    playSimple(SoundEffect::Swish);
}

}  // namespace rr::game

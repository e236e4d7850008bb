#include "game/race/animation_manager.h"

#include "engine/core/runtime.h"
#include "engine/ui/ui_tween.h"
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
        .field("isTournmanet", &AnimationManager::isTournmanet)
        .field("levelEndLevel", &AnimationManager::levelEndLevel)
        .op("ShowLevelClearAnimation", &AnimationManager::ShowLevelClearAnimation)
        .op("RemainingClearFunction", &AnimationManager::RemainingClearFunction)
        .op("ShowLevelFailedAnimations", &AnimationManager::ShowLevelFailedAnimations)
        .op("ShowLevelCleaAd", &AnimationManager::ShowLevelCleaAd)
        .op("ShowStars", &AnimationManager::ShowStars)
        .op("PlayShwooshSound", &AnimationManager::PlayShwooshSound)
        .op("PlaySwishSound", &AnimationManager::PlaySwishSound);
}

namespace {

void playSimple(SoundEffect clip) {
    if (SoundManager* s = SoundManager::instance.get()) s->PlayAudioSimple(clip);
}

bool knownMode(int m) {
    return m >= mode::kClassic && m <= mode::kDifficult;
}

bool freeBikeOn() {
    return remoteValue("freeitem") == "1";
}

constexpr float kFailedEntranceDrop = 900;  // beyond the edge of the 720-unit-high screen
constexpr int kFirstGiftBike = 2;
constexpr int kLastGiftBike = 6;

}  // namespace

AnimationManager::AnimationManager() : oneVector{1, 1, 1}, zeroVector{0, 0, 0}, upvector{0, 1200, 0} {}

void AnimationManager::awake() {
    instance.set(this);
}

void AnimationManager::onDestroy() {
    instance.clearIf(this);
}

Tween AnimationManager::timer(float duration) {
    return runtime().tweens().to<float>(
        this, &timerValue_, [this] { return timerValue_; }, [](const float&) {}, timerValue_, duration);
}

Tween AnimationManager::moveIn(const Ref<ui::RectTransform>& rt, float duration, Ease ease) {
    if (!rt) return timer(duration);
    Tween t = ui::doAnchorPos(*rt, Vec2{0, 0}, duration);
    if (ease != Ease::Unset) t.setEase(ease);
    return t;
}

Tween AnimationManager::fadeIn(const Ref<ui::Image>& img, float duration) {
    return img ? ui::doFade(*img, 1, duration) : timer(duration);
}

void AnimationManager::ShowLevelClearAnimation() {
    LevelManager* lm = LevelManager::instance.get();
    if (!lm) {
        RemainingClearFunction();
        return;
    }
    show(lm->MedalBar, false);

    if (knownMode(lm->Current_Mode)) {
        levelEndLevel = PlayerPrefs::GetInt(mode::currentLevelKey(lm->Current_Mode), 0);
        // The level-end interstitial for this level is asked of the ads manager here once it exists.
    }

    if (freeBikeOn()) {
        for (int bike = kFirstGiftBike; bike <= kLastGiftBike; ++bike) {
            if (PlayerPrefs::GetInt(bikeLockKey(bike), 0) == 1 || lm->rewardcar) continue;
            lm->GiveCar(bike);
            lm->freecar = true;
            lm->rewardcar = true;
            break;
        }
    }

    // With the gift on screen the clear screen waits for the level manager to close it.
    if (!lm->rewardcar) RemainingClearFunction();
}

void AnimationManager::RemainingClearFunction() {
    LevelManager* lm = LevelManager::instance.get();
    if (lm) show(lm->ClearPanel, true);

    Ref<ui::RectTransform> medalBarSmall = lm ? lm->MedalBarSmall : Ref<ui::RectTransform>{};
    Tween medalOut = medalBarSmall ? ui::doAnchorPos(*medalBarSmall, Vec2{-500, 0.5f}, 0.5f) : timer(0.5f);
    medalOut.setEase(Ease::InBack).onComplete([this] { ShowLevelCleaAd(); });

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
    auto seq = runtime().tweens().sequence(this);
    seq.insert(0, fadeIn(LevelFailPanelBG, 2));
    seq.insert(0, moveIn(LevelFailPanel, 2));
    for (const auto* button : {&FailedSkipButton, &FailedHomeButton, &FailedRestartButton})
        seq.insert(0, moveIn(*button, 0.5f, Ease::OutBack));
}

void AnimationManager::ShowLevelCleaAd() {
    playSimple(SoundEffect::Swish);
    // The race music gives way to the clear screen for as long as it is up.
    if (SoundManager* s = SoundManager::instance.get(); s && s->Music && s->Music->activeSelf())
        s->Music->setActive(false);
}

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

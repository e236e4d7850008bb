#pragma once
// Brings in the level-end screens of the gameplay scene: the free-bike gift when one is due, then the
// level-clear screen as one timed sequence with its sound cues, and the level-failed screen. The main
// menu's screen animations belong to the same class and are added beside these.
#include <string_view>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/statics.h"
#include "engine/core/tween.h"
#include "game/core/pref_keys.h"

namespace rr::ui {
class Image;
class RectTransform;
}  // namespace rr::ui

namespace rr::game {

class AnimationManager : public Component {
    RR_COMPONENT(AnimationManager)
  public:
    AnimationManager();
    static inline Published<AnimationManager> instance;

    static constexpr std::string_view _CAMPIAGN_CURRENT_LEVEL_PP = PrefKeys::_CAMPIAGN_CURRENT_LEVEL_PP;

    // The clear screen. Every rect transform rests off screen and moves in to anchored (0, 0).
    Ref<ui::Image> LevelClearPanelBG;
    Ref<ui::RectTransform> LevelClearPanel, MissionSuccess, AirTime, WheelieTime, Flips, TotalReward;
    Ref<ui::RectTransform> NextButton, NextTournamentButton, HomeButton, RestartButton;
    Ref<ui::RectTransform> LevelClearPropertiesPanel;
    // The failed screen.
    Ref<ui::Image> LevelFailPanelBG;
    Ref<ui::RectTransform> LevelFailPanel, FailedSkipButton, FailedHomeButton, FailedRestartButton;

    /// Set by the tournament before a tournament clear.
    bool isTournmanet = false;
    Vec3 oneVector, zeroVector, upvector;

    /// The level number the last clear asked the level-end interstitial for; 0 before any clear, and
    /// left alone by a clear in an unknown mode.
    int levelEndLevel = 0;

    /// Entry of the clear screen: offers the free bike when one is due, otherwise the screen itself.
    void ShowLevelClearAnimation();
    /// The clear screen proper; the level manager calls it again when the free-bike gift closes.
    void RemainingClearFunction();
    void ShowLevelFailedAnimations();

    // Cues of the clear sequence.
    void ShowLevelCleaAd();
    void ShowStars();
    void PlayShwooshSound();
    void PlaySwishSound();

  protected:
    void awake() override;
    void onDestroy() override;

  private:
    /// The tween that brings `rt` in to anchored (0, 0); a plain timer of the same length when the scene
    /// leaves that part out, so the cues keep their times.
    Tween moveIn(const Ref<ui::RectTransform>& rt, float duration, Ease ease = Ease::Unset);
    Tween fadeIn(const Ref<ui::Image>& img, float duration);
    Tween timer(float duration);
    float timerValue_ = 0;
};

}  // namespace rr::game

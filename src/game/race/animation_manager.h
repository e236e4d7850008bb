#pragma once
// The screens' motion, in both scenes that have one. In the gameplay scene: the free-bike gift when one
// is due, then the level-clear screen as one timed sequence with its sound cues, and the level-failed
// screen. In the main menu: the main panel's staggered entrance, the captions that take turns under it,
// the modes panel's fade in and out, and the scroll bars of the mode and level lists gliding into place.
// Each scene fills only its own side's references.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/statics.h"
#include "engine/core/tween.h"
#include "game/core/pref_keys.h"

namespace rr::ui {
class Image;
class RectTransform;
class Scrollbar;
class Text;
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

    // ---- the main menu
    // The main panel's bars and buttons rest off screen until the entrance brings them to anchored (0, 0).
    Ref<ui::RectTransform> MainMenuTopBar, ShowcoinsTopBar, PrivacyPolicyButton, SettingsButton,
        CheckdailyRewardButton, RemoveAdsButton, MoreGamesButton, ShareButton, GarageButton, RateUsButton,
        PlayButton;
    // The captions that take turns: in view at (0, 0), hidden below their window at (0, -70).
    Ref<ui::RectTransform> TapToPlayTextRT, PercentageCompleteTextRT, PercentageCompleteTextRT2;
    Ref<ui::Image> ModesBGImage;
    Ref<ui::RectTransform> ModesScrollView;
    // The menu's own objects that the motion moves.
    Ref<GameObject> MainPanel, MainPanelBottom;
    Ref<ui::Scrollbar> levelsScrollBar, modesScrollBar;
    /// The classic mode's completion in percent, as the menu counts it; handed in by the menu's builder.
    std::function<int()> campaignProgress;
    /// Which caption comes next: 1 the percentages, 0 the tap-to-play line.
    int playbuttonturn = 1;

    void ShowMainPanelAnimation();
    void ShowModesPanelAnimation(bool show);
    void ShowTapToPlayText();
    void SetScrollsBarValue();
    void SetScrollBaValueModes();
    void ModesToMainMenuanimation(Ref<GameObject> panel);
    void ShowMaiMenuFromModes();

    /// Wires one side's references by name under `root` and returns the problems of that side alone: the
    /// other scene's references are meant to stay empty.
    std::vector<std::string> wireMenu(GameObject& root);
    std::vector<std::string> wireLevelEnd(GameObject& root);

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
    void start() override;
    void onDestroy() override;

  private:
    /// The tween that brings `rt` in to anchored (0, 0); a plain timer of the same length when the scene
    /// leaves that part out, so the cues keep their times.
    Tween moveIn(const Ref<ui::RectTransform>& rt, float duration, Ease ease = Ease::Unset);
    Tween fadeIn(const Ref<ui::Image>& img, float duration) { return fadeTo(img, 1, duration); }
    Tween fadeTo(const Ref<ui::Image>& img, float alpha, float duration);
    Tween moveTo(const Ref<ui::RectTransform>& rt, Vec2 to, float duration);
    Tween scaleTo(const Ref<ui::RectTransform>& rt, Vec3 to, float duration);
    Tween timer(float duration);
    float timerValue_ = 0;
};

}  // namespace rr::game

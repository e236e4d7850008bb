#pragma once
// The main menu's fortune wheel: a wheel of coin sectors spun for free once a period, for coins, or for
// a rewarded ad. The landing sector is drawn by weight before the wheel turns; the wheel then eases
// through five full turns onto it, pays its coins and offers an ad that pays them again.
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/statics.h"
#include "engine/ui/binding.h"
#include "game/core/local_time.h"

namespace rr::ui {
class Button;
class Text;
}  // namespace rr::ui

namespace rr::game {

/// One sector of the wheel, in wheel order.
struct FortuneWheelSector {
    Ref<GameObject> ValueTextObject;  // carries the sector's label, when it has one
    int RewardValue = 100;            // coins
    int Probability = 100;            // weight of the draw
    /// Called when the wheel stops on the sector; the scene binds it to `RewardCoins` with its coins.
    std::vector<ui::Binding> RewardCallback;
};

class FortuneWheelManager : public Component {
    RR_COMPONENT(FortuneWheelManager)
  public:
    static inline Published<FortuneWheelManager> instance;

    /// Seconds one spin takes, and the full turns it makes before the sector's own angle.
    static constexpr double kSpinSeconds = 4;
    static constexpr float kFullTurns = 1800;

    Ref<GameObject> Circle;
    std::vector<FortuneWheelSector> Sectors;
    int TurnCost = 500;
    bool IsPaidTurnEnabled = true, IsFreeTurnEnabled = true;
    int TimerMaxHours = 0, TimerMaxMinutes = 0, TimerMaxSeconds = 10;

    // ---- run-time state
    int _timerRemainingHours = 0, _timerRemainingMinutes = 0, _timerRemainingSeconds = 0;
    /// When the next free turn comes; the zero date while the first one waits.
    Instant _nextFreeTurnTime = Instant::min();
    bool _isFreeTurnAvailable = false, _isStarted = false;
    float _finalAngle = 0, _startAngle = 0, _currentLerpRotationTime = 0;
    int _finalSector = 0;
    int addedCoins = 0;

    // ---- controls and texts
    Ref<ui::Button> FreeTurnButton, PaidTurnButton;
    Ref<GameObject> adBtn, backBnt, NextTurnTimerWrapper, SpinPanel, adPanel, claimPanel;
    Ref<ui::Text> DeltaCoinsText, CurrentCoinsText, NextFreeTurnTimerText, amountText;

    void TurnWheelButtonClick();
    void WatchAdToSpin();
    /// The grant of a watched spin ad: a turn that costs nothing.
    void SpinWheel();
    void TurnWheel(bool isFree);
    void TurnWheelForFree() { TurnWheel(true); }
    void TurnWheelForCoins() { TurnWheel(false); }
    void RewardCoins(int awardCoins);
    void Claim();
    void DoubleONAd();
    /// The grant of a watched double ad: the last win once more.
    void Doubled();
    void BackSpin();
    void ResetTimer();

    void SetNextFreeTime();
    void UpdateFreeTurnTimer();
    void ShowTurnButtons();
    void ShowFreeTurnButton();
    void ShowPaidTurnButton();
    void EnableButton(const Ref<ui::Button>& button);
    void DisableButton(const Ref<ui::Button>& button);
    void EnableFreeTurnButton() { EnableButton(FreeTurnButton); }
    void DisableFreeTurnButton() { DisableButton(FreeTurnButton); }
    void EnablePaidTurnButton() { EnableButton(PaidTurnButton); }
    void DisablePaidTurnButton() { DisableButton(PaidTurnButton); }

    Routine HideCoinsDelta();
    Routine UpdateCoinsAmount();

    /// The angle sector `k` lands at: its share of the circle in whole degrees, times k + 1.
    int landingAngle(int k) const;

  protected:
    void awake() override;
    void update() override;
    void onDestroy() override;

  private:
    Instant::duration period() const;
    Instant now();
    /// The stored time of the last free turn; nullopt when absent, or when it is no past time (it is
    /// then logged once and treated as absent, so the next free turn rewrites it).
    std::optional<Instant> lastFreeTurn();
    void storeFreeTurn();
    void advanceSpin();
    void showDelta(const std::string& text);
    void refreshMenuCoins();
    bool warnedStoredTurn_ = false;
};

}  // namespace rr::game

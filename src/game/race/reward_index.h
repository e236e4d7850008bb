#pragma once
// The double-reward offer on the level-clear screen: a moving indicator lands on a multiplier, and the
// offer button asks for the rewarded ad that pays the level's reward times it.
#include <string>
#include <string_view>

#include "engine/core/object.h"
#include "engine/core/statics.h"

namespace rr::ui {
class Text;
}

namespace rr::game {

class RewardIndex : public Component {
    RR_COMPONENT(RewardIndex)
  public:
    static inline Published<RewardIndex> instance;

    /// The offer button's caption before the coins: the spaces are part of the screen's layout.
    static constexpr std::string_view kCaption = "GET REWARD    ";
    /// Coins paid per step of the multiplier.
    static constexpr int kCoinsPerStep = 200;

    /// The multiplier the indicator landed on: 2, 3 or 4, or 0 before it has landed.
    int RewardValue = 0;
    Ref<ui::Text> RewardText;

    // Called by the indicator as it passes each multiplier.
    void Index2();
    void Index3();
    void Index4();
    /// The offer button: fixes the multiplier for the grant and asks for the rewarded ad.
    void updateReward();
    /// The panel's skip control.
    void skipReward2xPanel();

    static std::string caption(int coins);

  protected:
    void awake() override;
    void start() override;
    void onDestroy() override;

  private:
    void setMultiplier(int m);
};

}  // namespace rr::game

#pragma once
// The store's reward popup, which the menu's 500-coin offer shares: what an ad paid, and a button to
// watch another.
#include "engine/core/object.h"
#include "engine/core/statics.h"

namespace rr::ui {
class Text;
}

namespace rr::game {

class StoreRewardedController : public Component {
    RR_COMPONENT(StoreRewardedController)
  public:
    static inline Published<StoreRewardedController> instance;
    Ref<GameObject> RewardedPopup, WatchAgainBtn;
    Ref<ui::Text> RewardedPopupText, RewardedPopupButtonText;

    /// Shows a rewarded ad again for whatever reward is pending.
    void watchAgian();
    /// The popup after a paid ad: `text` over the button's `buttonText`, with no watch-again offer.
    void showReward(const std::string& text, const std::string& buttonText);
    void closePopup();

  protected:
    void awake() override;
    void onDestroy() override;
};

}  // namespace rr::game

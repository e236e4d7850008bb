#pragma once
// The two one-time stunt achievements, ten front flips and ten back flips over the player's whole
// history: each pays its coins once and slides its badge in on a banner.
#include <string_view>
#include <vector>

#include "engine/core/statics.h"
#include "game/core/pref_keys.h"
#include "game/core/stunt_awards.h"

namespace rr::ui {
class RectTransform;
}

namespace rr::game {

class AchievementManager : public StuntAwards {
    RR_COMPONENT(AchievementManager)
public:
    static inline Published<AchievementManager> instance;
    static constexpr std::string_view _COINS_PP = PrefKeys::_COINS_PP;

    /// Lifetime flips of one kind that earn its achievement.
    static constexpr int kFlipsForAward = 10;
    static constexpr int kAwardCoins = 500;

    Ref<GameObject> ACMPanel;
    Ref<ui::RectTransform> AchievemntsList;
    std::vector<Ref<GameObject>> AllACM;
    Ref<GameObject> FrontFlipACM, BackFlipACM;

    void CheckForFrontFlips() override;
    void CheckForBackFlips() override;
    /// Shows `badge` alone on the banner, which slides in, holds and slides out again.
    void ShowAchievemnt(GameObject* badge);
    void GiveCoins(int amount);
    void DisablePanel();

protected:
    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    void check(std::string_view countKey, std::string_view awardedKey, GameObject* badge);
};

}  // namespace rr::game

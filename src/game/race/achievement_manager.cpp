/*
 * Pays 500 coins and plays a banner when a stored flip count has reached ten, separately for front
 * and back flips. Both public checks go through check, which reads the count and the awarded flag
 * from PlayerPrefs, shows the badge, stores the flag and adds the coins. The banner's sequence
 * switches the panel off again when its slide-out ends.
 */
#include "game/race/achievement_manager.h"

#include "engine/core/runtime.h"
#include "engine/core/tween.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_tween.h"
#include "game/core/player_prefs.h"
#include "game/core/show.h"
#include "game/core/sound_manager.h"

namespace rr::game {

RR_DESCRIBE(AchievementManager, Component) {
    d.ref("ACMPanel", &AchievementManager::ACMPanel)
        .ref("AchievemntsList", &AchievementManager::AchievemntsList)
        .ref("AllACM", &AchievementManager::AllACM)
        .ref("FrontFlipACM", &AchievementManager::FrontFlipACM)
        .ref("BackFlipACM", &AchievementManager::BackFlipACM)
        .op("CheckForFrontFlips", &AchievementManager::CheckForFrontFlips)
        .op("CheckForBackFlips", &AchievementManager::CheckForBackFlips)
        .op("GiveCoins", &AchievementManager::GiveCoins)
        .op("DisablePanel", &AchievementManager::DisablePanel);
}

namespace {
constexpr Vec2 kBannerShown{0, 0};
constexpr Vec2 kBannerGone{0, -500};
constexpr float kSlide = 0.5f;
constexpr float kHold = 4;
}  // namespace

void AchievementManager::awake() {
    instance.set(this);
    current.set(this);
}

void AchievementManager::onDestroy() {
    instance.clearIf(this);
    current.clearIf(this);
}

void AchievementManager::start() { show(ACMPanel, false); }

void AchievementManager::CheckForFrontFlips() { check(keys::kFrontFlipCount, keys::kFrontFlipAchieved, FrontFlipACM.get()); }

void AchievementManager::CheckForBackFlips() { check(keys::kBackFlipCount, keys::kBackFlipAchieved, BackFlipACM.get()); }

// The flag alone decides: counters set back by hand never earn the award a second time.
void AchievementManager::check(std::string_view countKey, std::string_view awardedKey, GameObject* badge) {
    // A count of 9 stops here, while 10 or 14 goes on as long as the flag is 0, so an award not
    // checked at exactly ten is still paid later.
    if (PlayerPrefs::GetInt(countKey, 0) < kFlipsForAward || PlayerPrefs::GetInt(awardedKey, 0) != 0) return;
    ShowAchievemnt(badge);
    PlayerPrefs::SetInt(awardedKey, 1);
    GiveCoins(kAwardCoins);
}

void AchievementManager::ShowAchievemnt(GameObject* badge) {
    show(ACMPanel, true);
    // The badges share one banner, so those in AllACM go off first; otherwise an earlier award's
    // badge would show beside the new one.
    for (auto& b : AllACM) show(b, false);
    if (badge) badge->setActive(true);
    playSound(SoundEffect::Achievement);
    if (!AchievemntsList) return;
    ui::RectTransform& list = *AchievemntsList;
    // 0.5 s in, 4 s of hold and 0.5 s out: the panel goes off 5 s after the slide begins.
    auto seq = runtime().tweens().sequence(this);
    seq.append(ui::doAnchorPos(list, kBannerShown, kSlide).setEase(Ease::OutBack));
    // The scale is already one: the tween only holds the banner in view.
    seq.append(doScale(list.transform(), Vec3{1, 1, 1}, kHold));
    seq.append(ui::doAnchorPos(list, kBannerGone, kSlide).setEase(Ease::InBack).onComplete([this] { DisablePanel(); }));
}

void AchievementManager::GiveCoins(int amount) {
    // A balance never stored counts as 0.
    PlayerPrefs::SetInt(_COINS_PP, PlayerPrefs::GetInt(_COINS_PP, 0) + amount);
}

void AchievementManager::DisablePanel() { show(ACMPanel, false); }

}  // namespace rr::game

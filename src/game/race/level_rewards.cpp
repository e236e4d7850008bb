// What a run pays and unlocks: pickups, the clear award, the coins for leaving, the rewarded extras,
// the free-bike gift and skipping.
#include <fmt/format.h>

#include "engine/core/runtime.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "game/core/funnel.h"
#include "game/core/ad_requests.h"
#include "game/core/game_platform.h"
#include "game/core/links.h"
#include "game/core/modes.h"
#include "game/core/player_prefs.h"
#include "game/core/pref_keys.h"
#include "game/race/level_manager.h"

#include "game/core/show.h"
#include "game/core/sound_manager.h"
#include "game/race/animation_manager.h"
#include "game/race/reward_index.h"
#include "game/riding/bike_controller.h"

namespace rr::game {

namespace {
// The modes with a stored unlocked level and a stored current level. Both _UnlockNextLevel and
// _IncreaseCurrentLevel ask this before they touch a preference, so any other mode writes nothing.
bool hasLevelList(int m) { return m == mode::kClassic || m == mode::kTime || m == mode::kDifficult; }
}  // namespace

// Adds to the stored purse, which counts as 0 before the first payment. The on-screen counter is
// separate and is moved by countUp.
void LevelManager::GiveCoins(int amount) { PlayerPrefs::SetInt(_COINS_PP, PlayerPrefs::GetInt(_COINS_PP, 0) + amount); }

// The coins are stored at once and the counter follows later, so leaving during the animation does
// not lose the payment.
void LevelManager::GiveGameplayCoinsText(int amount) {
    GiveCoins(amount);
    playSound(SoundEffect::Coin);
    // The counter starts once the coin burst has had its moment; the scale tween is only a timer.
    doScale(transform(), Vec3{1, 1, 1}, 1.25f).onComplete([this, amount] { startRoutine(countUp(amount)); });
}

void LevelManager::Startcount(int amount) { startRoutine(countUp(amount)); }

Routine LevelManager::countUp(int amount) {
    const int from = GameplayCoins;
    float t = 0;
    if (GameplayCoinsText) GameplayCoinsText->text = std::to_string(from);
    for (;;) {
        co_await nextFrame();
        t += float(runtime().time().deltaTime);
        if (t >= 0.8f) break;
        score = int(float(from) + (t / 0.8f) * float((GameplayCoins + amount) - from));
        if (GameplayCoinsText) GameplayCoinsText->text = std::to_string(score);
    }
    score = amount;
    GameplayCoins += amount;
}

// Works out the clear award from the bike's stunt counts and the wheelie time, then pays it.
// LC_coins keeps the sum for the later extras, so this has to run before _GiveDoubleAward and
// _Get2xPanelReward.
void LevelManager::_GiveLevelClearAward() {
    int front = 0, back = 0;
    float air = 0;
    if (bikeControllerScript) {
        front = bikeControllerScript->frontflipCount;
        back = bikeControllerScript->backflipCount;
        air = bikeControllerScript->TotalairTime;
    }
    // Both times are cut to whole numbers, and air time pays one coin per full ten seconds. Two
    // front flips, one back flip, 37.8 seconds of air and 12.5 of wheelie give 500 + 40 + 10 + 3 +
    // 12 = 565.
    LC_coins = 500 + 20 * front + 10 * back + int(air) / 10 + int(wheelieTime);
    if (AirTimeAmount) AirTimeAmount->text = fmt::format("Air time: {:.2f} seconds", air);
    if (WheelieAmount) WheelieAmount->text = fmt::format("Wheelie time: {:.2f} seconds", wheelieTime);
    if (FlipsAmount) FlipsAmount->text = fmt::format("Flips: {}{}", front, back);
    if (RewardAmount) RewardAmount->text = fmt::format("Total Reward: {} Coins", LC_coins);
    GiveCoins(LC_coins);
}

void LevelManager::_UnlockNextLevel() {
    if (!hasLevelList(Current_Mode)) return;
    auto key = mode::unlockedLevelKey(Current_Mode);
    // Only clearing the highest unlocked level opens another. With 5 stored, clearing 5 stores 6,
    // while replaying 3 leaves the 5 alone.
    if (PlayerPrefs::GetInt(key, 1) == cl) PlayerPrefs::SetInt(key, cl + 1);
}

int LevelManager::storedCurrentLevel() const {
    const std::string_view key = mode::currentLevelKey(Current_Mode);
    return key.empty() ? 0 : PlayerPrefs::GetInt(key, 0);
}

// Moves cl on in every mode but stores it only where there is a level list. _UnlockNextLevel
// compares against the old cl, so it has to come first.
void LevelManager::_IncreaseCurrentLevel() {
    cl += 1;
    if (hasLevelList(Current_Mode)) PlayerPrefs::SetInt(mode::currentLevelKey(Current_Mode), cl);
}

// Only asks for the ad, and only when online; the coins are paid in _GiveDoubleAward.
void LevelManager::GiveDoubleAward() {
    if (runtime().service<GamePlatform>().reachability().online()) requestRewardedAd(RewardType::DoubleLevelAward);
}

// Pays LC_coins a second time, on top of what _GiveLevelClearAward already gave.
void LevelManager::_GiveDoubleAward() {
    show(DoubleRewardReceivedPanel, true);
    if (doubleRewardPanelText) doubleRewardPanelText->text = fmt::format("{}+{}", LC_coins, LC_coins);
    GiveCoins(LC_coins);
    // With the offer panel in the scene the total is labelled as the offer would have paid it.
    const RewardIndex* offer = RewardIndex::instance.get();
    const int total = offer ? LC_coins + RewardIndex::kCoinsPerStep * offer->RewardValue : 2 * LC_coins;
    if (RewardAmount) RewardAmount->text = fmt::format("REWARD = {}", total);
    if (GetDoubleRewardButton) {
        // The button goes dead once the award is paid, and its label takes the fade colour to show
        // it.
        GetDoubleRewardButton->interactable = false;
        GameObject& button = GetDoubleRewardButton->gameObject();
        if (auto* img = button.getComponent<ui::Image>()) img->material.clear();
        if (button.transform().childCount() > 0) {
            GameObject& label = button.transform().child(0).gameObject();
            ui::Graphic* fadeColour = FadeWhitecolor ? FadeWhitecolor->getComponent<ui::Graphic>() : nullptr;
            if (auto* text = label.getComponentInChildren<ui::Text>(true); text && fadeColour)
                text->color = fadeColour->color;
        }
    }
}

// Pays 200 coins per step of the offer: a RewardValue of 3 adds 600, and with 565 from the clear
// the label reads 1165. A value of 0 adds nothing.
void LevelManager::_Get2xPanelReward() {
    const int extra = 200 * RewardValue;
    show(DoubleRewardReceivedPanel2, true);
    if (doubleRewardPanelText) doubleRewardPanelText->text = fmt::format("+{}", extra);
    if (doubleRewardPanelText2) doubleRewardPanelText2->text = fmt::format("+{}", extra);
    GiveCoins(extra);
    if (RewardAmount) RewardAmount->text = fmt::format("REWARD = {}", LC_coins + extra);
    // The offer panel that the ads manager shows is the one that carries the offer.
    if (RewardIndex* offer = RewardIndex::instance.get()) offer->gameObject().setActive(false);
}

void LevelManager::GiveCar(int bike) {
    for (auto& c : CarReward) show(c, false);
    show(Main_Camera, false);
    // Bikes count from 1 and the list from 0, so bike 1 shows CarReward[0]. A number outside the
    // list opens the panel with no bike in it.
    if (bike >= 1 && size_t(bike) <= CarReward.size()) show(CarReward[size_t(bike - 1)], true);
    show(CarRewardPanel, true);
    show(CarRewardParent, true);
    show(CarRewardPanelCamera, true);
    show(CarRewardPanelCanvas, true);
}

void LevelManager::GiveCarReward() { requestRewardedAd(RewardType::FreeBike); }

void LevelManager::closeCarRewardPanel() {
    for (auto& c : CarReward) show(c, false);
    show(CarRewardPanel, false);
    show(CarRewardParent, false);
    show(CarRewardPanelCamera, false);
    show(CarRewardPanelCanvas, false);
    // The clear screen held its sequence while the gift was on screen.
    if (AnimationManager::instance) AnimationManager::instance->RemainingClearFunction();
}

// Gives the first bike from 2 to 6 that is not yet unlocked and selects it. With 2 and 3 owned,
// bike 4 is unlocked; with all five owned nothing is stored, but the panel still closes.
void LevelManager::_GiveCarReward() {
    for (int n = 2; n <= 6; ++n) {
        if (PlayerPrefs::GetInt(bikeLockKey(n), 0) == 1) continue;
        PlayerPrefs::SetInt(bikeLockKey(n), 1);
        PlayerPrefs::SetInt(_CURRENT_BIKE_PP, n);
        break;
    }
    closeCarRewardPanel();
}

// Refusing the gift still goes through the close, because that is what lets the clear sequence
// continue.
void LevelManager::GiveCarRewardNO() { closeCarRewardPanel(); }

void LevelManager::SkipLevel() { requestRewardedAd(RewardType::SkipLevel); }

void LevelManager::_SkipLevel() {
    // Unlocking comes before skipRoutine raises cl; the other way round the comparison with the
    // stored level would use the wrong number.
    _UnlockNextLevel();
    startRoutine(skipRoutine());
}

Routine LevelManager::skipRoutine() {
    show(loadingPanel, true);
    show(ClearPanel, false);
    if (AdRequests* ads = adRequests()) ads->ShowLargeBanner(2);
    // The new level is stored before the wait, so the reloaded scene finds it in the preferences.
    _IncreaseCurrentLevel();
    co_await waitRealSeconds(7);
    runtime().scenes().loadScene(scene::kGameplay);
}

void LevelManager::OpenRateUsLink() {
    reportVersionCode(runtime(), "RateUs");
    runtime().service<GamePlatform>().links().open(links::rateUs());
}

}  // namespace rr::game

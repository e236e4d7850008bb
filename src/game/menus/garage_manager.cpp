/*
 * Shows one bike at a time and handles unlocking and choosing it. The arrow buttons go through
 * show, which records the bike and lets SetBike switch the objects, slide the arrows and sweep the
 * materials. Bikes are numbered from 1 throughout, so list lookups subtract one. Locks, coins and
 * the chosen bike are kept in PlayerPrefs, and UnlockBikes redraws the locks from there after each
 * unlock.
 */
#include "game/menus/garage_manager.h"

#include <algorithm>

#include "engine/core/runtime.h"
#include "engine/core/tween.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_tween.h"
#include "game/core/ad_requests.h"
#include "game/core/player_prefs.h"
#include "game/core/show.h"
#include "game/menus/main_manager.h"

namespace rr::game {

RR_DESCRIBE(GarageManager, Component) {
    d.ref("BikeBodies", &GarageManager::BikeBodies)
        .ref("BikeTransitionBodies", &GarageManager::BikeTransitionBodies)
        .ref("BikePanels", &GarageManager::BikePanels)
        .ref("BikeLocks", &GarageManager::BikeLocks)
        .ref("NextBikeButton", &GarageManager::NextBikeButton)
        .ref("PreviousBikeButton", &GarageManager::PreviousBikeButton)
        .field("CurrentBikeIndex", &GarageManager::CurrentBikeIndex);
    d.op("NextBike", &GarageManager::NextBike)
        .op("PreviousBike", &GarageManager::PreviousBike)
        .op("SetBike", &GarageManager::SetBike)
        .op("UnlockBikes", &GarageManager::UnlockBikes)
        .op("BuyBike", &GarageManager::BuyBike)
        .op("Buy_Second_Bike_With_Ad", &GarageManager::Buy_Second_Bike_With_Ad)
        .op("_Buy_Second_Bike_With_Ad", &GarageManager::_Buy_Second_Bike_With_Ad)
        .op("SelectBike", &GarageManager::SelectBike);
}

namespace {
// The plane sweep runs as a Color tween, so these two carry a plane's x, y, z, w through r, g, b,
// a and back in the same order.
Color asColor(Vec4 v) {
    return {v.x, v.y, v.z, v.w};
}
Vec4 asVec4(Color c) {
    return {c.r, c.g, c.b, c.a};
}
}  // namespace

void GarageManager::awake() {
    instance.set(this);
}
void GarageManager::onDestroy() {
    instance.clearIf(this);
}

void GarageManager::start() {
    // The garage always opens on the first bike, whichever bike the player rides.
    NextBike();
    UnlockBikes();
}

void GarageManager::show(int bike) {
    CurrentBikeIndex = bike;
    SetBike(bike);
    // Switching the sparks off and on again replays them for the new bike.
    if (MainManager::instance && MainManager::instance->SparkParticles) {
        GameObject& sparks = *MainManager::instance->SparkParticles;
        sparks.setActive(false);
        sparks.setActive(true);
    }
}

void GarageManager::NextBike() {
    int bike = CurrentBikeIndex + 1;
    // With six bodies, bike 6 steps to 7 and wraps to 1.
    if (bike > int(BikeBodies.size())) bike = 1;
    show(bike);
}

void GarageManager::PreviousBike() {
    // The wrap from bike 1 goes to a fixed 6, which mirrors NextBike when BikeBodies holds six
    // entries.
    show(CurrentBikeIndex == 1 ? 6 : CurrentBikeIndex - 1);
}

void GarageManager::SetBike(int n) {
    // Everything is hidden before one entry per list is shown, so the previous bike need not be
    // known. A number beyond a list shows nothing from it. The game:: prefix is needed because the
    // member show(int) hides the free function.
    for (auto* parts : {&BikeBodies, &BikeTransitionBodies, &BikePanels})
        for (auto& p : *parts) game::show(p, false);
    size_t shown = size_t(n - 1);
    for (auto* parts : {&BikeBodies, &BikeTransitionBodies, &BikePanels})
        if (n >= 1 && shown < parts->size()) game::show((*parts)[shown], true);

    // Resting planes first. The 0-based index meets the 1-based bike number here, so the "shown" plane
    // lands one material past the bike's own; the sweep below is what opens the bike on show.
    for (size_t i = 0; i < BikeTransitionMaterials.size(); ++i)
        if (BikeTransitionMaterials[i])
            BikeTransitionMaterials[i]->setVector("_PlaneDir", int(i) == n ? kShownPlane : kHiddenPlane);

    // Both arrows slide out together for 0.75 seconds and back together for another 0.75: append
    // starts a step, and join runs alongside it.
    Sequence arrows = runtime().tweens().sequence(this);
    if (NextBikeButton && PreviousBikeButton) {
        arrows.append(ui::doAnchorPos(*NextBikeButton, {800, 0}, 0.75f))
            .join(ui::doAnchorPos(*PreviousBikeButton, {-800, 0}, 0.75f))
            .append(ui::doAnchorPos(*NextBikeButton, {0, 0}, 0.75f))
            .join(ui::doAnchorPos(*PreviousBikeButton, {0, 0}, 0.75f));
    }
    // Any other number has no sweep, though the hiding, the resting planes and the arrows above
    // have already run.
    if (n < 1 || n > 6) return;

    // Only the first three materials sweep: bikes 3 to 6 all open the third one.
    int open = std::min(n, 3) - 1;
    for (size_t i = 0; i < 3 && i < BikeTransitionMaterials.size(); ++i) {
        MaterialRef m = BikeTransitionMaterials[i];
        if (!m) continue;
        Vec4 end = int(i) == open ? kOpenPlane : kClosedPlane;
        // Starts from the plane the resting pass wrote. For bike 5, open is 2, so the third
        // material heads for kOpenPlane and the first two for kClosedPlane. The lambdas copy m
        // because they run long after this loop iteration has ended.
        runtime().tweens().to<Color>(
            this, m.get(), [m] { return asColor(m->getVector("_PlaneDir")); },
            [m](const Color& c) { m->setVector("_PlaneDir", asVec4(c)); }, asColor(end), 1.25f);
    }
}

void GarageManager::UnlockBikes() {
    // A lock is hidden only when its stored value is exactly 1; a missing key reads as 0 and
    // leaves the bike locked.
    for (size_t k = 1; k <= BikeLocks.size(); ++k)
        game::show(BikeLocks[k - 1], PlayerPrefs::GetInt(bikeLockKey(int(k)), 0) != 1);
}

void GarageManager::BuyBike(int n) {
    // Checked before the price lookup, since n - 1 indexes BikePrices directly.
    if (n < 1 || size_t(n) > BikePrices.size()) {
        runtime().log().error("GarageManager: no price for bike " + std::to_string(n));
        return;
    }
    int balance = PlayerPrefs::GetInt(_COINS_PP, 0);
    int price = BikePrices[size_t(n - 1)];
    // A balance equal to the price is enough: 1000 coins buy a 1000 coin bike and leave 0.
    if (balance < price) {
        runtime().log().info("Not enough Coins");
        if (MainManager::instance) MainManager::instance->ShowNotEnougCoinsPanel(true);
        return;
    }
    PlayerPrefs::SetInt(bikeLockKey(n), 1);
    UnlockBikes();
    PlayerPrefs::SetInt(_COINS_PP, balance - price);
    if (MainManager::instance) MainManager::instance->RefreshCoins();
}

// Only asks for the ad; the lock is not touched here.
void GarageManager::Buy_Second_Bike_With_Ad() { requestRewardedAd(RewardType::SecondBike); }

// Unlocks bike 2 without reading or changing the coins.
void GarageManager::_Buy_Second_Bike_With_Ad() {
    PlayerPrefs::SetInt(bikeLockKey(2), 1);
    UnlockBikes();
}

void GarageManager::SelectBike(int n) {
    // Stored first, so the choice is kept even when there is no MainManager to switch panels.
    PlayerPrefs::SetInt(_CURRENT_BIKE_PP, n);
    if (MainManager::instance) {
        MainManager::instance->ShowModesPanel(true);
        MainManager::instance->ShowGaragePanel(false);
    }
}

}  // namespace rr::game

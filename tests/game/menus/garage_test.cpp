/*
 * Walks the garage through browsing, buying and choosing bikes, and checks the objects on show
 * against the stored coins and ownership. Bikes are numbered from 1 while their bodies, locks,
 * panels and materials sit in arrays from 0. A purchase goes through the coin store and a lock key
 * for each bike, and the lock objects are refreshed from those keys.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "game/core/player_prefs.h"
#include "game/menus/garage_manager.h"
#include "menu_fixture.h"

namespace rr::game {
namespace {

struct Garage : testing::MenuFixture {
    // Returns the number of the bike on show, or 0 for none, and fails the test if a second body
    // is active or the bike's transition body or panel is not.
    int shown() const {
        int n = 0;
        for (size_t i = 0; i < garage->BikeBodies.size(); ++i)
            if (active(garage->BikeBodies[i])) {
                EXPECT_EQ(n, 0) << "more than one bike on show";
                EXPECT_TRUE(active(garage->BikeTransitionBodies[i]));
                EXPECT_TRUE(active(garage->BikePanels[i]));
                n = int(i) + 1;
            }
        return n;
    }
    Vec4 plane(size_t i) const { return garage->BikeTransitionMaterials[i]->getVector("_PlaneDir"); }
};

// A tween lands within float rounding of its end.
::testing::AssertionResult near(Vec4 a, Vec4 b) {
    auto close = [](float x, float y) { return std::abs(x - y) < 1e-5f; };
    if (close(a.x, b.x) && close(a.y, b.y) && close(a.z, b.z) && close(a.w, b.w))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs (" << b.x << ", " << b.y
           << ", " << b.z << ", " << b.w << ")";
}

TEST_F(Garage, OpensOnTheFirstBikeWhicheverIsRidden) {
    set(GarageManager::_CURRENT_BIKE_PP, 4);
    // Bike 4 is the one stored as ridden, so an index of 1 shows that the garage does not open on
    // it.
    start(true);
    EXPECT_EQ(garage->CurrentBikeIndex, 1);
    EXPECT_EQ(shown(), 1);
}

TEST_F(Garage, ArrowsWrapAroundTheSixBikes) {
    start(true);
    garage->PreviousBike();
    EXPECT_EQ(garage->CurrentBikeIndex, 6);
    EXPECT_EQ(shown(), 6);
    garage->NextBike();
    EXPECT_EQ(garage->CurrentBikeIndex, 1);
    garage->NextBike();
    EXPECT_EQ(shown(), 2);
    // The sparks replay for each bike, and end up on.
    EXPECT_TRUE(active(mm->SparkParticles));
}

TEST_F(Garage, RevealPlanesSweepOnTheFirstThreeMaterials) {
    start(true);
    struct Case {
        int bike;
        int open;  // the material of the first three that sweeps open
    } cases[] = {{1, 0}, {2, 1}, {3, 2}, {6, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bike);
        garage->SetBike(c.bike);
        // Right after SetBike the shown plane sits at the array index equal to the bike number:
        // bike 1 puts it on the second material, and bike 6 on none of the six.
        for (size_t i = 0; i < 6; ++i)
            EXPECT_EQ(plane(i), int(i) == c.bike ? GarageManager::kShownPlane : GarageManager::kHiddenPlane)
                << i;
        // Long enough for the sweep to end. It moves the first three materials, while the other
        // three keep the plane they were given at once.
        host.seconds(1.3);
        for (size_t i = 0; i < 3; ++i)
            EXPECT_TRUE(
                near(plane(i), int(i) == c.open ? GarageManager::kOpenPlane : GarageManager::kClosedPlane))
                << i;
        for (size_t i = 3; i < 6; ++i)
            EXPECT_EQ(plane(i), int(i) == c.bike ? GarageManager::kShownPlane : GarageManager::kHiddenPlane)
                << i;
    }
}

TEST_F(Garage, BuyingWithExactlyThePriceLeavesNothing) {
    set(GarageManager::_COINS_PP, 3000);
    start(true);
    EXPECT_TRUE(active(garage->BikeLocks[3]));
    // The bike costs 3000, so this is the edge case where the price equals the purse.
    garage->BuyBike(4);
    EXPECT_EQ(prefs(GarageManager::_COINS_PP), 0);
    EXPECT_EQ(prefs(bikeLockKey(4)), 1);
    EXPECT_FALSE(active(garage->BikeLocks[3]));
    EXPECT_EQ(mm->coinsAmount->text, "0/-");
}

TEST_F(Garage, TooFewCoinsSpendsNothingAndSaysSo) {
    set(GarageManager::_COINS_PP, 2999);
    start(true);
    garage->BuyBike(4);
    EXPECT_TRUE(rt.log().contains("Not enough Coins"));
    EXPECT_TRUE(active(mm->NotEnoughCoinsPanel));
    EXPECT_EQ(prefs(GarageManager::_COINS_PP), 2999);
    // No entry at all may be written, not even a zero.
    EXPECT_FALSE(PlayerPrefs::HasKey(bikeLockKey(4)));
    EXPECT_TRUE(active(garage->BikeLocks[3]));
}

TEST_F(Garage, SecondBikeGrantOwnsItEvenWhenAlreadyOwned) {
    set(bikeLockKey(2), 1);
    start(true);
    EXPECT_FALSE(active(garage->BikeLocks[1]));
    // The bike is already owned, so the grant must leave the key at 1 rather than count it up.
    garage->_Buy_Second_Bike_With_Ad();
    EXPECT_EQ(prefs(bikeLockKey(2)), 1);
    EXPECT_FALSE(active(garage->BikeLocks[1]));
    // The first bike has no stored entry, so its lock position always shows.
    EXPECT_TRUE(active(garage->BikeLocks[0]));
}

TEST_F(Garage, ChoosingABikeStoresItAndOpensTheModes) {
    start(true);
    // Closed by hand, so that finding it open below is the work of SelectBike.
    mm->ModesPanel->setActive(false);
    garage->SelectBike(5);
    EXPECT_EQ(prefs(GarageManager::_CURRENT_BIKE_PP), 5);
    EXPECT_TRUE(active(mm->ModesPanel));
    EXPECT_FALSE(active(mm->GaragePanel));
}

TEST_F(Garage, ShownAgainItRefreshesTheLocks) {
    start(true);
    GameObject& watcher = rt.createObject("OnEnable", &mm->GaragePanel->transform());
    // The component sits under the garage panel, so switching the panel off and on enables it
    // again, and that makes it reread the locks.
    watcher.addComponent<onenablegarage>();
    mm->GaragePanel->setActive(false);
    set(bikeLockKey(3), 1);  // bought elsewhere: the level end's free bike
    mm->GaragePanel->setActive(true);
    EXPECT_FALSE(active(garage->BikeLocks[2]));
}

}  // namespace
}  // namespace rr::game

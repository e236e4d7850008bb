/*
 * Checks the parts around the riding controller one at a time: bike selection, the control layout
 * switch, the rider's body volume and the landing sound. Each case builds a fresh scene, sets a
 * stored preference, a tag or a flag, then runs a frame or calls the handler directly and reads
 * the resulting fields. The scenes that use preferences install their own in-memory store first,
 * so a value must be written after the scene is built and, where start-up reads it, before the
 * first frame.
 */
#include <gtest/gtest.h>

#include "bare_bike.h"
#include "engine/ui/rect_transform.h"
#include "game/core/player_prefs.h"
#include "game/riding/bike_manager.h"
#include "game/riding/controls_manager.h"
#include "game/riding/fall_impact.h"
#include "game/riding/player_body.h"
#include "ride_fixture.h"

namespace rr::game::test {
namespace {

TEST(BikeManagerTest, TheStoredBikeIsTheOnlyOneShownOnTheSameRig) {
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        // The built-in tuning and no ground are enough here, since only visibility and the driven
        // body are checked. Building the scene also installs its preference store, so the bike
        // number has to be written after this line.
        RideScene s(BikeTuning{}, false);
        PlayerPrefs::SetInt("CurrentBike", n);
        s.frames(1);
        BikeManager& bm = *s.rig.bikes;
        EXPECT_EQ(bm.currentBike, n);
        for (auto* parts : {&bm.BikeBodies, &bm.FrontForks, &bm.BackFroks, &bm.FrontWheels, &bm.BackWheels}) {
            ASSERT_EQ(parts->size(), 6u);
            // Stored bike numbers start at 1 and the part lists at 0: with n = 3 only index 2 may
            // be active in each of the five lists.
            for (size_t i = 0; i < 6; ++i) EXPECT_EQ((*parts)[i]->activeSelf(), int(i) == n - 1) << i;
        }
        // One rig for every bike: the bodies the controller drives are the same three.
        EXPECT_EQ(s.bike().MainRigidbody.get(), s.rig.mainBody);
    }
}

// A controls manager with its four button objects and, on request, the two layout objects. Without
// layouts those two fields are left unset, and the manager has to cope with that.
struct OrientationScene {
    Runtime rt;
    platform::MemoryPreferenceStore store;
    ControlsManager* cm = nullptr;

    explicit OrientationScene(bool withLayouts) {
        GamePlatform::current().setPrefs(&store);
        rt.batch([&] {
            cm = &rt.createObject("ControlsManager").addComponent<ControlsManager>();
            auto ui = [&](const char* name) {
                GameObject& go = rt.createObject(name);
                go.addComponent<ui::RectTransform>();
                return &go;
            };
            if (withLayouts) {
                cm->RightOrientation = ui("RightOrientation");
                cm->LeftOrientation = ui("LeftOrientation");
            }
            cm->RightOrientationButton = ui("RightOrientationButton");
            cm->LeftOrientationButton = ui("LeftOrientationButton");
            cm->RightOrientationButtonOn = ui("RightOrientationButtonOn");
            cm->LeftOrientationButtonOn = ui("LeftOrientationButtonOn");
        });
    }
};

TEST(ControlsManagerTest, TheToggleSwitchesAndStoresWithOrWithoutLayouts) {
    const struct {
        int choice;
        bool rightButton, leftButton;
    } cases[] = {{0, true, false}, {1, false, true}};
    for (bool layouts : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << "layouts " << layouts << " choice " << c.choice);
            // A new scene per case starts with an empty store, so a choice saved by the previous
            // case cannot make this one pass.
            OrientationScene s(layouts);
            s.rt.frame(0.02);
            s.cm->SetOrientation(c.choice);
            // The fallback of -1 matches neither choice, so a value that was never stored fails
            // the check.
            EXPECT_EQ(PlayerPrefs::GetInt("Orientation", -1), c.choice);
            EXPECT_EQ(s.cm->RightOrientationButton->activeSelf(), c.rightButton);
            EXPECT_EQ(s.cm->LeftOrientationButton->activeSelf(), c.leftButton);
            if (layouts) {
                // Buttons and layouts run opposite ways: choice 0 shows the left layout with the
                // right button, which offers the switch to the other side, and choice 1 the
                // reverse.
                EXPECT_EQ(s.cm->RightOrientation->activeSelf(), c.choice == 1);
                EXPECT_EQ(s.cm->LeftOrientation->activeSelf(), c.choice == 0);
            }
        }
    }
}

TEST(ControlsManagerTest, StartAppliesTheStoredLayoutAndIgnoresOtherValues) {
    OrientationScene s(true);
    PlayerPrefs::SetInt("Orientation", 0);
    s.rt.frame(0.02);
    EXPECT_TRUE(s.cm->LeftOrientation->activeSelf());
    EXPECT_FALSE(s.cm->RightOrientation->activeSelf());
    // 7 is neither layout, so both the stored 0 and the visible left layout must survive the call.
    s.cm->SetOrientation(7);
    EXPECT_EQ(PlayerPrefs::GetInt("Orientation", -1), 0);
    EXPECT_TRUE(s.cm->LeftOrientation->activeSelf());
}

// The rider's body volume against colliders of each tag.
TEST(PlayerBodyTest, FailsTheLevelOnTheWorldButNotOnTheBikeOrAFailureVolume) {
    // A failure needs canFail, a solid collider and a tag other than the two exempt ones. The last
    // row repeats the first with only the trigger flag changed, which alone turns the failure off.
    const struct {
        const char* tag;
        bool canFail;
        bool fails;
        bool trigger = false;  // a course zone: checkpoint, finish, coin, hint
    } cases[] = {{"Untagged", true, true}, {"Wood", true, true}, {"Player", true, false},
                 {"FailureTrigger", true, false}, {"Untagged", false, false}, {"Untagged", true, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tag << " canFail " << c.canFail);
        BareBike b(true);
        PlayerBody* body = nullptr;
        Collider* other = nullptr;
        b.rt.batch([&] {
            body = &b.rt.createObject("PlayerBody").addComponent<PlayerBody>();
            GameObject& go = b.rt.createObject("Other");
            go.tag = c.tag;
            other = &go.addComponent<BoxCollider>();
            other->setIsTrigger(c.trigger);
        });
        b.lm->canFail = c.canFail;
        // The handler is called directly, so no physics step or real overlap is needed.
        body->onTriggerEnter(*other);
        EXPECT_EQ(b.lm->fail, c.fails);
    }
}

TEST(FallImpactTest, VolumeFollowsTheAirTimeBands) {
    // Band edges are silent: exactly 3, 5, 10 and 15 give no volume, while 3.1 gives 0.1 and 15.1
    // gives 0.665. Above 15 the volume stays level, as 40 shows.
    const struct {
        float air;
        std::optional<float> volume;
    } cases[] = {{0, std::nullopt},  {3, std::nullopt}, {3.1f, 0.1f},   {5, std::nullopt},  {7, 0.25f},
                 {10, std::nullopt}, {12, 0.5f},        {15, std::nullopt}, {15.1f, 0.665f}, {40, 0.665f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.air);
        EXPECT_EQ(impactVolume(c.air), c.volume);
    }
}

TEST(FallImpactTest, ALandingOnWoodResetsTheAirMeterEvenWhenSilent) {
    // The first row meets all three conditions for a reset, and each later row breaks just one of
    // them.
    const struct {
        const char* tag;
        bool sound, canFail;
        bool resets;
    } cases[] = {{"Wood", true, true, true}, {"Untagged", true, true, false}, {"Wood", false, true, false},
                 {"Wood", true, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tag << " sound " << c.sound << " canFail " << c.canFail);
        BareBike b(true);
        auto& fi = b.main->gameObject().addComponent<FallImpact>();
        fi.doImpactSound = c.sound;
        b.lm->canFail = c.canFail;
        b.bc->airTime = 2;  // too short a flight to sound
        GameObject& plank = b.rt.createObject("Plank");
        plank.tag = c.tag;
        Collision hit;
        hit.gameObject = &plank;
        fi.onCollisionEnter(hit);
        // Without a reset the meter must keep the 2 set above.
        EXPECT_EQ(b.bc->airTime, c.resets ? 0 : 2);
    }
}

}  // namespace
}  // namespace rr::game::test

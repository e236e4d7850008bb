#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_world.h"
#include "game/core/player_prefs.h"
#include "game/world/environment.h"
#include "game/world/physics_props.h"
#include "game/scenes/prop_course.h"
#include "world_fixture.h"

namespace rr::game::test {
namespace {

/// The stand-in rider through the whole prop course, on real triggers and contacts.
struct PropCourseRide : WorldScene {
    PropCourse course;

    PropCourseRide() {
        // Has to be stored before the course is built: classic level 8 is what turns the world
        // grey when the environment starts.
        PlayerPrefs::SetInt("CurrentLevel", 8);
        course = buildPropCourse(rt);
        host.frame();
    }
    float riderZ() const { return course.rider->transform().position().z; }
    void rideTo(float z) {
        // Gives up after 60 seconds instead of hanging on a stuck rider. A failed assertion here
        // leaves this helper alone, so the test itself carries on with its next step.
        ASSERT_TRUE(host.until([&] { return riderZ() >= z; }, 60)) << "stuck at " << riderZ();
    }
    // Both parts must be on for a grey world; either one being off already makes this false.
    bool greyOn() {
        return course.environment->greyscale->enabled() && rt.service<RenderWorld>().settings.fog;
    }
};

TEST_F(PropCourseRide, EveryPropAnswersTheRider) {
    EXPECT_TRUE(greyOn());
    EXPECT_FALSE(course.flameThrower->activeSelf());
    // The thrower is still inactive, so the search is told to include inactive objects.
    auto* flames = course.flameThrower->getComponentInChildren<ParticleSystem>(true);
    auto* wall = course.glassWall->getComponent<MeshRenderer>();
    // Kept so that the wall can be seen to change material and later to get this very one back.
    const MaterialRef opaque = wall->material;

    rideTo(20);
    GameObject* barrier = rt.find("Barrier");
    // Still parked far below the course at this point; it springs up later in the ride.
    EXPECT_LT(barrier->transform().position().y, -900);
    EXPECT_TRUE(course.flameThrower->activeSelf());
    EXPECT_EQ(flames->emissionRate, 75);
    // Long enough for the whole burst of flame, which ends by itself.
    seconds(0.7);
    EXPECT_EQ(flames->emissionRate, 0);

    rideTo(40);
    EXPECT_EQ(rt.findAllNamed("Goldcoin").size(), 0u);  // collected on the way and gone 2 s later
    EXPECT_NE(wall->material, opaque);
    EXPECT_TRUE(wall->material->transparent());
    rideTo(47);
    EXPECT_EQ(wall->material, opaque);

    // The pieces hang fixed until the rider touches the crate, and the touch frees them all
    // together.
    for (const auto& piece : course.crate->allChilds) EXPECT_TRUE(piece->isKinematic());
    rideTo(53);
    for (const auto& piece : course.crate->allChilds) EXPECT_FALSE(piece->isKinematic());
    // Just over the 3.5 seconds that the pieces stay after the first touch.
    seconds(3.6);
    for (const auto& piece : course.crate->allChilds) EXPECT_FALSE(piece->gameObject().activeSelf());

    expectNear(barrier->transform().position(), {4, 1, 80});  // sprung up as the rider reached 76 m

    const float ballStart = course.fallingBall->transform().position().y;
    rideTo(92);
    seconds(0.5);
    EXPECT_LT(course.fallingBall->transform().position().y, ballStart - 1);

    EXPECT_TRUE(greyOn());
    rideTo(112);
    // The colours return behind a white flash, about half a second after the zone is entered.
    seconds(0.6);
    EXPECT_FALSE(greyOn());
    EXPECT_EQ(course.camera->getComponent<Camera>()->clearFlags, CameraClear::Skybox);
}

}  // namespace
}  // namespace rr::game::test

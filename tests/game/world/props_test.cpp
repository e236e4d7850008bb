/*
 * Tests the world's props one by one: moving obstacles, breakable objects, coins, flames, the grey
 * world and the steel ball. Most build just the objects a prop needs, run a frame so its
 * components start, then either call its trigger with a tagged collider or let physics produce the
 * contact. Waits are set closely around the moments when a prop should change, so one that acts
 * too early or too late fails. Player preferences that a prop reads as it starts have to be
 * written before that first frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_world.h"
#include "engine/ui/ui_system.h"
#include "game/core/game_platform.h"
#include "game/core/player_prefs.h"
#include "game/race/checkpoint_manager.h"
#include "game/race/level_manager.h"
#include "game/core/ui_build.h"
#include "game/world/environment.h"
#include "game/world/motion_props.h"
#include "game/world/physics_props.h"
#include "game/world/steel_ball.h"
#include "game/world/zone_props.h"
#include "world_fixture.h"

namespace rr::game::test {
namespace {

using Props = WorldScene;

TEST_F(Props, AutoMoveWithAllFlagsMovesAwayAndSpringsBack) {
    GameObject& obstacle = object("Obstacle", {2, 3, 4});
    obstacle.addComponent<BoxCollider>();
    PhysicsWorld& physics = PhysicsWorld::of(rt);
    GameObject& zone = object("Zone");
    zone.addComponent<MeshRenderer>();
    GameObject& marker = object("Marker", {}, &zone.transform());
    auto& am = zone.addComponent<AutoMove>();
    am.ObjectToRotate = &obstacle;
    // The three flags choose the axes to move: x and y go to -1000 and z to 100, which takes the
    // obstacle far from the course.
    am.x = am.y = am.z = true;

    seconds(1.1);
    expectNear(obstacle.transform().localPosition(), {-1000, -1000, 100});
    // The collider has to travel with the object; were it left behind, riders would hit something
    // invisible.
    EXPECT_FALSE(physics.checkSphere({2, 3, 4}, 0.1f));  // riders pass where it stood
    // The zone is an aid for placing things, so it hides both its own mesh and its child marker in
    // play.
    EXPECT_FALSE(zone.getComponent<MeshRenderer>()->enabled());
    EXPECT_FALSE(marker.activeSelf());

    am.onTriggerEnter(rider("FrontWheel"));  // only the "Player" colliders raise it
    // Waits as long as the real rise takes below, so a tween wrongly started by the front wheel
    // would be seen.
    seconds(0.3);
    expectNear(obstacle.transform().localPosition(), {-1000, -1000, 100});

    am.onTriggerEnter(rider("Player"));
    seconds(0.3);
    expectNear(obstacle.transform().localPosition(), {2, 3, 4});
    EXPECT_TRUE(physics.checkSphere({2, 3, 4}, 0.1f));
}

TEST_F(Props, ObjectsDestroyerBlowsItsObjectsAwayOnce) {
    GameObject& a = object("A");
    GameObject& b = object("B");
    GameObject& boom = object("Explosion");
    GameObject& zone = object("Zone");
    auto& box = zone.addComponent<BoxCollider>();
    box.setIsTrigger(true);
    auto& od = zone.addComponent<ObjectsDestroyer>();
    od.Objects = {&a, &b};
    od.ExplosionParticle = &boom;
    host.frame();
    // The explosion is hidden when the zone starts, so the trigger is what shows it.
    EXPECT_FALSE(boom.activeSelf());

    Collider& first = rider("Player", "Body");
    Collider& second = rider("Player", "Wheel");
    od.onTriggerEnter(first);
    boom.setActive(false);  // a second collider in the same step must not set it off again
    od.onTriggerEnter(second);
    EXPECT_FALSE(a.activeSelf());
    EXPECT_FALSE(b.activeSelf());
    EXPECT_FALSE(boom.activeSelf());
    // The zone switches off itself and its collider along with its objects, which leaves nothing
    // for later riders to set off.
    EXPECT_FALSE(zone.activeSelf());
    EXPECT_FALSE(box.enabled());
}

TEST_F(Props, CrateTouchedTwiceClearsItsPieces3_5sAfterTheFirstTouch) {
    PhysicsWorld::of(rt);
    GameObject& crate = object("Crate", {0, 0, 0});
    auto& box = crate.addComponent<DestroyableBox>();
    std::vector<GameObject*> pieces;
    for (int i = 0; i < 3; ++i) {
        GameObject& p = object("Piece" + std::to_string(i), {float(i), 0, 0}, &crate.transform());
        p.addComponent<BoxCollider>();
        p.addComponent<Rigidbody>();
        p.addComponent<EnableRigidBody>().parent = &box;
        // Filled before the first frame, because the crate makes the listed pieces kinematic as it
        // starts.
        box.allChilds.push_back(p.getComponent<Rigidbody>());
        pieces.push_back(&p);
    }
    // A ball dropped on the first piece is the first touch.
    GameObject& ball = object("Ball", {0, 1.2f, 0});
    ball.addComponent<SphereCollider>().radius = 0.25f;
    ball.addComponent<Rigidbody>();

    host.frame();
    for (GameObject* p : pieces) EXPECT_TRUE(p->getComponent<Rigidbody>()->isKinematic());
    // Watches the last piece while the ball lands on the first: touching one piece must free the
    // whole crate.
    ASSERT_TRUE(host.until([&] { return !pieces[2]->getComponent<Rigidbody>()->isKinematic(); }, 2));
    const double firstTouch = rt.time().time;

    seconds(1);
    // A second touch one second later, on another piece. If it restarted the delay, the pieces
    // would go at 4.5 seconds instead of 3.5.
    pieces[1]->getComponent<EnableRigidBody>()->onCollisionEnter(Collision{});
    // Stops just short of the delay, at 3.45 seconds, with the pieces still there; the next 0.1
    // second carries it past 3.5.
    host.until([&] { return rt.time().time >= firstTouch + 3.45; }, 5);
    for (GameObject* p : pieces) EXPECT_TRUE(p->activeSelf());
    seconds(0.1);
    for (GameObject* p : pieces) EXPECT_FALSE(p->activeSelf());
}

TEST_F(Props, CollectedCoinPaysOnceAndShrinksAway) {
    object("LevelManager").addComponent<LevelManager>();
    GameObject& coin = object("Coin");
    auto& sphere = coin.addComponent<SphereCollider>();
    sphere.setIsTrigger(true);
    auto& gc = coin.addComponent<Goldcoin>();
    host.frame();
    const int before = PlayerPrefs::GetInt("Coins", 0);

    // A collider without the rider's tag neither pays nor uses the coin up, as the payment that
    // follows shows.
    gc.onTriggerEnter(rider("Untagged", "Stone"));
    EXPECT_EQ(PlayerPrefs::GetInt("Coins", 0), before);
    // Bike and rider colliders arrive together; only the first one counts.
    gc.onTriggerEnter(rider("Player", "Body"));
    gc.onTriggerEnter(rider("Player", "Wheel"));
    const int paid = PlayerPrefs::GetInt("Coins", 0) - before;
    // One coin pays from 10 to 19. Paying twice would give at least 20, so the upper bound also
    // catches a double payment.
    EXPECT_GE(paid, 10);
    EXPECT_LE(paid, 19);
    // With its collider off, the coin can meet no further rider while it shrinks.
    EXPECT_FALSE(sphere.enabled());

    seconds(0.2);
    expectNear(coin.transform().localScale(), {0, 0, 0});
    // Taken while the coin still exists, since the plain reference cannot tell when the object is
    // destroyed. The coin has shrunk to nothing by now but stays for a while before it goes.
    Ref<GameObject> alive(&coin);
    seconds(2);
    EXPECT_FALSE(alive);
    EXPECT_EQ(PlayerPrefs::GetInt("Coins", 0) - before, paid);
}

TEST_F(Props, FallingBallDropsOnTheGKeyOnlyInADevelopmentSession) {
    for (bool dev : {false, true}) {
        SCOPED_TRACE(dev);
        GamePlatform::current().setDevKeys(dev);
        GameObject& ball = object("Ball", {0, 50, 0});
        ball.addComponent<SphereCollider>();
        auto& rb = ball.addComponent<Rigidbody>();
        // A kinematic ball hangs in the air, so becoming dynamic is the sign that it was dropped.
        rb.setIsKinematic(true);
        auto& fb = ball.addComponent<FallingBall>();
        fb.rg = &rb;
        fb.fallingSpeed = -100;
        host.frame();
        rt.input().setKey(Key::G, true);
        host.frame();
        // Released before the next round, so that the new ball sees a fresh key press.
        rt.input().setKey(Key::G, false);
        // The same key press leaves the ball hanging in an ordinary session and drops it in a
        // development one.
        EXPECT_EQ(rb.isKinematic(), !dev);
        // Removed so that the second round has one ball listening to the key.
        rt.destroy(ball);
        host.frame();
    }
}

TEST_F(Props, LeftRightFadeDrawsNothingWhileItsCosineIsNegative) {
    auto& ui = rt.service<ui::UiSystem>();
    GameObject& canvas = build::canvas(rt, "Canvas");
    ui::Image& img = build::image(rt, "Blink", canvas, {0, 0}, {100, 100}, Color{1, 0.5f, 0, 1});
    auto& fade = object("Fader").addComponent<LeftRightFade>();
    fade.image = &img;
    fade.Xspeed = std::numbers::pi_v<float>;  // one blink in two seconds

    int hidden = 0, shown = 0;
    for (int i = 0; i < 100; ++i) {
        host.frame();
        // The image is the only thing on the canvas, so the draw list holds one quad when it shows
        // and none when it does not.
        const size_t quads = ui.drawList().size();
        if (fade.v < 0) {
            ++hidden;
            EXPECT_EQ(quads, 0u) << "alpha " << img.alpha();
        } else if (fade.v > 0.01f) {
            // Values from 0 to 0.01 are left out of both counts, because an alpha that small may
            // or may not be drawn.
            ++shown;
            EXPECT_EQ(quads, 1u);
        }
        // The fade touches alpha alone; the image keeps its own colour.
        EXPECT_FLOAT_EQ(img.color.g, 0.5f);
    }
    // Both counts need a fair number of frames, or the checks inside the loop might have covered
    // just one half of the blink.
    EXPECT_GT(hidden, 30);
    EXPECT_GT(shown, 30);
}

TEST_F(Props, FlameThrowerSpinsOneAndAQuarterTurnsWhileItFlames) {
    // A frame lasts 0.025 s, so a quarter turn takes 5 frames and the whole spin of five quarters
    // takes 25.
    host.setFrameRate(40);  // frames land on the ends of the quarter turns
    GameObject& thrower = object("FlameThrower");
    // Inactive while it is put together, because activation is what starts the flames and the
    // spin.
    thrower.setActive(false);
    auto& flames = object("Flames", {}, &thrower.transform()).addComponent<ParticleSystem>();
    flames.emissionRate = 0;
    thrower.addComponent<DoRotate>().flameThrowr = &flames;
    // Measures how far the thrower is from its starting rotation turned by the given angle about
    // its own right axis; zero means exactly there.
    auto turnedBy = [&](Quat from, float deg) {
        return angle(thrower.transform().localRotation(), from * Quat::angleAxis(deg, Vec3::right()));
    };

    // The second run begins where the first one stopped, which shows that the spin starts again on
    // each activation and is relative to the current rotation.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        const Quat from = thrower.transform().localRotation();
        thrower.setActive(true);
        EXPECT_EQ(flames.emissionRate, 75);
        host.frames(10);  // two quarter turns, each from where the last one ended
        EXPECT_LT(turnedBy(from, 180), 1);
        // 24 frames in, one short of the end, the flames still burn. Two more pass frame 25, and
        // the flames are out with 5 times 90, or 450 degrees, turned.
        host.frames(14);
        EXPECT_EQ(flames.emissionRate, 75);
        host.frames(2);
        EXPECT_EQ(flames.emissionRate, 0);
        EXPECT_LT(turnedBy(from, 450), 0.5f);
        thrower.setActive(false);
    }
}

// A classic level of 0 means that none is stored. The other level is written for both of the other
// modes.
struct GreyCase {
    int mode, classicLevel, otherModesLevel;
    bool grey;
};

class GreyWorld : public WorldScene, public ::testing::WithParamInterface<GreyCase> {
  protected:
    MaterialRef mat = makeMaterial("Grey", ShaderKind::Greyscale);
    GameObject* stadium = nullptr;
    GameObject* light = nullptr;
    Camera* cam = nullptr;
    Greyscale* grey = nullptr;
    EnvironmentManager* env = nullptr;

    // Kept apart from the constructor because the environment reads the stored mode and level when
    // it starts, in the frame at the end; a test writes them first.
    void build() {
        GameObject& camObj = object("MainCamera");
        cam = &camObj.addComponent<Camera>();
        grey = &camObj.addComponent<Greyscale>();
        grey->mat = mat;
        stadium = &object("StadiumEnvironment");
        light = &object("DirectionalLight");
        env = &object("EnvironmentManager").addComponent<EnvironmentManager>();
        env->StadiumEnvironment = stadium;
        env->greyscale = grey;
        env->MainCamera = cam;
        env->DirectionalLight = light;
        host.frame();
    }
    bool fog() { return rt.service<RenderWorld>().settings.fog; }
};

TEST_P(GreyWorld, ShowsWheneverTheStoredClassicLevelIs8) {
    const GreyCase& c = GetParam();
    PlayerPrefs::SetInt("CurrentMode", c.mode);
    // Left unwritten for 0, which covers a player who has no classic level stored yet.
    if (c.classicLevel > 0) PlayerPrefs::SetInt("CurrentLevel", c.classicLevel);
    PlayerPrefs::SetInt("TimeCurrentLevel", c.otherModesLevel);
    PlayerPrefs::SetInt("DifficultCurrentLevel", c.otherModesLevel);
    build();

    EXPECT_EQ(grey->enabled(), c.grey);
    // The -1 is returned if the property is missing, so a shader value that was never written
    // fails in both directions.
    EXPECT_EQ(mat->getFloat("_Power", -1), c.grey ? 1 : 0);
    EXPECT_EQ(cam->effects().size(), c.grey ? 1u : 0u);
    EXPECT_EQ(fog(), c.grey);
    EXPECT_EQ(cam->clearFlags, c.grey ? CameraClear::SolidColor : CameraClear::Skybox);
    EXPECT_EQ(stadium->activeSelf(), !c.grey);
    if (c.grey) expectNear(light->transform().eulerAngles(), {43, 172, 0});
}

// The pairs separate the two levels: mode 2 on its own level 3 is grey because the classic level
// is 8, while mode 2 on its own level 8 with classic level 3 is not.
INSTANTIATE_TEST_SUITE_P(Modes, GreyWorld,
                         ::testing::Values(GreyCase{1, 8, 1, true}, GreyCase{2, 8, 3, true},
                                           GreyCase{4, 8, 2, true}, GreyCase{1, 7, 8, false},
                                           GreyCase{2, 3, 8, false}, GreyCase{4, 0, 8, false}));

TEST_F(GreyWorld, ColourZoneFlashesWhiteAndBringsTheColoursBack) {
    PlayerPrefs::SetInt("CurrentLevel", 8);
    build();
    GameObject& canvas = build::canvas(rt, "Canvas");
    // Starts fully transparent, so any white seen later comes from the flash.
    ui::Image& white = build::image(rt, "Whitefade", canvas, {0, 0}, {1280, 720}, Color{1, 1, 1, 0});
    auto ramps = makeMaterial("Ramps");
    auto& zone = object("ReturnColors").addComponent<ReturnColors>();
    zone.rampsMaterial = ramps;
    zone.newTexture = "ramp_colour";
    zone.Whitefade = &white;

    // The zone answers to the front wheel and not to the "Player" colliders, so the ramps keep
    // their empty texture here.
    zone.onTriggerEnter(rider("Player"));
    EXPECT_EQ(ramps->mainTexture(), "");
    zone.onTriggerEnter(rider("FrontWheel"));
    EXPECT_EQ(ramps->mainTexture(), "ramp_colour");
    // The ramps change at once, but at 0.4 seconds the world is still grey while the white rises
    // over it.
    seconds(0.4);
    EXPECT_TRUE(grey->enabled());
    EXPECT_GT(white.alpha(), 0.5f);

    // Now 0.55 seconds in: the switch to colour has happened under the white, where the jump is
    // hidden.
    seconds(0.15);
    EXPECT_FALSE(grey->enabled());
    EXPECT_EQ(mat->getFloat("_Power", -1), 0);
    EXPECT_FALSE(fog());
    EXPECT_EQ(cam->clearFlags, CameraClear::Skybox);
    EXPECT_TRUE(stadium->activeSelf());
    expectNear(light->transform().eulerAngles(), {43, 72, 0});  // -288 degrees of yaw
    // Leaves time for the white to fade out completely, or it would stay over the screen.
    seconds(1.1);
    EXPECT_FLOAT_EQ(white.alpha(), 0);
}

/// A level manager and checkpoint manager, and a steel ball dropped onto a block.
struct SteelBallDrop : WorldScene {
    LevelManager* lm = nullptr;
    Rigidbody* ball = nullptr;

    void build(const std::string& groundTag) {
        PhysicsWorld::of(rt);
        lm = &object("LevelManager").addComponent<LevelManager>();
        object("CheckpointManager").addComponent<CheckpointManager>();
        // A block one unit high centred at -0.5 has its top at zero, so a ball of radius 0.25
        // comes to rest with its centre at 0.25.
        GameObject& ground = object("Ground", {0, -0.5f, 0});
        ground.tag = groundTag;
        ground.addComponent<BoxCollider>().size = {10, 1, 10};
        GameObject& b = object("Steel Ball", {0, 1, 0});
        b.addComponent<SphereCollider>().radius = 0.25f;
        ball = &b.addComponent<Rigidbody>();
        b.addComponent<SteelBall>();
        host.frame();
    }
};

struct BallCase {
    const char* groundTag;
    bool canClear;
    bool fails;
};

class SteelBallContact : public SteelBallDrop, public ::testing::WithParamInterface<BallCase> {};

TEST_P(SteelBallContact, FailsOnlyOnGroundWhileTheLevelCanBeCleared) {
    const BallCase& c = GetParam();
    build(c.groundTag);
    // Set after the build but before the ball has fallen to the block, so it is in force at the
    // first contact.
    lm->canClear = c.canClear;
    // Let the ball land and roll a little.
    seconds(1.5);
    EXPECT_EQ(ball->isKinematic(), c.fails);
    // One failure, although the ball goes on touching the ground: the first one clears canClear,
    // and contacts after that no longer count.
    EXPECT_EQ(lm->failureCount, c.fails ? 1 : 0);
    if (c.fails) {
        EXPECT_FALSE(lm->canClear);
        // Frozen where it touched down, not at the drop point.
        Vec3 at = ball->transform().position();
        EXPECT_NEAR(at.y, 0.25f, 0.1f);
        // A frozen ball must stay put; half a second would let a free one roll or settle.
        seconds(0.5);
        expectNear(ball->transform().position(), at);
    }
}

// Ground of any other tag fails the level. Contact with the rider's own parts does not, nor does
// touching ground once the level can no longer be cleared.
INSTANTIATE_TEST_SUITE_P(Surfaces, SteelBallContact,
                         ::testing::Values(BallCase{"Untagged", true, true}, BallCase{"Wood", true, true},
                                           BallCase{"Player", true, false}, BallCase{"FrontWheel", true, false},
                                           BallCase{"Untagged", false, false}));

TEST_F(SteelBallDrop, CarrierHoldsTheBallAndClosesItsGuardsOverIt) {
    PhysicsWorld::of(rt);
    lm = &object("LevelManager").addComponent<LevelManager>();
    GameObject& bike = object("BikeBody", {0, 2, 0});
    bike.addComponent<BoxCollider>().size = {0.5f, 1, 2};
    // The bike stays in place without a ground under it, so the carrier is still while the ball
    // settles.
    bike.addComponent<Rigidbody>().setIsKinematic(true);
    SteelBallRig rig = buildSteelBallRig(rt, bike);
    // The assertion comes first because the lines below follow these pointers.
    ASSERT_TRUE(rig.MetalBall && rig.BallBalancer && rig.Steelball && rig.BallSpawnPosition &&
                rig.SteelBall_Camera);
    EXPECT_EQ(rig.MetalBall->name, "Steel Ball");
    EXPECT_EQ(rig.BallBalancer->name, "BallBalancer");
    EXPECT_EQ(rig.BallSpawnPosition->name, "BallSpawnPosition");
    auto* check = rig.BallBalancer->getComponent<CheckForSteelBall>();

    seconds(1.5);
    EXPECT_TRUE(check->isBallInChamber);
    // The ball loses its drag while it is carried and gets 1 back outside, as the second half
    // shows.
    EXPECT_EQ(rig.Steelball->drag, 0);
    EXPECT_FALSE(rig.Steelball->isKinematic());  // resting on the carrier is no failure
    EXPECT_EQ(lm->failureCount, 0);
    // The two guards take opposite positions: one lies at 0 while the other is at 30 degrees, and
    // they change places when the ball leaves.
    expectNear(check->RightCurves->transform().localEulerAngles(), {0, 0, 0}, 0.1f);
    expectNear(check->LeftCurves->transform().localEulerAngles(), {30, 0, 0}, 0.1f);

    // Thrown out of the chamber, the guards swap and the ball gets its drag back.
    lm->canClear = false;
    // Far above the carrier, so the ball is still in the air when the half second ends. With
    // canClear off, no contact could freeze it and disturb the check.
    rig.Steelball->setPosition({0, 20, 0});
    seconds(0.5);
    EXPECT_FALSE(check->isBallInChamber);
    EXPECT_EQ(rig.Steelball->drag, 1);
    expectNear(check->RightCurves->transform().localEulerAngles(), {30, 0, 0}, 0.1f);
    expectNear(check->LeftCurves->transform().localEulerAngles(), {0, 0, 0}, 0.1f);
}

class TiltedCarrier : public SteelBallDrop, public ::testing::WithParamInterface<float> {};

// A bike on a ramp tilts the tray along its length; the ball must stay between the tray's ends.
TEST_P(TiltedCarrier, KeepsTheBallOnABikeThatClimbsOrDives) {
    PhysicsWorld::of(rt);
    lm = &object("LevelManager").addComponent<LevelManager>();
    GameObject& bike = object("BikeBody", {0, 2, 0});
    // The bike is tilted before the rig is built on it, so the ball starts on a tray that already
    // slopes.
    bike.transform().setRotation(Quat::euler(GetParam(), 0, 0));
    bike.addComponent<BoxCollider>().size = {0.5f, 1, 2};
    bike.addComponent<Rigidbody>().setIsKinematic(true);
    SteelBallRig rig = buildSteelBallRig(rt, bike, nullptr, false);
    // Time enough for the ball to roll towards the lower end, where it has to be stopped.
    seconds(3);
    EXPECT_TRUE(rig.BallBalancer->getComponent<CheckForSteelBall>()->isBallInChamber);
    EXPECT_EQ(lm->failureCount, 0);
}

// One angle each way, so that both ends of the tray have to hold the ball.
INSTANTIATE_TEST_SUITE_P(NoseUpAndDown, TiltedCarrier, ::testing::Values(-12.f, 12.f));

}  // namespace
}  // namespace rr::game::test

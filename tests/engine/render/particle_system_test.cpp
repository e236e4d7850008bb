/*
 * Drives a ParticleSystem through a headless host with a fixed 0.1 s step and checks particle
 * counts, play state and positions against numbers worked out by hand. A case sets fields on a
 * fresh system, lets the host run frames, then reads the result from the system, from
 * RenderWorld's list or by name through the runtime. Because the step is fixed, the number of
 * frames times 0.1 is the simulated time behind an expected value.
 */
#include <gtest/gtest.h>

#include "engine/core/host.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_world.h"

namespace rr {
namespace {

class ParticleTest : public ::testing::Test {
protected:
    // Must stay above host, which is built from it and has to be destroyed before it.
    Runtime rt;
    HeadlessHost host{rt, 0.1};

    ParticleSystem& make() {
        auto& ps = rt.createObject("Flames").addComponent<ParticleSystem>();
        // With the rate at zero, a count comes only from the bursts, rate or Emit calls that a
        // case adds.
        ps.emissionRate = 0;
        ps.startLifetime = 100;  // nothing dies unless a case says so
        return ps;
    }
};

TEST_F(ParticleTest, ReactivationRestartsFromTheFirstMoment) {
    ParticleSystem& ps = make();
    ps.bursts = {{0, 10}};
    ps.emissionRate = 20;
    // Ten frames make 1.0 s: 20 per second gives 20 particles on top of the burst of 10.
    host.frames(10);
    EXPECT_EQ(ps.particleCount(), 10u + 20u);
    EXPECT_NEAR(ps.time(), 1.0, 1e-4);

    ps.gameObject().setActive(false);
    EXPECT_EQ(ps.particleCount(), 0u);
    EXPECT_FALSE(ps.isPlaying());
    EXPECT_TRUE(rt.service<RenderWorld>().particleSystems().empty());

    ps.gameObject().setActive(true);
    EXPECT_TRUE(ps.isPlaying());
    EXPECT_NEAR(ps.time(), 0.0, 1e-6);
    EXPECT_EQ(ps.particleCount(), 10u);  // the opening burst shows at once, not a frame later
    host.frame();
    EXPECT_EQ(ps.particleCount(), 12u);
    EXPECT_EQ(rt.service<RenderWorld>().particleSystems().size(), 1u);
}

TEST_F(ParticleTest, EmissionOverTime) {
    struct Case {
        const char* name;
        float rate;
        std::vector<ParticleBurst> bursts;
        float duration;
        bool looping;
        float lifetime;
        int frames;  // of 0.1 s
        size_t expected;
    };
    // Bursts repeat in each cycle: 26 frames are 2.6 s, so a burst of 3 at 0.5 s fires at 0.5, 1.5
    // and 2.5 s and leaves 9. In the last case one particle is born per frame and lives 0.45 s, so
    // five are alive at a time.
    const Case cases[] = {
        {"rate", 25, {}, 5, true, 100, 20, 50},
        {"burst each cycle", 0, {{0.5f, 3}}, 1, true, 100, 26, 9},
        {"bursts out of order", 0, {{0.8f, 1}, {0.2f, 2}}, 1, false, 100, 10, 3},
        {"one shot stops after its duration", 10, {}, 1, false, 100, 30, 10},
        {"old particles die", 10, {}, 5, true, 0.45f, 20, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParticleSystem& ps = make();
        ps.emissionRate = c.rate;
        ps.bursts = c.bursts;
        ps.duration = c.duration;
        ps.looping = c.looping;
        ps.startLifetime = c.lifetime;
        // Starts the clock again now that the case's own values are in place of those from make().
        ps.Restart();
        host.frames(c.frames);
        EXPECT_EQ(ps.particleCount(), c.expected);
        rt.destroy(ps.gameObject());
        host.frame();
    }
}

TEST_F(ParticleTest, OneShotFinishesWhenItsLastParticleDies) {
    ParticleSystem& ps = make();
    ps.looping = false;
    ps.duration = 0.5f;
    ps.startLifetime = 0.8f;
    ps.bursts = {{0, 5}};
    ps.Restart();
    // 0.6 s is past the 0.5 s duration but short of the 0.8 s lifetime, so emission has ended
    // while the system still counts as playing.
    host.frames(6);
    EXPECT_TRUE(ps.isPlaying());
    EXPECT_FALSE(ps.isEmitting());
    EXPECT_EQ(ps.particleCount(), 5u);
    host.frames(3);
    EXPECT_EQ(ps.particleCount(), 0u);
    EXPECT_FALSE(ps.isPlaying());
}

TEST_F(ParticleTest, PausedTimeFreezesAndTheCapHolds) {
    ParticleSystem& ps = make();
    ps.emissionRate = 100;
    ps.maxParticles = 15;
    host.frames(1);
    EXPECT_EQ(ps.particleCount(), 10u);
    rt.setTimeScale(0);
    Vec3 before = ps.particles()[0].position;
    host.frames(5);
    EXPECT_EQ(ps.particleCount(), 10u);
    EXPECT_EQ(ps.particles()[0].position, before);
    rt.setTimeScale(1);
    // Half a second at 100 per second would add 50, but the cap of 15 leaves room for 5.
    host.frames(5);
    EXPECT_EQ(ps.particleCount(), 15u);
}

TEST_F(ParticleTest, ParticlesLeaveAlongTheForwardAxisInWorldSpace) {
    ParticleSystem& ps = make();
    ps.coneAngle = 0;
    ps.startSpeed = 4;
    ps.gameObject().transform().setPosition({1, 2, 3});
    ps.gameObject().transform().setEulerAngles({0, 90, 0});  // forward is now +x
    ps.Emit(1);
    // One frame at speed 4 covers 0.4 along +x, from 1 to 1.4.
    host.frame();
    ASSERT_EQ(ps.particleCount(), 1u);
    Vec3 p = ps.particles()[0].position;
    EXPECT_NEAR(p.x, 1.4f, 1e-4f);
    EXPECT_NEAR(p.y, 2, 1e-4f);
    EXPECT_NEAR(p.z, 3, 1e-4f);
    // Moving the emitter afterwards leaves the living particle where it is.
    ps.gameObject().transform().setPosition({50, 0, 0});
    host.frame();
    EXPECT_NEAR(ps.particles()[0].position.x, 1.8f, 1e-4f);
}

TEST_F(ParticleTest, OperationsAndFieldsByName) {
    ParticleSystem& ps = make();
    GameObject& go = ps.gameObject();
    ASSERT_TRUE(rt.call(go, "Emit", Value(3)));
    EXPECT_EQ(std::get<int>(*rt.readField(go, "particleCount")), 3);
    ASSERT_TRUE(rt.call(go, "Clear"));
    EXPECT_EQ(std::get<int>(*rt.readField(go, "particleCount")), 0);
    ASSERT_TRUE(rt.call(go, "Stop"));
    EXPECT_FALSE(ps.isEmitting());
}

}  // namespace
}  // namespace rr

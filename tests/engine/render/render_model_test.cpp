/*
 * Checks the data side of rendering without drawing: matrices, primitive meshes, materials,
 * procedural images, fog and the lists that RenderWorld keeps. The scene cases build objects on a
 * Runtime, change their components and then query RenderWorld, running a host frame after a
 * destroy or a scene load so that the change has gone through. Expected values come from geometry
 * or arithmetic small enough to redo by hand.
 */
#include <gtest/gtest.h>

#include "engine/core/host.h"
#include "engine/render/camera.h"
#include "engine/render/matrix.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_world.h"
#include "engine/render/texture.h"

namespace rr {
namespace {

TEST(Matrices, InverseUndoesPlacementsAndProjections) {
    const Mat4 cases[] = {
        Mat4::trs({1, -2, 3}, Quat::euler(30, 200, 10), {2, 0.5f, 3}),
        Mat4::perspective(60, 16.f / 9, 0.3f, 1000) * Mat4::view({4, 5, -6}, Quat::euler(15, 40, 0)),
        Mat4::orthographic(0, 1280, 0, 720, -1, 1),
    };
    for (const Mat4& m : cases) {
        // The product has to be the identity within 1e-4, which covers the rounding in a placement
        // with uneven scale as well as in a perspective matrix.
        Mat4 id = m * m.inverse();
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_NEAR(id.at(r, c), r == c ? 1.f : 0.f, 1e-4f) << r << "," << c;
    }
    // A placement moves points as the transform it stands for does.
    Mat4 m = Mat4::trs({1, 2, 3}, Quat::euler(0, 90, 0), {2, 2, 2});
    // Scale comes first, then rotation, then translation: (0, 0, 1) doubles to (0, 0, 2), the
    // quarter turn about y makes it (2, 0, 0), and the offset brings it to (3, 2, 3).
    Vec3 p = m.transformPoint({0, 0, 1});
    EXPECT_NEAR(p.x, 3, 1e-5f);
    EXPECT_NEAR(p.y, 2, 1e-5f);
    EXPECT_NEAR(p.z, 3, 1e-5f);
}

TEST(Primitives, EveryTriangleWindsAboutItsOutwardNormal) {
    // Back-face culling drops any triangle that breaks this rule, so a fault shows as a hole.
    struct Case {
        PrimitiveType type;
        Vec3 min, max;
    };
    const Case cases[] = {
        {PrimitiveType::Box, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {PrimitiveType::Sphere, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {PrimitiveType::Cylinder, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {PrimitiveType::Capsule, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
        {PrimitiveType::Wedge, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
        {PrimitiveType::Plane, {-5, 0, -5}, {5, 0, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(primitiveName(c.type));
        auto m = Mesh::primitiveMesh(c.type);
        // Without this an empty mesh would skip the triangle loop and pass.
        ASSERT_GT(m->triangleCount(), 0u);
        Bounds b = m->bounds();
        for (int k = 0; k < 3; ++k) {
            // The tolerance leaves room for round shapes, whose flat facets may stop just short of
            // the true extent.
            EXPECT_NEAR(b.min[k], c.min[k], 0.02f);
            EXPECT_NEAR(b.max[k], c.max[k], 0.02f);
        }
        Vec3 centre = b.center();
        for (size_t i = 0; i < m->indices.size(); i += 3) {
            const Vertex& a = m->vertices[m->indices[i]];
            const Vertex& bb = m->vertices[m->indices[i + 1]];
            const Vertex& cc = m->vertices[m->indices[i + 2]];
            // The order of the two edges sets the sign: a to b crossed with a to c gives the side
            // the triangle faces. Its length is twice the area, which does not matter as only
            // signs are tested.
            Vec3 face = cross(bb.position - a.position, cc.position - a.position);
            ASSERT_GT(dot(face, a.normal + bb.normal + cc.normal), 0) << "triangle " << i / 3;
            if (c.type != PrimitiveType::Plane) {  // closed shapes: normals point away from the middle
                Vec3 mid = (a.position + bb.position + cc.position) / 3;
                // Zero has to pass here, because the wedge's slope runs through the centre of its
                // bounds and rounding can push the result slightly below zero.
                ASSERT_GT(dot(face, mid - centre), -1e-6f) << "triangle " << i / 3;
            }
        }
    }
}

TEST(Primitives, CourseMeshGetsFlatNormalsFromItsWinding) {
    // The edges are (0, 0, 1) and (1, 0, 0), whose cross product is (0, 1, 0), so this winding
    // faces up. Swapping two indices would turn the normal down.
    auto m = Mesh::fromTriangles("Course", {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}}, {0, 1, 2});
    ASSERT_EQ(m->triangleCount(), 1u);
    EXPECT_NEAR(m->vertices[0].normal.y, 1, 1e-6f);
}

// The members depend on their order: host and world are both taken from rt, so it has to be
// declared first.
class RenderWorldTest : public ::testing::Test {
protected:
    Runtime rt;
    HeadlessHost host{rt};
    RenderWorld& world = rt.service<RenderWorld>();

    Camera& camera(const char* name, float depth, Vec3 pos = {}) {
        GameObject& go = rt.createObject(name);
        go.transform().setPosition(pos);
        auto& c = go.addComponent<Camera>();
        // Depth is set after the component has been added, so cameras() has to honour a depth that
        // changes on a camera already in the world.
        c.depth = depth;
        return c;
    }
};

TEST_F(RenderWorldTest, CamerasDrawByDepthAndOnlyWhileOn) {
    // Created in the order 5, -1, 0 so that creation order cannot pass for depth order.
    Camera& ui = camera("Ui", 5);
    Camera& main = camera("Main", -1);
    Camera& group = camera("Group", 0);
    using List = std::vector<Camera*>;
    EXPECT_EQ(world.cameras(), (List{&main, &group, &ui}));
    group.setEnabled(false);
    ui.gameObject().setActive(false);
    EXPECT_EQ(world.cameras(), (List{&main}));
    group.setEnabled(true);
    rt.destroy(main.gameObject());
    host.frame();
    EXPECT_EQ(world.cameras(), (List{&group}));
}

// The renderer list keeps the order renderers were enabled in through removals and re-enables, as
// the front end draws it.
TEST_F(RenderWorldTest, RenderersStayInTheOrderTheyWereEnabled) {
    std::vector<MeshRenderer*> all;
    for (const char* name : {"A", "B", "C", "D"})
        all.push_back(&rt.createObject(name).addComponent<MeshRenderer>(Mesh::primitiveMesh(PrimitiveType::Box), nullptr));
    using List = std::vector<MeshRenderer*>;
    // Disabling a component and deactivating its object must both take a renderer off the list.
    // Coming back puts it at the end, not in its old place: A, D becomes A, D, B, then D, B once A
    // is destroyed, and finally D, B, C.
    all[1]->setEnabled(false);
    all[2]->gameObject().setActive(false);
    EXPECT_EQ(world.renderers(), (List{all[0], all[3]}));
    all[1]->setEnabled(true);
    rt.destroy(all[0]->gameObject());
    host.frame();
    all[2]->gameObject().setActive(true);
    EXPECT_EQ(world.renderers(), (List{all[3], all[1], all[2]}));
}

TEST_F(RenderWorldTest, MainCameraPrefersTheTaggedOne) {
    // This camera is created earlier and has the lower depth, so picking the head of the list
    // would return the wrong one.
    camera("First", 0);
    Camera& tagged = camera("Tagged", 3);
    tagged.gameObject().tag = "MainCamera";
    EXPECT_EQ(world.mainCamera(), &tagged);
}

TEST_F(RenderWorldTest, CameraSeesPlusXOnTheRightAndPlusYAbove) {
    Camera& c = camera("Cam", 0);
    c.fieldOfView = 60;
    struct Case {
        Vec3 world;
        float x, y;  // expected side of the screen centre: -1, 0 or 1
    };
    const Case cases[] = {{{0, 0, 10}, 0, 0}, {{3, 0, 10}, 1, 0}, {{-3, 0, 10}, -1, 0}, {{0, 3, 10}, 0, 1}};
    for (const Case& k : cases) {
        Vec3 s = c.worldToScreenPoint(k.world, 1280, 720);
        // Reduces a pixel position to a side of the centre, treating anything within half a pixel
        // as the centre. Larger y counts as above, so screen y grows upwards.
        auto side = [](float v, float mid) { return std::abs(v - mid) < 0.5f ? 0.f : (v > mid ? 1.f : -1.f); };
        EXPECT_EQ(side(s.x, 640), k.x) << k.world.x << "," << k.world.y;
        EXPECT_EQ(side(s.y, 360), k.y) << k.world.x << "," << k.world.y;
        // The z of a screen point is the distance in front of the camera in world units, not a
        // normalised depth.
        EXPECT_NEAR(s.z, 10, 1e-4f);
    }
    // Turned to look along +x, the old right (+x) is now straight ahead and +z is on the left.
    c.transform().setEulerAngles({0, 90, 0});
    EXPECT_NEAR(c.worldToScreenPoint({10, 0, 0}, 1280, 720).x, 640, 0.5f);
    EXPECT_LT(c.worldToScreenPoint({10, 0, 3}, 1280, 720).x, 640);
}

TEST_F(RenderWorldTest, EffectsListOnlyEnabledOnesWithAMaterial) {
    Camera& c = camera("Cam", 0);
    auto& grey = c.gameObject().addComponent<FullScreenEffect>();
    auto& bare = c.gameObject().addComponent<FullScreenEffect>();
    (void)bare;
    EXPECT_TRUE(c.effects().empty());
    // The effect was enabled all along; gaining a material is what brings it into the list, while
    // the other one never gets a material and stays out.
    grey.material = makeMaterial("Grey", ShaderKind::Greyscale);
    EXPECT_EQ(c.effects(), std::vector<FullScreenEffect*>{&grey});
    grey.setEnabled(false);
    EXPECT_TRUE(c.effects().empty());
}

TEST_F(RenderWorldTest, GroundBelowFindsTheHighestSurfaceUnderneath) {
    auto mat = makeMaterial("M");
    auto place = [&](const char* name, PrimitiveType t, Vec3 pos, Vec3 scale) -> MeshRenderer& {
        GameObject& go = rt.createObject(name);
        go.transform().setPosition(pos);
        go.transform().setLocalScale(scale);
        return go.addComponent<MeshRenderer>(Mesh::primitiveMesh(t), mat);
    };
    // The plane mesh spans 5 units each way, so a scale of 10 carries the ground out to 50, well
    // under the crate at x 20.
    place("Ground", PrimitiveType::Plane, {0, 0, 0}, {10, 1, 10});
    place("Ramp", PrimitiveType::Wedge, {0, 1, 0}, {4, 2, 4});  // slope from y 0 at z -2 to y 2 at z 2
    MeshRenderer& crate = place("Crate", PrimitiveType::Box, {20, 0.5f, 0}, {1, 1, 1});

    auto hit = world.groundBelow({0, 10, 0}, 20);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, 1, 1e-4f);  // half way up the slope
    // The slope rises 2 over a run of 4, so its normal is (0, 2, -1) normalised, about (0, 0.894,
    // -0.447). Scaling the mesh normal like a position would give a y of about 0.447 and fail
    // here, so normals need the inverse scale.
    EXPECT_GT(hit->normal.y, 0.5f);
    EXPECT_LT(hit->normal.z, -0.4f);

    hit = world.groundBelow({10, 10, 10}, 20);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, 0, 1e-4f);

    // A reach of 5 from y 10 ends at y 5, still above the slope at y 1.
    EXPECT_FALSE(world.groundBelow({0, 10, 0}, 5));         // too far below
    EXPECT_FALSE(world.groundBelow({0, -1, 0}, 20));        // nothing under the ground
    // The crate's top is at y 1, so a result of 0 shows that the ignored object was passed over
    // and the search went on to the ground.
    hit = world.groundBelow({20, 5, 0}, 20, &crate.gameObject());  // a shadow does not fall on its own object
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, 0, 1e-4f);
}

TEST(RenderSettings, EachSceneStartsFromTheDefaultLook) {
    Runtime rt;
    HeadlessHost host(rt);
    rt.scenes().registerScene(1, "Grey", [](Runtime& r) { r.service<RenderWorld>().settings.fog = true; });
    // This builder leaves the settings alone, so fog can only go off through the reset that comes
    // with a scene load.
    rt.scenes().registerScene(2, "Menu", [](Runtime&) {});
    rt.scenes().loadScene(1);
    host.frame();
    EXPECT_TRUE(rt.service<RenderWorld>().settings.fog);  // a builder's settings hold in its own scene
    rt.scenes().loadScene(2);
    host.frame();
    EXPECT_FALSE(rt.service<RenderWorld>().settings.fog);
}

TEST(RenderSettings, FogHidesMoreWithDistanceAndNothingWhenOff) {
    RenderSettings s;
    // The factor is the share hidden by fog: 0 is clear and 1 is fully covered.
    EXPECT_EQ(s.fogFactor(100), 0);
    s.fog = true;
    for (FogMode mode : {FogMode::Linear, FogMode::Exponential, FogMode::ExponentialSquared}) {
        s.fogMode = mode;
        EXPECT_NEAR(s.fogFactor(0), 0, 1e-6f);
        EXPECT_LT(s.fogFactor(50), s.fogFactor(200));
        EXPECT_LE(s.fogFactor(1e6f), 1);
    }
    s.fogMode = FogMode::Linear;
    s.fogStartDistance = 10;
    s.fogEndDistance = 20;
    // (15 - 10) / (20 - 10) is 0.5; at 30 the same formula gives 2, which has to be clamped to 1.
    EXPECT_FLOAT_EQ(s.fogFactor(15), 0.5f);
    EXPECT_FLOAT_EQ(s.fogFactor(30), 1);
}

TEST(Materials, NamedPropertiesKeepTheirKindAndFallBack) {
    Material m("BikeTransition", ShaderKind::Reveal);
    // A property that was never set returns the caller's fallback.
    EXPECT_EQ(m.getFloat("_Power", 7), 7);
    m.setVector("_PlaneDir", {0, 0.28f, 1, 1});
    m.setFloat("_GlossTime", 0.95f);
    m.setMainTexture("checker");
    EXPECT_EQ(m.getVector("_PlaneDir"), (Vec4{0, 0.28f, 1, 1}));
    EXPECT_FLOAT_EQ(m.getFloat("_GlossTime"), 0.95f);
    // The name exists, but as a vector, and a lookup by kind must not mix the two.
    EXPECT_FALSE(m.hasFloat("_PlaneDir"));
    EXPECT_EQ(m.getTexture("_MainTex"), "checker");
    EXPECT_FALSE(m.transparent());
    // Transparency follows the alpha of the main colour, so no separate flag has to be set.
    m.setColor({1, 1, 1, 0.5f});
    EXPECT_TRUE(m.transparent());
}

TEST(Materials, SharedByNameThroughTheWorld) {
    Runtime rt;
    auto& world = rt.service<RenderWorld>();
    auto made = world.createMaterial("Gloss", ShaderKind::Gloss);
    // Lookup returns the same shared material and not a copy, so a change made through one holder
    // is seen by the others.
    EXPECT_EQ(world.material("Gloss"), made);
    EXPECT_EQ(world.material("Missing"), nullptr);
}

TEST(ProceduralImages, ARegistryMakesItsNamesAndKnowsItsSprites) {
    // A local registry keeps these test names out of the shared one behind proceduralImages().
    ImageRegistry images;
    images.add("dot", [] { return makeImage(2, 1, [](float u, float, int, int) { return Rgba{u, 0, 1, 1}; }); }, true);
    images.add("floor", [] { return Image{1, 1, {9, 9, 9, 255}}; });
    auto dot = images.make("dot");
    ASSERT_TRUE(dot);
    // Pixels pack as red, green, blue, alpha from the highest byte down. Red is 0.25 * 255 =
    // 63.75, rounded to 64 or 0x40; the next texel has u 0.75, giving 191 or 0xbf.
    EXPECT_EQ(dot->pixel(0, 0), 0x4000ffffu);  // u at the texel's centre: 0.25
    EXPECT_EQ(dot->pixel(1, 0), 0xbf00ffffu);
    EXPECT_TRUE(images.isSprite("dot"));
    EXPECT_FALSE(images.isSprite("floor"));
    EXPECT_EQ(images.names(), (std::vector<std::string>{"dot", "floor"}));

    EXPECT_FALSE(images.make("no-such-texture"));
    EXPECT_FALSE(images.isSprite("no-such-texture"));
    // Adding under a taken name replaces the sprite mark along with the image; the mark is left
    // out here, so the name stops being a sprite.
    images.add("dot", [] { return Image{1, 1, {0, 0, 0, 0}}; });  // a later image takes the name over
    EXPECT_EQ(images.make("dot")->width, 1);
    EXPECT_FALSE(images.isSprite("dot"));

    // The one every renderer falls back on is there before anything else is added.
    auto white = proceduralImages().make("white");
    ASSERT_TRUE(white);
    EXPECT_EQ(white->pixel(0, 0), 0xffffffffu);
}

}  // namespace
}  // namespace rr

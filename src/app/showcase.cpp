/*
 * Builds a demonstration scene out of primitives, materials, particles and UI, and keeps it moving
 * with two small components. Materials are made before the shapes that share them, and the UI
 * comes last because it hands its timer to a component made just before it. The `grey` flag picks
 * between two looks, changing the fog, the sun's direction, the camera's background and the
 * greyscale effect. Once built, the camera circles the bike while material values and the timer's
 * fill follow the runtime's clock.
 */
#include "app/showcase.h"

#include <cmath>

#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "game/scenes/world_build.h"

namespace rr::app {

namespace {

// Circles the camera round the bike so the showcase has motion to look at.
class ShowcaseOrbit : public Component {
    RR_COMPONENT(ShowcaseOrbit)
public:
    Ref<GameObject> target;
    float radius = 11;
    float height = 4.5f;
    float speed = 12;  // degrees per second
    float angle = 215;

protected:
    void lateUpdate() override {
        // Without a target the camera stays where it is and the angle does not advance.
        if (!target) return;
        // Scaling by the frame's time keeps the pace the same at any frame rate: at 12 degrees per
        // second a full circle takes 30 seconds.
        angle += speed * float(runtime().time().deltaTime);
        Vec3 centre = target->transform().position();
        float a = angle * kDeg2Rad;
        // At the starting 215 degrees the offset is about -6.3 in x and -9.0 in z, so the view
        // opens from behind the bike, whose front wheel is on the +z side.
        transform().setPosition(centre + Vec3{std::sin(a) * radius, height, std::cos(a) * radius});
        transform().lookAt(centre + Vec3{0, 1, 0});
    }
};

RR_DESCRIBE(ShowcaseOrbit, Component) {
    d.field("radius", &ShowcaseOrbit::radius);
    d.field("speed", &ShowcaseOrbit::speed);
    d.field("angle", &ShowcaseOrbit::angle);
}

// Drives the gloss sweep and the cutting plane of the showcase's trophy and ghost bike.
class ShowcaseMaterials : public Component {
    RR_COMPONENT(ShowcaseMaterials)
public:
    MaterialRef gloss, reveal;
    Ref<GameObject> timer;  // a radial fill that fills and empties, as the HUD's countdown does

protected:
    void update() override {
        float t = float(runtime().time().time);
        // The value climbs from 0.95 towards 2.5 and jumps back every 3.1 seconds; at t = 4, for
        // instance, 2.0 wraps to 0.45 and gives 1.40.
        if (gloss) gloss->setFloat("_GlossTime", 0.95f + std::fmod(t * 0.5f, 1.55f));
        // Only the last component moves, swinging between -1.2 and 1.2 about every 7.9 seconds;
        // the first three stay fixed.
        if (reveal) reveal->setVector("_PlaneDir", {0, 0.3f, 1, std::sin(t * 0.8f) * 1.2f});
        // The sine is shifted into the range 0 to 1, so the ring starts half full and takes about
        // 6.3 seconds for each fill and emptying.
        if (timer)
            if (auto* img = timer->getComponent<ui::Image>()) img->setFillAmount(0.5f + 0.5f * std::sin(t));
    }
};

RR_DESCRIBE(ShowcaseMaterials, Component) {}

// Uses `anchor` as the pivot too, so `pos` is the offset between a point of the parent and the
// same point of the element. The timer, with anchor {1, 1} and position {-20, -20}, keeps its
// corner 20 units in from the canvas's corner on both axes.
GameObject& uiElement(Runtime& rt, const char* name, Transform& parent, Vec2 anchor, Vec2 pos, Vec2 size) {
    GameObject& go = rt.createObject(name, &parent);
    auto& r = go.addComponent<ui::RectTransform>();
    r.setAnchors(anchor);
    r.pivot = anchor;
    r.anchoredPosition = pos;
    r.sizeDelta = size;
    return go;
}

GameObject& uiCanvas(Runtime& rt, const char* name, bool overlay) {
    GameObject& go = rt.createObject(name);
    go.addComponent<ui::RectTransform>();
    go.addComponent<ui::Canvas>().overlay = overlay;
    auto& scaler = go.addComponent<ui::CanvasScaler>();
    scaler.uiScaleMode = ui::ScaleMode::ScaleWithScreenSize;
    // Both canvases get the same reference size, so positions on the overlay and on the main
    // canvas can be compared directly.
    scaler.referenceResolution = {1280, 720};
    scaler.matchWidthOrHeight = 1;
    return go;
}

// A title with a colour tag and a shadow, a radial timer, and a banner placeholder on the overlay layer.
void buildShowcaseUi(Runtime& rt, ShowcaseMaterials& mats) {
    GameObject& canvas = uiCanvas(rt, "Canvas", false);
    GameObject& panel = uiElement(rt, "TitlePanel", canvas.transform(), {0, 1}, {20, -20}, {480, 64});
    auto& panelImg = panel.addComponent<ui::Image>();
    panelImg.sprite = "rounded";
    panelImg.color = {0, 0, 0, 0.45f};
    GameObject& title = uiElement(rt, "Title", panel.transform(), {0, 0.5f}, {18, 0}, {460, 64});
    auto& text = title.addComponent<ui::Text>();
    text.text = "<color=#FFBF33>ramprider</color> - renderer showcase";
    text.fontSize = 28;
    text.alignment = ui::TextAlign::MiddleLeft;
    title.addComponent<ui::Shadow>();

    // Starts 70 units up, which clears the 50-unit banner on the bottom edge; at the reference
    // width the two would otherwise overlap from x = 320 to 404.
    GameObject& caption = uiElement(rt, "Caption", canvas.transform(), {0, 0}, {24, 70}, {380, 120});
    auto& captionText = caption.addComponent<ui::Text>();
    captionText.text = "Sky, fog, lit primitives, a blob shadow, transparent glass, particle flames, a gloss "
                       "sweep and a <color=#66FFAA>cutting-plane reveal</color>.";
    captionText.fontSize = 18;
    captionText.alignment = ui::TextAlign::LowerLeft;
    caption.addComponent<ui::Shadow>();

    GameObject& timer = uiElement(rt, "Timer", canvas.transform(), {1, 1}, {-20, -20}, {90, 90});
    auto& ring = timer.addComponent<ui::Image>();
    ring.sprite = "circle";
    ring.color = {1, 0.8f, 0.2f, 0.9f};
    ring.fillMethod = ui::FillMethod::Radial360;
    ring.fillOrigin = 2;
    // `ShowcaseMaterials::update` looks up the Image on this object to set its fill, so the ring
    // must stay on the object stored here.
    mats.timer = Ref<GameObject>(timer);

    GameObject& overlay = uiCanvas(rt, "OverlayCanvas", true);
    GameObject& banner = uiElement(rt, "Banner", overlay.transform(), {0.5f, 0}, {0, 0}, {640, 50});
    banner.addComponent<ui::Image>().color = {0.1f, 0.1f, 0.1f, 0.85f};
    GameObject& label = uiElement(rt, "BannerText", banner.transform(), {0.5f, 0.5f}, {0, 0}, {640, 50});
    auto& bannerText = label.addComponent<ui::Text>();
    bannerText.text = "banner placeholder";
    bannerText.fontSize = 20;
    bannerText.alignment = ui::TextAlign::MiddleCenter;
    bannerText.color = {0.8f, 0.8f, 0.8f, 1};
}

}  // namespace

// Resets the render settings but only adds objects, so a second call on the same runtime builds a
// second set beside the first.
void buildShowcase(Runtime& rt, bool grey) {
    using game::build::shape;
    RenderWorld& world = rt.service<RenderWorld>();
    RenderSettings& s = world.settings;
    // `s` refers to the world's own settings, so this clears whatever an earlier scene left in
    // them before the fog is set.
    s = RenderSettings{};
    s.fog = grey;
    s.fogMode = FogMode::ExponentialSquared;
    s.fogDensity = 0.035f;
    s.fogColor = {0.62f, 0.64f, 0.66f, 1};

    GameObject& sunGo = rt.createObject("DirectionalLight");
    sunGo.transform().setEulerAngles(grey ? Vec3{43, 172, 0} : Vec3{43, -288, 0});
    sunGo.addComponent<Light>();

    auto ground = world.createMaterial("Ground", ShaderKind::Lit, {0.55f, 0.62f, 0.42f, 1});
    ground->setMainTexture("dirt");
    ground->setTiling(30, 30);
    auto road = world.createMaterial("Road", ShaderKind::Lit, {0.5f, 0.5f, 0.52f, 1});
    road->setMainTexture("asphalt");
    road->setTiling(2, 12);
    auto ramp = world.createMaterial("Ramp", ShaderKind::Lit, {1, 0.62f, 0.25f, 1});
    ramp->setMainTexture("stripes");
    auto crate = world.createMaterial("Crate", ShaderKind::Lit, {0.95f, 0.8f, 0.6f, 1});
    crate->setMainTexture("wood");
    auto glass = world.createMaterial("Glass", ShaderKind::Transparent, {0.35f, 0.7f, 1, 0.4f});
    auto paint = world.createMaterial("BikePaint", ShaderKind::Lit, {0.85f, 0.1f, 0.12f, 1});
    auto dark = world.createMaterial("Rubber", ShaderKind::Lit, {0.08f, 0.08f, 0.09f, 1});
    auto chrome = world.createMaterial("Chrome", ShaderKind::Lit, {0.8f, 0.82f, 0.85f, 1});
    auto suit = world.createMaterial("RiderSuit", ShaderKind::Lit, {0.15f, 0.3f, 0.8f, 1});
    // This material and `reveal` are each given to one shape and also to `ShowcaseMaterials`,
    // which changes them every frame; any other shape using them would animate as well.
    auto gloss = world.createMaterial("Gloss", ShaderKind::Gloss, {1, 0.8f, 0.2f, 1});
    auto reveal = world.createMaterial("Reveal", ShaderKind::Reveal, {0.3f, 0.9f, 0.6f, 1});
    reveal->setMainTexture("grid");

    shape(rt, "Ground", PrimitiveType::Plane, ground, {0, 0, 0}, {30, 1, 30});
    shape(rt, "Road", PrimitiveType::Box, road, {0, 0.02f, 10}, {6, 0.04f, 80});
    shape(rt, "Ramp", PrimitiveType::Wedge, ramp, {0, 1, 12}, {5, 2, 6});
    shape(rt, "Ramp2", PrimitiveType::Wedge, ramp, {0, 1.5f, 30}, {5, 3, 7}, {0, 180, 0});
    shape(rt, "Ramp3", PrimitiveType::Wedge, ramp, {-9, 0.75f, 4}, {4, 1.5f, 4}, {0, 90, 0});
    // Stacks two columns of two: `i % 2` picks the column and the whole-number `i / 2` the layer.
    // Crate 3 lands at x = 6.8, y = 1.8, z = 4.2, turned 51 degrees; layers 1.2 apart match the
    // crates' height.
    for (int i = 0; i < 4; ++i)
        shape(rt, "Crate", PrimitiveType::Box, crate, {5.5f + float(i % 2) * 1.3f, 0.6f + float(i / 2) * 1.2f, 4 + float(i % 2) * 0.2f},
              {1.2f, 1.2f, 1.2f}, {0, float(i) * 17.f, 0});
    shape(rt, "Crate", PrimitiveType::Box, crate, {-4.5f, 0.5f, 18}, {1, 1, 1}, {0, 30, 0});
    shape(rt, "Barrel", PrimitiveType::Cylinder, chrome, {-5, 0.75f, 9}, {1, 0.75f, 1});
    shape(rt, "Ball", PrimitiveType::Sphere, chrome, {4.5f, 0.75f, 15}, {1.5f, 1.5f, 1.5f});
    shape(rt, "GlassWall", PrimitiveType::Box, glass, {-3.5f, 1.5f, 6}, {0.2f, 3, 6});
    shape(rt, "Trophy", PrimitiveType::Capsule, gloss, {3.5f, 1.2f, -2}, {0.8f, 0.6f, 0.8f});
    shape(rt, "GhostBike", PrimitiveType::Box, reveal, {-3, 0.9f, -3}, {0.6f, 0.8f, 2}, {0, -20, 0});

    // A bike of primitives: frame, tank, seat, forks, wheels, and a rider.
    GameObject& bike = rt.createObject("Bike");
    bike.transform().setPosition({0, 0, 0});
    bike.addComponent<BlobShadow>().radius = 1.7f;
    // The parts below take this as their parent, so their positions are relative to the bike and
    // moving the bike moves them all.
    Transform* b = &bike.transform();
    shape(rt, "Frame", PrimitiveType::Box, paint, {0, 0.85f, 0}, {0.35f, 0.4f, 1.4f}, {}, b);
    shape(rt, "Tank", PrimitiveType::Capsule, paint, {0, 1.1f, 0.3f}, {0.45f, 0.3f, 0.45f}, {90, 0, 0}, b);
    shape(rt, "Seat", PrimitiveType::Box, dark, {0, 1.12f, -0.35f}, {0.32f, 0.12f, 0.7f}, {}, b);
    shape(rt, "Fork", PrimitiveType::Cylinder, chrome, {0, 0.8f, 0.8f}, {0.08f, 0.45f, 0.08f}, {-25, 0, 0}, b);
    shape(rt, "Handlebar", PrimitiveType::Cylinder, chrome, {0, 1.25f, 0.62f}, {0.05f, 0.4f, 0.05f}, {0, 0, 90}, b);
    // The quarter turn about z lays the cylinder's axis across the bike, and a centre at 0.42,
    // half of the 0.84 diameter, puts the tyre on the ground.
    shape(rt, "FrontWheel", PrimitiveType::Cylinder, dark, {0, 0.42f, 0.95f}, {0.84f, 0.12f, 0.84f}, {0, 0, 90}, b);
    shape(rt, "BackWheel", PrimitiveType::Cylinder, dark, {0, 0.42f, -0.85f}, {0.84f, 0.14f, 0.84f}, {0, 0, 90}, b);
    shape(rt, "Exhaust", PrimitiveType::Cylinder, chrome, {0.25f, 0.6f, -0.8f}, {0.12f, 0.3f, 0.12f}, {80, 0, 0}, b);
    shape(rt, "Rider", PrimitiveType::Capsule, suit, {0, 1.65f, -0.1f}, {0.45f, 0.45f, 0.45f}, {25, 0, 0}, b);
    shape(rt, "Helmet", PrimitiveType::Sphere, paint, {0, 2.2f, 0.15f}, {0.4f, 0.4f, 0.4f}, {}, b);

    // Being a child of the bike, the jet stays just behind the exhaust; at 70 particles a second
    // living 0.35 seconds, about 25 are alive at once.
    GameObject& flames = rt.createObject("EngineFlames", b);
    flames.transform().setLocalPosition({0.25f, 0.62f, -1.1f});
    flames.transform().setLocalEulerAngles({-10, 180, 0});
    game::build::flameJet(flames,
                          {.rate = 70, .lifetime = 0.35f, .speed = 3, .size = 0.45f, .endSize = 0.15f, .cone = 12});

    GameObject& sparks = rt.createObject("FlipParticles");
    sparks.transform().setPosition({0, 4, 12});
    sparks.transform().setEulerAngles({-90, 0, 0});
    // Bursts again every cycle, so the showcase always has one to look at.
    auto& sp = game::build::burst(sparks, {.count = 40,
                                           .duration = 1.5f,
                                           .lifetime = 1.2f,
                                           .speed = 7,
                                           .size = 0.3f,
                                           .cone = 50,
                                           .gravity = 0.8f,
                                           .repeat = true});
    sp.endSize = 0.2f;
    sp.startColor = {1, 0.9f, 0.4f, 1};
    sp.endColor = {1, 0.4f, 0.1f, 0};

    GameObject& cam = rt.createObject("MainCamera");
    cam.tag = "MainCamera";
    auto& camera = cam.addComponent<Camera>();
    camera.fieldOfView = 60;
    camera.farClipPlane = 500;
    if (grey) {
        camera.clearFlags = CameraClear::SolidColor;
        // Using the fog's colour lets distant shapes fade into the background without a visible
        // edge.
        camera.backgroundColor = s.fogColor;
    }
    // The orbit moves the transform of the object it sits on, so it belongs on the camera itself,
    // which is given no position here.
    auto& orbit = cam.addComponent<ShowcaseOrbit>();
    orbit.target = Ref<GameObject>(bike);
    auto& effect = cam.addComponent<FullScreenEffect>();
    effect.material = world.createMaterial("GreyscaleMaterial", ShaderKind::Greyscale);
    // The effect exists in both looks, but the coloured one has it disabled and at zero power, so
    // switching it on later means changing both.
    effect.material->setFloat("_Power", grey ? 1.f : 0.f);
    effect.setEnabled(grey);

    auto& mats = rt.createObject("ShowcaseMaterials").addComponent<ShowcaseMaterials>();
    mats.gloss = gloss;
    mats.reveal = reveal;

    buildShowcaseUi(rt, mats);
}

}  // namespace rr::app

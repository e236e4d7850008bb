#include "app/play.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>

#include "app/session.h"
#include "app/sim.h"
#include "game/core/modes.h"

#include "engine/core/runtime.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/core/game_platform.h"
#include "game/core/player_prefs.h"
#include "game/world/prop_course.h"
#include "platform/link/link_opener.h"

#ifdef RAMPRIDER_HAS_FRONTEND
#include <SDL.h>

#include <memory>

#include "frontend/audio_device.h"
#include "frontend/input_translator.h"
#include "frontend/window.h"
#include "platform/prefs/data_dir.h"
#endif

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
        if (!target) return;
        angle += speed * float(runtime().time().deltaTime);
        Vec3 centre = target->transform().position();
        float a = angle * kDeg2Rad;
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
        if (gloss) gloss->setFloat("_GlossTime", 0.95f + std::fmod(t * 0.5f, 1.55f));
        if (reveal) reveal->setVector("_PlaneDir", {0, 0.3f, 1, std::sin(t * 0.8f) * 1.2f});
        if (timer)
            if (auto* img = timer->getComponent<ui::Image>()) img->setFillAmount(0.5f + 0.5f * std::sin(t));
    }
};

RR_DESCRIBE(ShowcaseMaterials, Component) {}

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

GameObject& shape(Runtime& rt, const char* name, PrimitiveType type, const MaterialRef& mat, Vec3 pos, Vec3 scale,
                  Vec3 euler = {}, Transform* parent = nullptr) {
    GameObject& go = rt.createObject(name, parent);
    go.transform().setLocalPosition(pos);
    go.transform().setLocalEulerAngles(euler);
    go.transform().setLocalScale(scale);
    go.addComponent<MeshRenderer>(Mesh::primitiveMesh(type), mat);
    return go;
}

void buildShowcase(Runtime& rt, bool grey) {
    RenderWorld& world = rt.service<RenderWorld>();
    RenderSettings& s = world.settings;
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
    auto gloss = world.createMaterial("Gloss", ShaderKind::Gloss, {1, 0.8f, 0.2f, 1});
    auto reveal = world.createMaterial("Reveal", ShaderKind::Reveal, {0.3f, 0.9f, 0.6f, 1});
    reveal->setMainTexture("grid");

    shape(rt, "Ground", PrimitiveType::Plane, ground, {0, 0, 0}, {30, 1, 30});
    shape(rt, "Road", PrimitiveType::Box, road, {0, 0.02f, 10}, {6, 0.04f, 80});
    shape(rt, "Ramp", PrimitiveType::Wedge, ramp, {0, 1, 12}, {5, 2, 6});
    shape(rt, "Ramp2", PrimitiveType::Wedge, ramp, {0, 1.5f, 30}, {5, 3, 7}, {0, 180, 0});
    shape(rt, "Ramp3", PrimitiveType::Wedge, ramp, {-9, 0.75f, 4}, {4, 1.5f, 4}, {0, 90, 0});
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
    Transform* b = &bike.transform();
    shape(rt, "Frame", PrimitiveType::Box, paint, {0, 0.85f, 0}, {0.35f, 0.4f, 1.4f}, {}, b);
    shape(rt, "Tank", PrimitiveType::Capsule, paint, {0, 1.1f, 0.3f}, {0.45f, 0.3f, 0.45f}, {90, 0, 0}, b);
    shape(rt, "Seat", PrimitiveType::Box, dark, {0, 1.12f, -0.35f}, {0.32f, 0.12f, 0.7f}, {}, b);
    shape(rt, "Fork", PrimitiveType::Cylinder, chrome, {0, 0.8f, 0.8f}, {0.08f, 0.45f, 0.08f}, {-25, 0, 0}, b);
    shape(rt, "Handlebar", PrimitiveType::Cylinder, chrome, {0, 1.25f, 0.62f}, {0.05f, 0.4f, 0.05f}, {0, 0, 90}, b);
    shape(rt, "FrontWheel", PrimitiveType::Cylinder, dark, {0, 0.42f, 0.95f}, {0.84f, 0.12f, 0.84f}, {0, 0, 90}, b);
    shape(rt, "BackWheel", PrimitiveType::Cylinder, dark, {0, 0.42f, -0.85f}, {0.84f, 0.14f, 0.84f}, {0, 0, 90}, b);
    shape(rt, "Exhaust", PrimitiveType::Cylinder, chrome, {0.25f, 0.6f, -0.8f}, {0.12f, 0.3f, 0.12f}, {80, 0, 0}, b);
    shape(rt, "Rider", PrimitiveType::Capsule, suit, {0, 1.65f, -0.1f}, {0.45f, 0.45f, 0.45f}, {25, 0, 0}, b);
    shape(rt, "Helmet", PrimitiveType::Sphere, paint, {0, 2.2f, 0.15f}, {0.4f, 0.4f, 0.4f}, {}, b);

    GameObject& flames = rt.createObject("EngineFlames", b);
    flames.transform().setLocalPosition({0.25f, 0.62f, -1.1f});
    flames.transform().setLocalEulerAngles({-10, 180, 0});
    auto& fl = flames.addComponent<ParticleSystem>();
    fl.texture = "flame";
    fl.emissionRate = 70;
    fl.startLifetime = 0.35f;
    fl.startSpeed = 3;
    fl.startSize = 0.45f;
    fl.endSize = 0.15f;
    fl.coneAngle = 12;
    fl.startColor = {1, 0.75f, 0.3f, 1};
    fl.endColor = {1, 0.2f, 0.05f, 0};

    GameObject& sparks = rt.createObject("FlipParticles");
    sparks.transform().setPosition({0, 4, 12});
    sparks.transform().setEulerAngles({-90, 0, 0});
    auto& sp = sparks.addComponent<ParticleSystem>();
    sp.emissionRate = 0;
    sp.bursts = {{0, 40}};
    sp.duration = 1.5f;
    sp.startLifetime = 1.2f;
    sp.startSpeed = 7;
    sp.startSize = 0.3f;
    sp.endSize = 0.2f;
    sp.coneAngle = 50;
    sp.gravityModifier = 0.8f;
    sp.startColor = {1, 0.9f, 0.4f, 1};
    sp.endColor = {1, 0.4f, 0.1f, 0};

    GameObject& cam = rt.createObject("MainCamera");
    cam.tag = "MainCamera";
    auto& camera = cam.addComponent<Camera>();
    camera.fieldOfView = 60;
    camera.farClipPlane = 500;
    if (grey) {
        camera.clearFlags = CameraClear::SolidColor;
        camera.backgroundColor = s.fogColor;
    }
    auto& orbit = cam.addComponent<ShowcaseOrbit>();
    orbit.target = Ref<GameObject>(bike);
    auto& effect = cam.addComponent<FullScreenEffect>();
    effect.material = world.createMaterial("GreyscaleMaterial", ShaderKind::Greyscale);
    effect.material->setFloat("_Power", grey ? 1.f : 0.f);
    effect.setEnabled(grey);

    auto& mats = rt.createObject("ShowcaseMaterials").addComponent<ShowcaseMaterials>();
    mats.gloss = gloss;
    mats.reveal = reveal;

    buildShowcaseUi(rt, mats);
}

struct PlayScene {
    const char* name;
    std::function<void(Runtime&)> build;
};

const std::vector<PlayScene>& scenes() {
    static const std::vector<PlayScene> list = {
        {"showcase", [](Runtime& rt) { buildShowcase(rt, false); }},
        // The look of the grey course: fog, a solid grey clear and the greyscale pass.
        {"showcase-grey", [](Runtime& rt) { buildShowcase(rt, true); }},
        // Every course prop in a row, in the grey world of classic level 8. The level is set in a store of
        // the showcase's own, so the player's progress stays as it is.
        {"props",
         [](Runtime& rt) {
             rt.service<game::GamePlatform>().setPrefs(std::make_unique<platform::MemoryPreferenceStore>());
             game::PlayerPrefs::SetInt("CurrentLevel", 8);
             game::buildPropCourse(rt);
         }},
    };
    return list;
}

}  // namespace

void drawPlayUi(Runtime& rt, ui::DrawList& out) {
    if (auto* ui = rt.findService<ui::UiSystem>()) out = ui->drawList();
}

namespace {

// Showcases load under build indices the game does not use, beside the game's own scenes.
constexpr int kFirstShowcaseIndex = 200;
constexpr int kGameSceneCount = 4;  // splash, menu, loading, gameplay

std::optional<int> gameSceneIndex(const std::string& name) {
    if (name.size() != 1 || name[0] < '0' || name[0] >= char('0' + kGameSceneCount)) return std::nullopt;
    return name[0] - '0';
}


}  // namespace

std::vector<std::string> playSceneNames() {
    std::vector<std::string> out;
    GameSession probe;
    for (int i = 0; i < kGameSceneCount; ++i)
        if (probe.runtime().scenes().hasScene(i)) out.push_back(std::to_string(i));
    for (const auto& s : scenes()) out.emplace_back(s.name);
    return out;
}

bool loadPlayScene(Runtime& rt, const std::string& name) {
    for (size_t i = 0; i < scenes().size(); ++i)
        if (name == scenes()[i].name) {
            int index = kFirstShowcaseIndex + int(i);
            rt.scenes().registerScene(index, scenes()[i].name, scenes()[i].build);
            rt.scenes().loadScene(index);
            return true;
        }
    return false;
}

int runPlay(const PlayOptions& opts) {
    if (opts.listScenes) {
        for (const auto& n : playSceneNames()) std::printf("%s\n", n.c_str());
        return 0;
    }
    if (!opts.screenshot.empty() && opts.frames <= 0) {
        std::fprintf(stderr, "ramprider: --screenshot needs --frames N (N > 0)\n");
        return 2;
    }
    if (opts.mode > 0)
        if (auto problem = levelChoiceProblem(opts.mode, opts.level > 0 ? opts.level : 1)) {
            std::fprintf(stderr, "ramprider: %s\n", problem->c_str());
            return 2;
        }
#ifdef RAMPRIDER_HAS_FRONTEND
    bool shot = !opts.screenshot.empty();
    // A screenshot run keeps its preferences in a throwaway directory so it never touches the player's.
    SessionOptions so;
    platform::MemoryPreferenceStore homeless;
    if (!shot) {
        so.dataDir = platform::resolveDataDir(opts.dataDir);
        if (!so.dataDir) {
            std::fprintf(stderr,
                         "ramprider: no home directory (HOME is unset and the user's account names none); progress "
                         "is kept in memory and lost when the game closes (--data-dir DIR keeps it)\n");
            so.store = &homeless;
        }
        so.remoteConfigSource = opts.remoteConfig;
        if (!so.remoteConfigSource)
            if (const char* env = std::getenv("RAMPRIDER_REMOTE_CONFIG"); env && *env) so.remoteConfigSource = env;
        so.waitForFetches = false;
    }
    std::optional<GameSession> session;
    try {
        session.emplace(so);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ramprider: %s\n", e.what());
        return 1;
    }
    Runtime& rt = session->runtime();
    // The window opens the menu's store and privacy pages in the browser; a screenshot run only records them.
    platform::DesktopLinkOpener links;
    if (!shot) rt.service<game::GamePlatform>().setLinks(&links);
    std::string scene = opts.scene;
    if (opts.mode > 0) {
        game::mode::storeChoice(session->prefs(), opts.mode, opts.level > 0 ? opts.level : 1);
        if (scene.empty()) scene = std::to_string(game::scene::kLoading);
    }
    if (scene.empty()) scene = rt.scenes().hasScene(0) ? "0" : scenes().front().name;
    auto gameIndex = gameSceneIndex(scene);
    bool loaded = gameIndex && rt.scenes().hasScene(*gameIndex) ? session->load(*gameIndex) : loadPlayScene(rt, scene);
    if (!loaded) {
        std::fprintf(stderr, "ramprider: no scene named \"%s\" (see --list-scenes)\n", scene.c_str());
        return 2;
    }
    // SDL is shut down whole once the window is gone, so its helpers (D-Bus, the GL driver) let go too.
    struct SdlShutdown {
        ~SdlShutdown() { frontend::shutdownSdl(); }
    } sdlShutdown;
    try {
        frontend::Window window({.width = opts.width,
                                 .height = opts.height,
                                 .fullscreen = opts.fullscreen && !shot,
                                 .vsync = opts.vsync && !shot,
                                 .hidden = shot});
        frontend::LoopOptions loop{.frames = opts.frames, .screenshot = opts.screenshot, .fixedDelta = shot ? 1.0 / 60 : 0};
        InputTranslator input;
        std::unique_ptr<AudioDevice> audio;
        if (!shot) {  // a screenshot run is silent and takes no input
            input.enableGameControllers();
            audio = std::make_unique<AudioDevice>(rt);
        }
        return frontend::runLoop(rt, window, loop,
                                 {.ui = drawPlayUi,
                                  .onEvent = [&](const SDL_Event& e, Runtime& r) { input.handle(e, r); },
                                  .afterFrame = [&](Runtime&) {
                                      if (audio) audio->update();
                                  },
                                  .onResize = [&](int w, int h) { input.setWindowSize(w, h); }});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "ramprider: %s\n", e.what());
        return 1;
    }
#else
    std::fprintf(stderr, "ramprider: this build has no window (built with RAMPRIDER_FRONTEND=OFF)\n");
    return 1;
#endif
}

}  // namespace rr::app

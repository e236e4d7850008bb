#include "game/scenes/game_scenes.h"

#include "engine/audio/audio_source.h"
#include "engine/core/statics.h"
#include "engine/core/wiring.h"
#include "engine/render/light.h"
#include "engine/ui/ui_tween.h"
#include "game/ads/ads_manager.h"
#include "game/ads/banner_canvas.h"
#include "game/core/game_sounds.h"
#include "game/core/game_textures.h"
#include "game/core/modes.h"
#include "game/core/palette.h"
#include "game/core/player_prefs.h"
#include "game/core/pref_keys.h"
#include "game/menus/fake_loading_panel.h"
#include "game/menus/loading_bar.h"
#include "game/menus/loading_manager.h"
#include "game/menus/main_manager.h"
#include "game/menus/splash_manager.h"
#include "game/riding/bike_rig.h"
#include "game/riding/bike_tuning.h"
#include "game/scenes/gameplay_scene.h"
#include "game/scenes/menu_scene.h"
#include "game/scenes/scene_values.h"
#include "game/core/ui_build.h"
#include "game/services/fire_base_remote_config.h"
#include "game/services/fire_base_crashlytic.h"
#include "game/services/gdpr.h"
#include "game/services/utm_manager.h"
#include "game/services/version_code.h"
#include "game/world/bike_turntable.h"

namespace rr::game {

namespace {

namespace type = build::type;

Static<bool> persistentObjectsCreated{false};

/// How long the loading bar takes to fill: the loading scene's own length.
constexpr float kLoadingFillSeconds = 8;

/// A bar with a horizontal fill that grows from empty to full over `seconds`.
ui::Image& fillingBar(Runtime& rt, GameObject& parent, Vec2 pos, Vec2 size, float seconds) {
    ui::Image& track = build::image(rt, "LoadingBar", parent, pos, size, palette::kTrack);
    ui::Image& fill = build::image(rt, "fillBar", track.gameObject(), {}, size, palette::kAccent);
    fill.fillMethod = ui::FillMethod::Horizontal;
    fill.setFillAmount(0);
    ui::doFillAmount(fill, 1, seconds).setEase(Ease::Linear);
    return fill;
}

template <class T>
void keptAcrossLoads(Runtime& rt, const char* name) {
    GameObject& o = rt.createObject(name);
    o.addComponent<T>();
    rt.scenes().dontDestroyOnLoad(o);
}

}  // namespace

void registerGameScenes(Runtime& rt) {
    registerGameTextures();
    rt.scenes().registerScene(scene::kSplash, "Splash", buildSplashScene);
    rt.scenes().registerScene(scene::kMenu, "Menu", buildMenuScene);
    rt.scenes().registerScene(scene::kLoading, "Loading", buildLoadingScene);
    rt.scenes().registerScene(scene::kGameplay, "Gameplay", buildGameplayScene);
}

void createPersistentObjects(Runtime& rt) {
    if (persistentObjectsCreated) return;
    persistentObjectsCreated = true;
    // The remote configuration keeps itself across scene loads; the others are kept here.
    rt.createObject("FireBaseRemoteConfig").addComponent<FireBaseRemoteConfig>();
    keptAcrossLoads<VersionCode>(rt, "VersionCode");
    keptAcrossLoads<FireBaseCrashlytic>(rt, "FireBaseCrashlytic");
    keptAcrossLoads<GDPR>(rt, "GDPR");
    keptAcrossLoads<UTMManager>(rt, "UTMManager");
    buildAdsManager(rt);
    buildBannerCanvases(rt);
}

void buildBannerCanvases(Runtime& rt) {
    // Below the game's own screens, one canvas unit a screen pixel: a backdrop only, never over a
    // control. Each background sits at its banner's anchor and shows while its banner does.
    auto backdrop = [&](const char* canvasName, const char* bgName, Vec2 anchor, Vec2 points, bool small) {
        GameObject& canvas = build::canvas(rt, canvasName, -10);
        canvas.getComponent<ui::CanvasScaler>()->uiScaleMode = ui::ScaleMode::ConstantPixelSize;
        ui::RectTransform& rect = build::element(rt, bgName, canvas, {}, {}, anchor);
        rect.pivot = anchor;
        ui::Image& image = rect.gameObject().addComponent<ui::Image>();
        image.color = palette::kTrack;
        // The sizing lives on the canvas, which stays active while the background comes and goes.
        auto& fit = canvas.addComponent<AdaptiveBannerBG>();
        fit.BannerSize = points;
        fit.RectBG = &image;
        fit.small = small;
        rect.gameObject().setActive(false);
        return std::pair<GameObject*, GameObject*>{&canvas, &rect.gameObject()};
    };
    auto [largeCanvas, largeBg] = backdrop("LargeBannerCanvas", "LargeBannerBG", {1, 0}, {300, 250}, false);
    auto& large = largeCanvas->addComponent<LargeBannerCanvas>();
    large.CanvasScalar = largeCanvas->getComponent<ui::CanvasScaler>();
    large.LargeBannerBG = largeBg;
    auto [smallCanvas, smallBg] = backdrop("SmallBannerCanvas", "SmallBannerBG", {1, 1}, {468, 60}, true);
    auto& small = smallCanvas->addComponent<SmallBannerCanvas>();
    small.CanvasScalar = smallCanvas->getComponent<ui::CanvasScaler>();
    small.SmallBannerBG = smallBg;
}

void buildAdsManager(Runtime& rt) {
    GameObject& root = rt.createObject("AdsManager");
    auto& ads = root.addComponent<AdsManager>();
    ads.privacy_Policy = links::kPrivacyPolicy;
    ads.solarEngineKey = RAMPRIDER_SOLAR_ENGINE_KEY;
    // Above every screen of the game, so the notices cover whatever is up.
    GameObject& canvas = build::canvas(rt, "AdsCanvas", 100);
    canvas.transform().setParent(&root.transform());

    GameObject& offline = build::stretched(rt, "InternetImage", canvas).gameObject();
    offline.addComponent<ui::Image>().color = palette::kScreen;
    build::text(rt, "Message", offline, {0, 60}, {900, 60}, "No internet connection", type::kHeading,
                palette::kAccent);
    build::text(rt, "Hint", offline, {0, 0}, {900, 40}, "Connect to the internet and try again",
                type::kSmall);
    build::button(rt, "TryAgain", offline, {0, -90}, {280, 70}, "TRY AGAIN", ads, "tryAgain");
    offline.setActive(false);

    GameObject& checking = build::image(rt, "checkInternet", canvas, {0, -220}, {560, 60}, palette::kTrack).gameObject();
    build::text(rt, "Message", checking, {}, {560, 60}, "Checking the connection...", type::kSmall);
    checking.setActive(false);

    GameObject& noAd = build::image(rt, "adnotAvailible", canvas, {0, -220}, {560, 60}, palette::kTrack).gameObject();
    build::text(rt, "Message", noAd, {}, {560, 60}, "No ad is available right now", type::kSmall);
    noAd.setActive(false);

    GameObject& mightAppear =
        build::image(rt, "AdMightAppear", canvas, {0, 290}, {640, 80}, palette::kPanel).gameObject();
    build::text(rt, "Message", mightAppear, {}, {640, 80}, "An ad may appear", 40, palette::kAccent);
    mightAppear.setActive(false);

    GameObject& countdown =
        build::image(rt, "AutoAdTimerparent", canvas, {0, 250}, {420, 90}, palette::kPanel).gameObject();
    build::text(rt, "Caption", countdown, {0, 20}, {420, 36}, "Ad in", type::kSmall);
    build::text(rt, "AutoAdTimer", countdown, {0, -20}, {420, 44}, "", type::kLabel, palette::kAccent);
    countdown.setActive(false);

    for (const std::string& problem : wireReferences(ads, root)) rt.log().error(problem);
}

void buildSplashScene(Runtime& rt) {
    createPersistentObjects(rt);
    SplashValues values = loadSplashValues(rt, sceneDataDir() / "splash.json");

    rt.createObject("SplashManager").addComponent<SplashManager>().LoadTime = values.LoadTime;

    GameObject& canvas = build::canvas(rt, "Canvas");
    build::stretched(rt, "Background", canvas).gameObject().addComponent<ui::Image>().color = palette::kScreen;
    build::text(rt, "Title", canvas, {0, 60}, {900, 140}, "RAMP RIDER", type::kHuge, palette::kAccent);
    build::text(rt, "Subtitle", canvas, {0, -30}, {900, 50}, "motorbike stunt racing", type::kBody);

    // The start-up bar fills on its own clock; the splash stays up about as long.
    ui::Image& track = build::image(rt, "LoadingBar", canvas, {0, -160}, {520, 16}, palette::kTrack);
    ui::Image& fill = build::image(rt, "fillBar", track.gameObject(), {}, {520, 16}, palette::kAccent);
    fill.fillMethod = ui::FillMethod::Horizontal;
    fill.setFillAmount(0);
    auto& bar = track.gameObject().addComponent<LoadingBar>();
    bar.fillBar = &fill;
    bar.percentText = &build::text(rt, "percentText", canvas, {0, -200}, {300, 40}, "0 %", type::kSmall);
    bar.loadingBar = &track.gameObject();
}

void buildLoadingScene(Runtime& rt) {
    GameObject& music = rt.createObject("Music");
    auto& src = music.addComponent<AudioSource>();
    src.setClip(gameClips(rt).get(kMusicLoopClip));
    src.loop = true;

    // Behind the panel, the bike the player is about to ride turns on its stand; its camera's clear
    // colour is the screen's backdrop, and aimed low it puts the bike above the tip and the bar.
    BikeTurntable show =
        buildBikeTurntable(rt, nullptr, "LoadingBike", {}, "LoadingCamera", palette::kScreen, {0, 0.1f, 0});
    // Lit from behind the camera, so the faces it sees are in the light.
    rt.createObject("DirectionalLight").addComponent<Light>().transform().setEulerAngles({40, 225, 0});
    const BikeTuning tuning = loadBikeTuning(rt);
    buildBikeLook(rt, &show.turntable->transform(), "Bike", PlayerPrefs::GetInt(PrefKeys::_CURRENT_BIKE_PP, 1), tuning,
                  1, 0);

    GameObject& canvas = build::canvas(rt, "Canvas");

    // The panel scales in from slightly small; the manager waits for that before it starts the load.
    ui::RectTransform& root = build::stretched(rt, "LoadingManager", canvas);
    root.transform().setLocalScale({0.9f, 0.9f, 0.9f});
    auto& manager = root.gameObject().addComponent<LoadingManager>();
    manager.Music = &music;

    GameObject& panel = build::stretched(rt, "FakeLoadingPanel", root.gameObject()).gameObject();
    auto& fake = panel.addComponent<FakeLoadingPanel>();
    ui::Image& top = build::image(rt, "topBar", panel, {0, 300}, {1280, 120}, palette::kTrack);
    build::text(rt, "Heading", top.gameObject(), {}, {1280, 120}, "LOADING", type::kTitle, palette::kAccent);
    // The bike shows through where the picture sits.
    build::image(rt, "fakeImage", panel, {0, 40}, {360, 200}, Color{0, 0, 0, 0});
    build::text(rt, "Tip", panel, {0, -110}, {1000, 40}, "Land on both wheels to keep your speed",
                type::kSmall);
    fillingBar(rt, panel, {0, -200}, {720, 28}, kLoadingFillSeconds);
    build::text(rt, "percentText", panel, {0, -250}, {300, 50}, "0 %", type::kLabel);
    for (const std::string& problem : wireReferences(fake, panel)) rt.log().error(problem);
}

}  // namespace rr::game

/*
 * Switches the scene between a grey look and full colour. EnvironmentManager chooses the look in
 * start() from the saved classic level, and setGrey() changes the effect, the camera's background
 * and the fog together. ReturnColors brings the colours back through the published manager when
 * the front wheel enters its trigger.
 */
#include "game/world/environment.h"

#include "engine/core/runtime.h"
#include "engine/core/tween.h"
#include "engine/physics/collider.h"
#include "engine/render/render_world.h"
#include "engine/ui/graphic.h"
#include "engine/ui/ui_tween.h"
#include "game/content/course.h"
#include "game/core/player_prefs.h"
#include "game/core/show.h"

namespace rr::game {

RR_DESCRIBE(Greyscale, FullScreenEffect) {}

void Greyscale::apply(bool on) {
    // A null `mat` still replaces `material`; only the write to the shader property is skipped.
    material = mat;
    if (mat) mat->setFloat("_Power", on ? 1.f : 0.f);
}

void Greyscale::onEnable() {
    apply(true);
}
void Greyscale::onDisable() {
    apply(false);
}
// Builders hand the material over after the component is created, so it is applied again here.
void Greyscale::start() {
    apply(true);
}

RR_DESCRIBE(EnvironmentManager, Component) {
    d.ref("StadiumEnvironment", &EnvironmentManager::StadiumEnvironment)
        .ref("greyscale", &EnvironmentManager::greyscale)
        .ref("MainCamera", &EnvironmentManager::MainCamera)
        .ref("DirectionalLight", &EnvironmentManager::DirectionalLight)
        .field("cl", &EnvironmentManager::cl)
        .op("ResetColors", &EnvironmentManager::ResetColors);
}

void EnvironmentManager::awake() {
    instance.set(this);
}
void EnvironmentManager::onDestroy() {
    instance.clearIf(this);
}

void EnvironmentManager::setGrey(bool grey) {
    // Remembered for AdoptStadium(), which may bring in the stadium after the look has been
    // chosen.
    grey_ = grey;
    if (greyscale) greyscale->setEnabled(grey);
    if (MainCamera) MainCamera->clearFlags = grey ? CameraClear::SolidColor : CameraClear::Skybox;
    runtime().service<RenderWorld>().settings.fog = grey;
}

void EnvironmentManager::start() {
    // The classic level decides, whatever mode is being played.
    cl = PlayerPrefs::GetInt(_CAMPIAGN_CURRENT_LEVEL_PP, 1);
    if (cl != kGreyLevel) {
        // Applied for coloured levels too, because the fog is a setting of the render service, not
        // of this component, and may hold another value.
        setGrey(false);
        return;
    }
    setGrey(true);
    show(StadiumEnvironment, false);
    if (DirectionalLight) DirectionalLight->transform().setEulerAngles({43, 172, 0});
}

void EnvironmentManager::AdoptStadium(GameObject& stadium) {
    StadiumEnvironment = &stadium;
    // A stadium adopted while the scene is grey is hidden at once; after ResetColors() it is left
    // as it comes.
    if (grey_) show(StadiumEnvironment, false);
}

void EnvironmentManager::ResetColors() {
    setGrey(false);
    show(StadiumEnvironment, true);
    // A yaw of -288 is the same heading as 72, so the light turns 100 degrees from the grey
    // level's 172.
    if (DirectionalLight) DirectionalLight->transform().setEulerAngles({43, -288, 0});
}

RR_DESCRIBE(ReturnColors, Component) {
    d.category(kCourseComponent);
    d.field("newTexture", &ReturnColors::newTexture)
        .ref("Whitefade", &ReturnColors::Whitefade)
        .material("rampsMaterial", &ReturnColors::rampsMaterial);
}

void ReturnColors::onTriggerEnter(Collider& other) {
    if (!other.gameObject().compareTag("FrontWheel")) return;
    if (Whitefade) {
        Sequence s = runtime().tweens().sequence(this);
        s.append(ui::doFade(*Whitefade, 1, 0.5f));
        // Runs at 0.5 s, when the screen is fully white, so the switch is hidden; the white then
        // clears over 1 s. The manager is looked up at that moment because it may have gone during
        // the fade.
        s.appendCallback([] {
            if (EnvironmentManager* env = EnvironmentManager::instance.get()) env->ResetColors();
        });
        s.append(ui::doFade(*Whitefade, 0, 1));
    } else if (EnvironmentManager* env = EnvironmentManager::instance.get()) {
        env->ResetColors();
    }
    // The ramps change at once, without waiting for the fade.
    if (rampsMaterial) rampsMaterial->setTexture("_MainTex", newTexture);
}

}  // namespace rr::game

/*
 * Waits out the splash time in a routine, then loads the menu scene.
 */
#include "game/menus/splash_manager.h"

#include "engine/core/runtime.h"
#include "game/core/modes.h"

namespace rr::game {

RR_DESCRIBE(SplashManager, Component) {
    d.field("LoadTime", &SplashManager::LoadTime);
}

void SplashManager::awake() {
    // The first instance stays published; a later one does not replace it.
    if (!instance) instance.set(this);
}

void SplashManager::onDestroy() {
    instance.clearIf(this);
}

void SplashManager::start() {
    // LoadTime counts scaled seconds, so a time scale left at 0 would hold the splash forever.
    runtime().setTimeScale(1);
    startRoutine(openMenu());
}

Routine SplashManager::openMenu() {
    co_await waitSeconds(LoadTime);
    runtime().scenes().loadScene(scene::kMenu);
}

}  // namespace rr::game

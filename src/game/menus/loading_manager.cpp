/*
 * Shows the loading scene for a fixed time, with ads and music, then loads gameplay. start runs a
 * one-second scale tween whose completion calls LoadGameplay, and that starts the routine holding
 * the remaining waits.
 */
#include "game/menus/loading_manager.h"

#include "engine/core/runtime.h"
#include "engine/core/tween.h"
#include "game/ads/ads_manager.h"
#include "game/core/modes.h"
#include "game/core/player_prefs.h"

namespace rr::game {

RR_DESCRIBE(LoadingManager, Component) {
    d.ref("Music", &LoadingManager::Music)
        .field("HideLargeBannerBeforeLoadingScene", &LoadingManager::HideLargeBannerBeforeLoadingScene);
    d.op("LoadGameplay", &LoadingManager::LoadGameplay)
        .op("SetMusic", &LoadingManager::SetMusic)
        .op("SetMusicVolume", &LoadingManager::SetMusicVolume);
}

void LoadingManager::awake() {
    // The first instance stays published; a later one does not replace it.
    if (!instance) instance.set(this);
}

void LoadingManager::onDestroy() {
    instance.clearIf(this);
}

void LoadingManager::start() {
    // The main menu sets a time scale of its own, so it is put back to 1 here.
    runtime().setTimeScale(1);
    doScale(transform(), 1.f, 1.f).onComplete([this] { LoadGameplay(); });
    SetMusic(PlayerPrefs::GetInt(_MUSIC_PP, 1));
    SetMusicVolume();
}

void LoadingManager::SetMusic(int choice) {
    // Any other number changes neither the music object nor the stored choice.
    if (choice != 0 && choice != 1) return;
    if (Music) Music->setActive(choice == 1);
    PlayerPrefs::SetInt(_MUSIC_PP, choice);
}

void LoadingManager::SetMusicVolume() {
    AudioSource* src = Music ? Music->getComponent<AudioSource>() : nullptr;
    if (src) src->setVolume(float(PlayerPrefs::GetInt(_MUSIC_VOLUME_PP, 1)));
}

void LoadingManager::LoadGameplay() {
    startRoutine(loadGameplayRoutine());
}

Routine LoadingManager::loadGameplayRoutine() {
    if (AdsManager* ads = AdsManager::instance.get()) ads->ShowLargeBanner(1);
    co_await waitSeconds(1);
    // Fetched again after the wait, because the manager may have gone in the meantime.
    if (AdsManager* ads = AdsManager::instance.get()) ads->showInterstitialAd(1, 4);
    co_await waitSeconds(6);
    runtime().scenes().loadScene(scene::kGameplay);
}

}  // namespace rr::game

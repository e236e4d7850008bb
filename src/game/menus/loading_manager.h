#pragma once
#include <string_view>

#include "engine/audio/audio_source.h"
#include "engine/core/object.h"
#include "engine/core/statics.h"
#include "game/core/pref_keys.h"

namespace rr::game {

/// Runs the loading scene between the menu and a level: a short scale-in of its panel, then the
/// wait before the gameplay scene is loaded.
class LoadingManager : public Component {
    RR_COMPONENT(LoadingManager)
public:
    static inline Published<LoadingManager> instance;
    static constexpr std::string_view _MUSIC_PP = keys::kMusic;
    static constexpr std::string_view _MUSIC_VOLUME_PP = keys::kMusicVolume;

    /// The loading music, an object with its audio source.
    Ref<GameObject> Music;
    bool HideLargeBannerBeforeLoadingScene = true;

    void LoadGameplay();
    void SetMusic(int choice);
    /// The loading scene plays the stored slider number itself as the volume, not a tenth of it: any
    /// position from 1 up is full volume here, and only 0 is silent.
    void SetMusicVolume();

protected:
    void awake() override;
    void start() override;
    void onDestroy() override;

private:
    Routine loadGameplayRoutine();
};

}  // namespace rr::game

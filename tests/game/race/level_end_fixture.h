#pragma once
// The race scene with the level-end panels built under a canvas, a sound manager that records the
// effects it plays, and the remote-configuration holder.
#include <map>
#include <vector>

#include "engine/audio/audio_system.h"
#include "game/core/sound_manager.h"
#include "game/core/ui_build.h"
#include "game/race/animation_manager.h"
#include "game/race/reward_index.h"
#include "game/riding/bike_tuning.h"
#include "game/scenes/level_end_ui.h"
#include "game/scenes/sound_setup.h"
#include "game/services/fire_base_remote_config.h"
#include "race_fixture.h"

namespace rr::game::test {

struct LevelEndScene {
    RaceScene s;
    LevelEndUi ui;
    GameObject* canvas = nullptr;
    AnimationManager* anim = nullptr;
    SoundManager* sound = nullptr;
    FireBaseRemoteConfig* remote = nullptr;

    LevelEndScene() {
        s.rt.service<AudioSystem>().setPulled(true);
        s.rt.batch([&] {
            canvas = &build::canvas(s.rt, "LevelEndCanvas");
            ui = build::levelEndUi(s.rt, *canvas, *s.lm, loadBikeTuning(s.rt));
            sound = &build::soundManager(s.rt);
            remote = &s.rt.createObject("FireBaseRemoteConfig").addComponent<FireBaseRemoteConfig>();
        });
        anim = ui.animation;
        s.begin();
        remote->freeitem = "0";
    }

    GameObject& find(std::string_view name) const {
        GameObject* g = findDescendant(*canvas, name);
        EXPECT_NE(g, nullptr) << name;
        return *g;
    }
    bool active(std::string_view name) const { return find(name).activeInHierarchy(); }
    ui::RectTransform& rect(std::string_view name) const {
        return *find(name).getComponent<ui::RectTransform>();
    }
    std::string text(std::string_view name) const { return find(name).getComponent<ui::Text>()->text; }

    /// Runs `seconds` of scaled time frame by frame and returns, per effect clip, the scaled times
    /// (from the call) at which it started.
    std::map<int, std::vector<double>> cues(double seconds, std::initializer_list<int> clips) {
        std::map<int, int> counts;
        for (int c : clips) counts[c] = sound->timesPlayed(c);
        std::map<int, std::vector<double>> at;
        const double t0 = s.rt.time().time;
        while (s.rt.time().time - t0 < seconds) {
            s.host.frame();
            for (int c : clips)
                for (; counts[c] < sound->timesPlayed(c); ++counts[c]) at[c].push_back(s.rt.time().time - t0);
        }
        return at;
    }
};

}  // namespace rr::game::test

/*
 * Adds the replay parts to a gameplay scene whose bike, course slots, level-end screens and riding
 * display already exist. One builder hands the recorder the bike's bodies and the slots, then
 * binds buttons on the end screens to it; the other makes the ghost bike and its two texts.
 * Neither uses the other's result.
 */
#include "game/scenes/replay_ui.h"

#include "engine/core/wiring.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/rect_transform.h"
#include "game/core/layers.h"
#include "game/core/player_prefs.h"
#include "game/core/pref_keys.h"
#include "game/core/ui_build.h"
#include "game/race/course_slot.h"
#include "game/race/replay_ghost.h"
#include "game/race/replay_recorder.h"
#include "game/scenes/level_end_ui.h"
#include "game/riding/bike_rig.h"

namespace rr::game {

void buildReplayRecorder(Runtime& rt, Transform* parent, const BikeRig& rig, const std::vector<CourseSlot*>& slots,
                         const LevelEndUi& end) {
    ReplayRecorder& recorder = rt.createObject("ReplayRecorder", parent).addComponent<ReplayRecorder>();
    recorder.MainRigidBody = rig.mainBody;
    recorder.BackWheel = rig.backWheel;
    recorder.FrontWheel = rig.frontWheel;
    for (CourseSlot* slot : slots) recorder.slots.emplace_back(slot);
    // The recorder is made even when a replay is waiting to be played; just the buttons are left
    // out. Past this point both end panels are dereferenced, so they must be set.
    if (rt.service<ReplayDesk>().toPlay) return;
    // Top left on the clear screen, opposite RATE US; under the reason on the failed one.
    if (GameObject* panel = findDescendant(*end.clearPanel, "LevelClearPanel")) {
        ui::Button& b = build::button(rt, "WatchReplayButton", *panel, {}, {200, 50}, "WATCH REPLAY", recorder,
                                      "WatchReplay");
        auto* r = b.gameObject().getComponent<ui::RectTransform>();
        // Equal anchors pin the button to a point 16% across and 74% up the panel, whatever its
        // size.
        r->anchorMin = r->anchorMax = {0.16f, 0.74f};
    }
    if (GameObject* panel = findDescendant(*end.failedPanel, "LevelFailPanel"))
        build::button(rt, "FailedWatchReplayButton", *panel, {0, -45}, {240, 50}, "WATCH REPLAY", recorder,
                      "WatchReplay");
}

void buildOwnBestGhost(Runtime& rt, Transform* parent, GameObject& hud, const BikeTuning& tuning) {
    GameObject& holder = rt.createObject("ReplayGhost", parent);
    auto& ghost = holder.addComponent<ReplayGhost>();
    // The look follows the stored bike choice, or bike 1 when nothing is stored.
    ghost.GhostBike = &buildBikeLook(rt, &holder.transform(), "OwnBestBike",
                                     PlayerPrefs::GetInt(PrefKeys::_CURRENT_BIKE_PP, 1), tuning, 0.35f, kGhostLayer);
    // Anchored to the top centre, the texts' negative y offsets count down from the display's top
    // edge.
    auto topCentre = [](ui::Text& t) {
        if (auto* r = t.gameObject().getComponent<ui::RectTransform>()) r->anchorMin = r->anchorMax = {0.5f, 1};
        return &t;
    };
    // Beside the clock on the side the small banner leaves clear, and under the distance bar where the
    // eye already is at a checkpoint.
    ghost.BestTimeText = topCentre(build::text(rt, "BestTimeText", hud, {-250, -40}, {220, 50}, "", 28));
    ghost.SplitText = topCentre(build::text(rt, "SplitText", hud, {0, -140}, {260, 64}, "", 44));
}

}  // namespace rr::game

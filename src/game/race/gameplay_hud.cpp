/*
 * Copies the bike's stunt state to the gameplay screen once a frame, comparing it with what was
 * shown last so that animations start on changes only. Both meters go through one routine, each
 * with its own remembered goal and count.
 */
#include "game/race/gameplay_hud.h"

#include <cstdio>
#include <string_view>

#include "engine/ui/graphic.h"
#include "game/core/show.h"
#include "game/race/level_manager.h"
#include "game/riding/bike_controller.h"

namespace rr::game {

RR_DESCRIBE(GameplayHud, Component) { d.ref("levelManager", &GameplayHud::levelManager).ref("bike", &GameplayHud::bike); }

namespace {

void setCount(ui::Text& text, int n) {
    char buf[16];
    int len = std::snprintf(buf, sizeof buf, "x%d", n);
    // The text is assigned only when it differs, so an unchanged count leaves the label alone.
    if (text.text != std::string_view(buf, size_t(len))) text.text.assign(buf, size_t(len));
}

}  // namespace

void GameplayHud::showMeter(Meter& m, const Ref<GameObject>& indicator, ui::Image* fill, ui::Text* text, float amount,
                            bool shown, int count) {
    // The indicator pops up quickly and shrinks away slowly; a tween starts only when its goal changes.
    const float goal = shown ? 1.f : 0.f;
    // The goal starts at -1, so the first frame always starts a tween. Later one starts if the
    // goal changes, or if none is running and the indicator is not at its goal size.
    if (indicator &&
        !(m.scaleGoal == goal && (m.scale.active() || indicator->transform().localScale() == Vec3{goal, goal, goal}))) {
        m.scaleGoal = goal;
        m.scale = doScale(indicator->transform(), goal, shown ? 0.25f : 0.5f);
    }
    if (fill) {
        fill->gameObject().setActive(shown);
        fill->setFillAmount(amount);
    }
    if (count != m.count && text) {
        setCount(*text, count);
        // Only a rise shakes the label; a count falling back to 0 is just rewritten.
        if (count > m.count) doShakePosition(text->transform(), 0.25f, 10, 100, 90, false, true);
    }
    m.count = count;
}

void GameplayHud::update() {
    LevelManager* lm = levelManager.get();
    BikeController* b = bike.get();
    if (!lm || !b) return;
    showMeter(wheelie_, lm->WheelieTime, lm->WheelieTime2.get(), lm->WheelieTimeCounter.get(), b->wheelieFill,
              b->wheelieShown, b->wheelieCounter);
    showMeter(air_, lm->AirTime, lm->AirTime2.get(), lm->AirTimeCounter.get(), b->airFill, b->airShown, b->AirCounter);
    if (b->frontflipCount > frontFlips_) replay(lm->frontFlip);
    if (b->backflipCount > backFlips_) replay(lm->backFlip);
    // Drops are taken over as well: after a reset from 2 to 0, the next flip is again a rise.
    frontFlips_ = b->frontflipCount;
    backFlips_ = b->backflipCount;
}

}  // namespace rr::game

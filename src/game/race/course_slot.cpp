/*
 * Reads, checks and builds a course when its slot is enabled, and turns a failure into an error
 * panel with the run stopped. The result is kept in two flags, so one slot does the work once. A
 * refusal fills the panel at once and starts a routine that waits for the level manager to finish
 * loading before it freezes the game. Leaving through the panel undoes the freeze.
 */
#include "game/race/course_slot.h"

#include <cassert>

#include <fmt/format.h>

#include "engine/core/runtime.h"
#include "engine/ui/graphic.h"
#include "game/content/data_file.h"
#include "game/core/modes.h"
#include "game/core/show.h"
#include "game/race/level_manager.h"

namespace rr::game {

RR_DESCRIBE(CourseSlot, Component) {
    d.field("file", &CourseSlot::file)
        .field("label", &CourseSlot::label)
        .field("built", &CourseSlot::built)
        .field("failed", &CourseSlot::failed)
        .field("error", &CourseSlot::error)
        .ref("endPoint", &CourseSlot::endPoint)
        .ref("errorPanel", &CourseSlot::errorPanel)
        .ref("errorText", &CourseSlot::errorText);
}

RR_DESCRIBE(CourseErrorPanel, Component) { d.op("BackToMenu", &CourseErrorPanel::BackToMenu); }

void CourseErrorPanel::BackToMenu() {
    // holdRun leaves time at zero, so normal speed comes back before the menu loads.
    runtime().setTimeScale(1);
    runtime().scenes().loadScene(scene::kMenu);
}

void CourseSlot::onEnable() {
    if (built || failed) {
        // A refused slot enabled again repeats the stored message without reading the file or
        // logging a second time.
        if (failed) refuse(error);
        return;
    }
    if (file.empty()) {
        failed = true;
        error = "There is no course for " + label + " yet.";
        runtime().log().error(error);
        refuse(error);
        return;
    }
    CourseError err;
    std::optional<CourseSpec> plan;
    if (auto text = readDataFile(file))
        plan = parseCourse(*text, file, err);
    else
        err = {file, "", "cannot be read"};
    assert(build && "the scene builder hands every slot its course builder");
    // The order matters: without a plan the builder is not called, and err already holds the
    // reading or parsing fault.
    if (!plan || !build(runtime(), *plan, transform(), err)) {
        failed = true;
        error = err.message();
        runtime().log().error(fmt::format("{} is refused: {}", label, error));
        refuse(error);
        return;
    }
    built = true;
    if (endPoint) endPoint->transform().setPosition(plan->finish);
}

void CourseSlot::refuse(std::string message) {
    if (errorText) errorText->text = std::move(message);
    show(errorPanel, true);
    startRoutine(holdRun());
}

Routine CourseSlot::holdRun() {
    // The level manager is still setting up the run when the slot is activated; once it has, the run
    // is stopped: no countdown, no riding into the void, only the panel's way back.
    co_await waitUntil([] {
        const LevelManager* lm = LevelManager::instance.get();
        // A missing level manager ends the wait too, so the panel and the stop still follow.
        return !lm || lm->phase() != RunPhase::Loading;
    });
    if (LevelManager* lm = LevelManager::instance.get()) {
        // With both flags down and the phase failed before time stops, the run can neither fail
        // nor clear behind the panel.
        lm->canFail = false;
        lm->canClear = false;
        lm->setPhase(RunPhase::Failed);
        show(lm->StartingCountdownPanel, false);
        show(lm->GameplayPanel, false);
    }
    show(errorPanel, true);
    runtime().setTimeScale(0);
}

}  // namespace rr::game

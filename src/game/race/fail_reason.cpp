/*
 * Turns the level manager's fail reason into the failed screen's line.
 */
#include "game/race/fail_reason.h"

#include "engine/ui/graphic.h"
#include "game/race/level_manager.h"

namespace rr::game {

RR_DESCRIBE(FailReasonText, Component) {
    d.ref("label", &FailReasonText::label);
}

std::string_view failReasonText(FailReason reason) {
    switch (reason) {
        case FailReason::Crash:
            return "YOU CRASHED";
        case FailReason::TimeUp:
            return "TIME IS UP";
        case FailReason::BallLost:
            return "THE BALL FELL OFF";
        case FailReason::Eliminated:
            return "KNOCKED OUT OF THE RACE";
        // None ends in the empty text below, which blanks the label.
        case FailReason::None:
            break;
    }
    return "";
}

void FailReasonText::onEnable() {
    // The reason is read only on enabling, so it must be set before the screen is shown.
    if (LevelManager* lm = LevelManager::instance.get(); lm && label)
        label->text = failReasonText(lm->failReason);
}

}  // namespace rr::game

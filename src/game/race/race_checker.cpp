/*
 * Ranks riders in the order they enter the finish trigger and passes each place to the tournament
 * manager. A rival's place goes to the board under its object's name, and the player's place
 * brings up the result. Rivals and player share one counter, which start resets along with the
 * result texts.
 */
#include "game/race/race_checker.h"

#include "engine/physics/collider.h"
#include "engine/ui/rect_transform.h"
#include "game/content/course.h"
#include "game/core/show.h"
#include "game/race/level_manager.h"
#include "game/race/tournament_manager.h"

namespace rr::game {

RR_DESCRIBE(RaceChecker, Component) {
    d.category(kCourseComponent);
    d.field("playerPosition", &RaceChecker::playerPosition)
        .field("isTorunamentMode", &RaceChecker::isTorunamentMode)
        .field("hasPlayerCleared", &RaceChecker::hasPlayerCleared);
}

void RaceChecker::start() {
    hasPlayerCleared = false;
    playerPosition = 0;
    if (LevelManager* lm = LevelManager::instance.get()) {
        show(lm->RaceWinText, false);
        show(lm->RaceLostText, false);
    }
    isTorunamentMode = 1;
}

// The positions are counted here in order of arrival; the board and the verdict are the tournament's.
void RaceChecker::onTriggerEnter(Collider& other) {
    TournamentManager* tournament = TournamentManager::instance.get();
    if (other.gameObject().compareTag("Enemy")) {
        playerPosition += 1;
        if (tournament) tournament->SetRecersPosition(playerPosition, other.gameObject().name);
    } else if (other.gameObject().compareTag("Player") && !hasPlayerCleared) {
        // With two rivals already in, the player is third. hasPlayerCleared then keeps further
        // Player colliders from taking another place.
        playerPosition += 1;
        if (tournament) tournament->ShowResult(playerPosition);
        hasPlayerCleared = true;
    }
}

}  // namespace rr::game

#include "game/race/race_checker.h"

#include "engine/physics/collider.h"
#include "engine/ui/rect_transform.h"
#include "game/race/level_manager.h"
#include "game/race/race_util.h"

namespace rr::game {

RR_DESCRIBE(RaceChecker, Component) {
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

// The standings and the result panel are the tournament's; the positions are counted here.
void RaceChecker::onTriggerEnter(Collider& other) {
    if (other.gameObject().compareTag("Enemy")) {
        playerPosition += 1;
    } else if (other.gameObject().compareTag("Player") && !hasPlayerCleared) {
        playerPosition += 1;
        hasPlayerCleared = true;
    }
}

}  // namespace rr::game

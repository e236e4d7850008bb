#pragma once
// The finish line of a tournament course: ranks the player and the rivals in order of arrival.
#include "engine/core/object.h"
#include "engine/core/statics.h"

namespace rr::game {

class RaceChecker : public Component {
    RR_COMPONENT(RaceChecker)
public:
    static inline Published<RaceChecker> instance;

    int playerPosition = 0;
    int isTorunamentMode = 0;
    bool hasPlayerCleared = false;

    void onTriggerEnter(Collider& other) override;

protected:
    void awake() override { instance.set(this); }
    void start() override;
    void onDestroy() override { instance.clearIf(this); }
};

}  // namespace rr::game

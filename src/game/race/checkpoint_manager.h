#pragma once
// Turns a crash into a respawn at the last checkpoint reached, or into the end of the run when there is
// none; counts the steel-ball failures of difficult mode.
#include "engine/core/object.h"
#include "engine/core/statics.h"

namespace rr::game {

class CheckpointManager : public Component {
    RR_COMPONENT(CheckpointManager)
public:
    static inline Published<CheckpointManager> instance;

    /// Respawn point of the last checkpoint reached in this run; empty until one is.
    Ref<GameObject> RespawnPosition;

    void Respawn();
    void SetPosition();
    void MyCallback();
    void FailureTriggered();

protected:
    void awake() override;
    void onDestroy() override;

private:
    void finalFailure();
};

}  // namespace rr::game

#pragma once
// A checkpoint on a course: the first rider through stores its respawn point (the checkpoint's second
// child), flips its sign and, on a checkpoint that carries coins, collects them.
#include "engine/core/object.h"
#include "engine/core/statics.h"

namespace rr::game {

class CheckPoint : public Component {
    RR_COMPONENT(CheckPoint)
public:
    static inline Published<CheckPoint> instance;

    Ref<GameObject> CheckPointSign;
    /// Taking this checkpoint pays a handful of coins (the course file's choice).
    bool givesCoins = false;

    void GetCoins();
    void onTriggerEnter(Collider& other) override;

protected:
    void awake() override;
    void onDestroy() override;
};

}  // namespace rr::game

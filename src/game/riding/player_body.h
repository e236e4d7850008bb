#pragma once
// A trigger volume around the rider's body: the world touching it is a crash.
#include "engine/core/object.h"
#include "engine/core/statics.h"

namespace rr::game {

class PlayerBody : public Component {
    RR_COMPONENT(PlayerBody)
public:
    static inline Published<PlayerBody> instance;

    void onTriggerEnter(Collider& other) override;

protected:
    void awake() override;
    void onDestroy() override;
};

}  // namespace rr::game

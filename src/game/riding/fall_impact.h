#pragma once
// The thud of a landing on wood, louder the longer the bike was in the air.
#include <optional>

#include "engine/core/object.h"
#include "engine/core/statics.h"

namespace rr::game {

/// The impact volume after `airTime` (air meter units) in the air; none for short hops and for the
/// exact band edges 5, 10 and 15.
std::optional<float> impactVolume(float airTime);

class FallImpact : public Component {
    RR_COMPONENT(FallImpact)
public:
    static inline Published<FallImpact> instance;

    bool doImpactSound = true;

    void onCollisionEnter(const Collision& c) override;

protected:
    void awake() override;
    void onDestroy() override;
};

}  // namespace rr::game

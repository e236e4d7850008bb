#pragma once
// Shows the bike the player picked in the garage. Every bike rides on the one physics rig; only the
// visible body, forks and wheels change.
#include <vector>

#include "engine/core/object.h"
#include "engine/core/statics.h"
#include "game/core/pref_keys.h"

namespace rr::game {

class BikeManager : public Component {
    RR_COMPONENT(BikeManager)
public:
    static inline Published<BikeManager> instance;
    static constexpr std::string_view _CURRENT_BIKE_PP = PrefKeys::_CURRENT_BIKE_PP;

    // One element per bike, index = bike number - 1.
    std::vector<Ref<GameObject>> BikeBodies, FrontForks, BackFroks, FrontWheels, BackWheels;
    int currentBike = 0;

    void SetBike(int n);

protected:
    void awake() override;
    void start() override;
    void onDestroy() override;
};

}  // namespace rr::game

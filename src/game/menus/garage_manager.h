#pragma once
// The garage: the six bikes shown one at a time with a cutting-plane reveal, bought with coins (or
// bike 2 for a rewarded ad) and chosen to ride.
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/statics.h"
#include "engine/render/material.h"
#include "game/core/pref_keys.h"

namespace rr::ui {
class RectTransform;
}

namespace rr::game {

class GarageManager : public Component {
    RR_COMPONENT(GarageManager)
  public:
    static inline Published<GarageManager> instance;
    static constexpr std::string_view _COINS_PP = PrefKeys::_COINS_PP;
    static constexpr std::string_view _CURRENT_BIKE_PP = PrefKeys::_CURRENT_BIKE_PP;
    static constexpr std::string_view _BIKE_LOCK_PP = PrefKeys::_BIKE_LOCK_PP;

    /// Where the reveal plane sits on the bike being shown and on the others before the sweep.
    static constexpr Vec4 kShownPlane{0, 0.28f, 1, 1};
    static constexpr Vec4 kHiddenPlane{0, -0.28f, -1, 1};
    /// Where the sweep takes the plane: past the whole body, or back off it.
    static constexpr Vec4 kOpenPlane{0, 0.3f, 1, 0};
    static constexpr Vec4 kClosedPlane{0, -0.3f, -1, 0};

    // Index = bike number - 1.
    std::vector<Ref<GameObject>> BikeBodies, BikeTransitionBodies, BikePanels, BikeLocks;
    std::vector<MaterialRef> BikeTransitionMaterials;
    std::vector<int> BikePrices;
    Ref<ui::RectTransform> NextBikeButton, PreviousBikeButton;
    int CurrentBikeIndex = 0;

    void NextBike();
    void PreviousBike();
    void SetBike(int currentBike);
    void UnlockBikes();
    void BuyBike(int i);
    void Buy_Second_Bike_With_Ad();
    void _Buy_Second_Bike_With_Ad();
    void SelectBike(int thisBikeIndex);

  protected:
    void awake() override;
    void start() override;
    void onDestroy() override;

  private:
    void show(int bike);
};

}  // namespace rr::game

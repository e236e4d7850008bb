/*
 * Shows one bike's parts and hides the other bikes'. On start the stored number, 1 when none is
 * stored, goes to SetBike, which switches five parallel lists through show. The lists must be
 * filled before start runs, or there is nothing to switch.
 */
#include "game/riding/bike_manager.h"

#include <fmt/format.h>

#include "engine/core/runtime.h"
#include "game/core/player_prefs.h"

namespace rr::game {

RR_DESCRIBE(BikeManager, Component) {
    d.ref("BikeBodies", &BikeManager::BikeBodies)
        .ref("FrontForks", &BikeManager::FrontForks)
        .ref("BackFroks", &BikeManager::BackFroks)
        .ref("FrontWheels", &BikeManager::FrontWheels)
        .ref("BackWheels", &BikeManager::BackWheels)
        .field("currentBike", &BikeManager::currentBike)
        .op("SetBike", &BikeManager::SetBike);
}

void BikeManager::awake() { instance.set(this); }
void BikeManager::onDestroy() { instance.clearIf(this); }

void BikeManager::start() {
    int n = PlayerPrefs::GetInt(_CURRENT_BIKE_PP, 1);
    SetBike(n);
    currentBike = n;
}

namespace {
// Skips an index past the list's end and an unset reference, so a part list may be shorter than
// BikeBodies.
void show(std::vector<Ref<GameObject>>& parts, size_t i, bool on) {
    if (i < parts.size() && parts[i]) parts[i]->setActive(on);
}
}  // namespace

void BikeManager::SetBike(int n) {
    for (size_t i = 0; i < BikeBodies.size(); ++i)
        for (auto* parts : {&BikeBodies, &FrontForks, &BackFroks, &FrontWheels, &BackWheels}) show(*parts, i, false);
    if (n < 1 || size_t(n) > BikeBodies.size()) {
        // A stored number from a newer garage or a damaged store: ride the first bike rather than none.
        runtime().log().error(fmt::format("BikeManager: no bike {}, showing bike 1", n));
        n = 1;
    }
    // Bike numbers count from 1: bike 3 shows element 2 of each list.
    for (auto* parts : {&BikeBodies, &FrontForks, &BackFroks, &FrontWheels, &BackWheels})
        show(*parts, size_t(n - 1), true);
}

}  // namespace rr::game

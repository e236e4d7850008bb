/*
 * Gives the label the name, and the colour if one is listed, of the active bike; with several
 * active, the last in the list wins.
 */
#include "game/race/gift_bike_name.h"

#include "engine/ui/graphic.h"

namespace rr::game {

RR_DESCRIBE(GiftBikeName, Component) {
    d.ref("label", &GiftBikeName::label).ref("bikes", &GiftBikeName::bikes);
}

void GiftBikeName::onEnable() {
    if (!label) return;
    for (size_t i = 0; i < bikes.size() && i < names.size(); ++i)
        if (bikes[i] && bikes[i]->activeSelf()) {
            label->text = names[i];
            if (i < colors.size()) label->color = colors[i];
        }
}

}  // namespace rr::game

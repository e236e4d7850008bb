#pragma once
// The caption of the free-bike gift at a level's end.
#include <string>
#include <vector>

#include "engine/core/object.h"

namespace rr::ui {
class Text;
}

namespace rr::game {

/// The free-bike gift's caption: when the panel opens it names whichever of the offered bikes is
/// shown (the level manager shows one before it opens the panel).
class GiftBikeName : public Component {
    RR_COMPONENT(GiftBikeName)
public:
    Ref<ui::Text> label;
    std::vector<Ref<GameObject>> bikes;
    std::vector<std::string> names;
    std::vector<Color> colors;

protected:
    void onEnable() override;
};

}  // namespace rr::game

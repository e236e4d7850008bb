#pragma once
// The gameplay screen's stunt read-outs: each frame it takes the bike's air and wheelie meters and
// flip counts and shows them on the level manager's indicators, with their pops and shakes. The bike
// itself never touches the interface.
#include "engine/core/object.h"
#include "engine/core/tween.h"

namespace rr::ui {
class Image;
class Text;
}  // namespace rr::ui

namespace rr::game {

class BikeController;
class LevelManager;

class GameplayHud : public Component {
    RR_COMPONENT(GameplayHud)
public:
    Ref<LevelManager> levelManager;
    Ref<BikeController> bike;

protected:
    void update() override;

private:
    struct Meter {
        Tween scale;
        float scaleGoal = -1;
        int count = 0;  // the count its text shows
    };
    void showMeter(Meter& m, const Ref<GameObject>& indicator, ui::Image* fill, ui::Text* text, float amount,
                   bool shown, int count);

    Meter air_, wheelie_;
    int frontFlips_ = 0, backFlips_ = 0;  // the flips whose labels have popped up
};

}  // namespace rr::game

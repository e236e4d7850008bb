#pragma once
// The player's own best run of a level as a see-through bike beside the ride, with the difference to
// the best's time at each checkpoint (the split) and the best time beside the clock. Tournaments race
// their rivals and level 5 its opponent instead, and the player can switch it off (kOwnBestGhost).
#include <optional>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/statics.h"
#include "game/race/ghost_manager.h"
#include "game/race/replay.h"

namespace rr::ui {
class Text;
}

namespace rr::game {

class ReplayGhost : public Component {
    RR_COMPONENT(ReplayGhost)
public:
    static inline Published<ReplayGhost> instance;

    /// The best's look, which touches nothing; hidden until the ghost rides.
    Ref<GameObject> GhostBike;
    /// The split, shown a while after each checkpoint: "-0.42" in green ahead, "+1.30" in red behind.
    Ref<ui::Text> SplitText;
    /// "BEST 31.42" beside the clock.
    Ref<ui::Text> BestTimeText;
    /// Seconds a split stays up.
    float splitShowTime = 3;

    /// A best of this course, bike and riding code is being raced.
    bool racing() const { return best_.has_value(); }
    float bestTime() const { return best_ ? best_->end.time : 0; }
    /// This ride's split at each checkpoint reached so far: its time there less the best's.
    const std::vector<float>& splits() const { return splits_; }

protected:
    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

private:
    void drop(const std::string& why);
    void showSplit(float split);

    std::optional<Replay> best_;
    std::vector<GhostTransform> poses_;
    bool checked_ = false;  // the best's course was compared with the one built
    std::vector<float> splits_;
    float splitLeft_ = 0;
};

}  // namespace rr::game

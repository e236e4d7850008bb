#pragma once
// The level-end panels of the gameplay scene: the clear screen, the failed screen, the free-bike gift
// and the double-reward offer, laid out under a canvas with their controls bound to the level manager.
#include <string>
#include <vector>

#include "engine/core/runtime.h"

namespace rr::game {

class AnimationManager;
struct BikeTuning;
class LevelManager;
class RewardIndex;

struct LevelEndUi {
    GameObject* clearPanel = nullptr;
    GameObject* failedPanel = nullptr;
    GameObject* giftPanel = nullptr;
    GameObject* offerPanel = nullptr;
    AnimationManager* animation = nullptr;
    RewardIndex* rewardIndex = nullptr;
    /// References the builder could not fill; empty for a complete build.
    std::vector<std::string> problems;
};

namespace build {

/// Builds the panels under `canvas`, hidden, the clear screen's moving parts at their off-screen rests
/// (the failed screen rests in view), and the gift's bike view (looks of `tuning`) beside the canvas.
/// The "AnimationManager" object is created beside them and wired to them; the level manager's level-end
/// fields (ClearPanel, FailedPanel, Stars, the statistic texts, the gift and double-reward parts) are
/// set directly, so its other fields of the same names (the riding display's AirTime) stay its own.
LevelEndUi levelEndUi(Runtime& rt, GameObject& canvas, LevelManager& lm, const BikeTuning& tuning);

}  // namespace build
}  // namespace rr::game

#pragma once
// Why a run failed, and the failed screen's line that tells the player.
#include <string_view>

#include "engine/core/object.h"

namespace rr::ui {
class Text;
}

namespace rr::game {

enum class FailReason { None, Crash, TimeUp, BallLost, Eliminated };

/// The failed screen's words for `reason`.
std::string_view failReasonText(FailReason reason);

/// Writes the level manager's reason into its text each time the failed screen comes up.
class FailReasonText : public Component {
    RR_COMPONENT(FailReasonText)
  public:
    Ref<ui::Text> label;

  protected:
    void onEnable() override;
};

}  // namespace rr::game

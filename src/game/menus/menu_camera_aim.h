#pragma once
#include "engine/core/object.h"

namespace rr::game {

/// Keeps the menu camera pointed at the bike while the menu swings it between its main and garage
/// places, so the bike stays in frame from both.
class MenuCameraAim : public Component {
    RR_COMPONENT(MenuCameraAim)
  public:
    Ref<GameObject> target;
    Vec3 offset{};

  protected:
    void lateUpdate() override;
};

}  // namespace rr::game

#pragma once
// A panel's own close control, for the panels whose controller has nothing to do when they close.
#include "engine/core/object.h"

namespace rr::game {

class PanelToggle : public Component {
    RR_COMPONENT(PanelToggle)
  public:
    Ref<GameObject> panel;
    void Close();
};

}  // namespace rr::game

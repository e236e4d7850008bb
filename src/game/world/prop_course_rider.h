#pragma once
// The stand-in rider of the prop showcase course: it rides straight along the road at a steady speed.
#include "engine/core/object.h"

namespace rr::game {

class PropCourseRider : public Component {
    RR_COMPONENT(PropCourseRider)
  public:
    float speed = 8;  // metres per second along +z

  protected:
    void fixedUpdate() override;
};

}  // namespace rr::game

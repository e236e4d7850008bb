#pragma once
// Swipes move a camera: up and down along the world's y, left and right along its z. A drag of the
// mouse is a swipe as much as a finger's.
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace rr::game {

class SwipeDetector : public Component {
    RR_COMPONENT(SwipeDetector)
  public:
    Ref<GameObject> Camera;
    float MoveValue = 1;
    float SWIPE_THRESHOLD = 20;
    /// Judges a swipe only when the finger lifts, not while it moves.
    bool detectSwipeOnlyAfterRelease = false;

    Vec2 fingerDown, fingerUp;

  protected:
    void update() override;

  private:
    void checkSwipe();
    void moveCamera(int axis, float by, const char* logLine);
};

}  // namespace rr::game

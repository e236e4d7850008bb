/*
 * Turns touch drags into camera moves. Each touch event updates two shared points, checkSwipe
 * compares them, and moveCamera starts a tween along y or z. Despite their names, `fingerUp` is
 * where the current stroke is measured from and `fingerDown` is the latest position.
 */
#include "game/menus/swipe_detector.h"

#include <cmath>

#include "engine/core/runtime.h"
#include "engine/core/tween.h"

namespace rr::game {

RR_DESCRIBE(SwipeDetector, Component) {
    d.ref("Camera", &SwipeDetector::Camera)
        .field("MoveValue", &SwipeDetector::MoveValue)
        .field("SWIPE_THRESHOLD", &SwipeDetector::SWIPE_THRESHOLD)
        .field("detectSwipeOnlyAfterRelease", &SwipeDetector::detectSwipeOnlyAfterRelease);
}

void SwipeDetector::update() {
    for (const Touch& t : runtime().input().touches()) {
        switch (t.phase) {
            case TouchPhase::Began: fingerUp = fingerDown = t.position; break;
            case TouchPhase::Moved:
                if (detectSwipeOnlyAfterRelease) break;
                fingerDown = t.position;
                checkSwipe();
                break;
            case TouchPhase::Ended:
                fingerDown = t.position;
                checkSwipe();
                break;
            default: break;
        }
    }
}

void SwipeDetector::checkSwipe() {
    const float dv = std::abs(fingerDown.y - fingerUp.y), dh = std::abs(fingerDown.x - fingerUp.x);
    // The larger direction wins and must exceed the threshold; an exact tie counts as neither.
    if (dv > SWIPE_THRESHOLD && dv > dh) {
        // A swipe up lowers the camera: the view follows the finger like a dragged page.
        if (fingerDown.y - fingerUp.y > 0)
            moveCamera(1, -MoveValue, "Swipe UP");
        else
            moveCamera(1, MoveValue, "Swipe Down");
    } else if (dh > SWIPE_THRESHOLD && dh > dv) {
        if (fingerDown.x - fingerUp.x > 0)
            moveCamera(2, -MoveValue, "Swipe Right");
        else
            moveCamera(2, MoveValue, "Swipe Left");
    } else {
        // Keeps the starting point, so short movements add up until they pass the threshold.
        return;
    }
    // Restarts the measure: with a threshold of 20, a drag from y 100 to 125 moves the camera
    // once, and the next move needs y above 145.
    fingerUp = fingerDown;
}

void SwipeDetector::moveCamera(int axis, float by, const char* logLine) {
    runtime().log().info(logLine);
    if (!Camera) return;
    Transform& t = Camera->transform();
    if (axis == 1)
        doMoveY(t, t.position().y + by, 0.5f);
    else
        doMoveZ(t, t.position().z + by, 0.5f);
}

}  // namespace rr::game

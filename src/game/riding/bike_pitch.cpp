#include "game/riding/bike_pitch.h"

namespace rr::game {

float signedPitch(float a, float upDot) {
    bool low = a >= 0 && a <= 90;
    bool high = a >= 270 && a <= 360;
    if (upDot >= 0) {
        if (low) return a;
        if (high) return a - 360;
    } else if (low || high) {
        return 180 - a;
    }
    return a;  // the engine never reports 90..270; keep what it gave rather than invent a value
}

FlipKind advanceFlip(float x, bool& armed) {
    if (x > 210 && x < 220) armed = true;
    if (x > 320 && armed) {
        armed = false;
        return FlipKind::Front;
    }
    if (x < 30 && armed) {
        armed = false;
        return FlipKind::Back;
    }
    return FlipKind::None;
}

}  // namespace rr::game

#pragma once
// The bike's pitch over the full circle and the flip it completes. The engine reports the pitch
// folded into 0..90 and 270..360; whether the bike is upside down tells the two halves apart.

namespace rr::game {

/// Signed pitch in degrees from the engine's Euler x angle `a` and the dot product of the body's up
/// with world up: -90..270, growing as the nose goes down.
float signedPitch(float a, float upDot);

/// The signed pitch taken into 0..360.
inline float fullCirclePitch(float signedAngle) { return signedAngle >= 0 ? signedAngle : signedAngle + 360; }

enum class FlipKind { None, Front, Back };

/// One step of flip detection at full-circle pitch `x`. Passing the half-turn window (210..220) arms
/// the flip; the next step above 320 scores a front flip and the next below 30 a back flip, whichever
/// way the bike came into the window.
FlipKind advanceFlip(float x, bool& armed);

}  // namespace rr::game

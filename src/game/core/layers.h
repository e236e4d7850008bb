#pragma once
// Layers of the riding world. Courses put their ground on kGroundLayer (or leave it on Default).

namespace rr::game {

inline constexpr int kGroundLayer = 8;
inline constexpr int kBikeLayer = 9;
inline constexpr int kRiderLayer = 10;

}  // namespace rr::game

#pragma once
// The game's screen colours, one set for every scene: titles and buttons in the orange accent, rewards
// in gold, panels in dark blue-greys over the world.
#include "engine/core/math.h"

namespace rr::game::palette {

/// Titles, buttons, fills and markers.
inline constexpr Color kAccent{0.95f, 0.55f, 0.1f, 1};
/// Coins, stars, medals and rewards.
inline constexpr Color kGold{1, 0.8f, 0.15f, 1};
/// What the player should look at next: the current level, prices, hints.
inline constexpr Color kHighlight{1, 0.85f, 0.1f, 1};
/// A failed run's heading.
inline constexpr Color kFailRed{0.85f, 0.2f, 0.2f, 1};
/// The heads-up display's warning in the colour-blind palette: an orange that neither kind of red-green
/// colour blindness confuses with the white and blue beside it (the running time limit).
inline constexpr Color kSafeWarning{0.9f, 0.6f, 0.0f, 1};
/// Ahead of the best run.
inline constexpr Color kAheadGreen{0.3f, 0.9f, 0.4f, 1};

/// The splash and loading screens' backdrop.
inline constexpr Color kScreen{0.08f, 0.09f, 0.12f, 1};
/// A full screen in the panels' colour: the menu's loading panel, the gift bike's view.
inline constexpr Color kDeepScreen{0.05f, 0.06f, 0.09f, 1};
/// A panel over the world, which shows faintly through it.
inline constexpr Color kPanel{0.05f, 0.06f, 0.09f, 0.85f};
/// A card on a panel: a mode, a bike, a badge.
inline constexpr Color kCard{0.13f, 0.15f, 0.2f, 0.95f};
/// The level-end screens' panels and their rows.
inline constexpr Color kEndPanel{0.12f, 0.13f, 0.18f, 0.96f};
inline constexpr Color kEndRow{0.2f, 0.21f, 0.28f, 1};
/// The empty part of a bar, and the see-through face of the on-screen controls and board rows.
inline constexpr Color kTrack{0.2f, 0.2f, 0.25f, 1};
inline constexpr Color kDim{0.2f, 0.2f, 0.25f, 0.8f};
/// The line through a rider knocked out on the result board, dark under the row's texts.
inline constexpr Color kStrikeOut{0.3f, 0.02f, 0.02f, 0.9f};
/// A level button in the menu's grids.
inline constexpr Color kLevelButton{0.16f, 0.2f, 0.32f, 1};

/// The near-black shades: over a locked mode or bike, over a locked level, and the level-end screens'
/// backdrops (the clear screen's starts see-through and fades in, the failed screen's is solid).
inline constexpr Color kLockShade{0.02f, 0.02f, 0.04f, 0.8f};
/// A lock that hides what it covers (a locked mode's figures, a locked bike's select button) instead
/// of dimming it, so nothing under it reads through its own texts.
inline constexpr Color kLockCover{0.08f, 0.09f, 0.12f, 1};
/// The shade over a locked level's button, drawn into the level lock's own image with its padlock.
inline constexpr Color kLevelLock{0.02f, 0.02f, 0.04f, 0.55f};
inline constexpr Color kClearShade{0.02f, 0.02f, 0.04f, 0};
inline constexpr Color kFailShade{0.02f, 0.02f, 0.04f, 1};

}  // namespace rr::game::palette

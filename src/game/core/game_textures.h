#pragma once

namespace rr::game {

/// Adds the game's textures and sprites (asphalt, wood, coin, rounded, the interface's icons, ...) to the
/// process's procedural images. The game's start-up calls it before any scene is drawn; calls after the
/// first do nothing.
void registerGameTextures();

/// The world's textures: the sky's clouds, the course themes' grounds and roads, the stadium's stands
/// and barriers (world_textures.cpp). registerGameTextures adds them.
void addWorldTextures();

}  // namespace rr::game

#pragma once
#include "engine/core/runtime.h"

namespace rr::game {

/// The game's start-up for a runtime: registers every scene the build has, by build index and name, and
/// the textures the scenes draw with.
void registerGameScenes(Runtime& rt);

/// Creates the objects that live across scene loads, once per runtime. The splash scene calls it; a
/// session that starts on another scene calls it first.
void createPersistentObjects(Runtime& rt);
/// The ad manager with its notices (no internet, checking the connection, no ad available, the auto
/// ad's countdown) on a canvas of its own above every screen.
void buildAdsManager(Runtime& rt);
/// The two banners' backdrops, kept across scene loads.
void buildBannerCanvases(Runtime& rt);

void buildSplashScene(Runtime& rt);
void buildLoadingScene(Runtime& rt);

}  // namespace rr::game

#include "game/core/game_platform.h"

#include "platform/prefs/memory_store.h"

namespace rr::game {

struct GamePlatform::Defaults {
    platform::MemoryPreferenceStore prefs;
    platform::SettableReachability reachability;
    platform::RecordingLinkOpener links;
};

GamePlatform::GamePlatform(Runtime&)
    : defaults_(std::make_unique<Defaults>()),
      prefs_(&defaults_->prefs),
      reachability_(&defaults_->reachability),
      links_(&defaults_->links) {}

GamePlatform::~GamePlatform() = default;

}  // namespace rr::game

#include "game/core/game_platform.h"

#include "platform/prefs/memory_store.h"

namespace rr::game {

namespace {
class RecordingClipboard : public Clipboard {
public:
    void setText(const std::string& text) override { text_ = text; }
    std::string text() const override { return text_; }

private:
    std::string text_;
};
}  // namespace

struct GamePlatform::Defaults {
    platform::MemoryPreferenceStore prefs;
    platform::SettableReachability reachability;
    platform::RecordingLinkOpener links;
    RecordingClipboard clipboard;
    platform::RecordingAnalytics analytics;
};

// The pointers aim into defaults_, which the class declares first and so builds first.
GamePlatform::GamePlatform(Runtime&)
    : defaults_(std::make_unique<Defaults>()),
      prefs_(&defaults_->prefs),
      reachability_(&defaults_->reachability),
      links_(&defaults_->links),
      clipboard_(&defaults_->clipboard),
      analytics_(&defaults_->analytics) {}

GamePlatform::~GamePlatform() = default;

// Null goes back to the built-in recorder, so analytics() can dereference without a check.
void GamePlatform::setAnalytics(platform::GameAnalytics* a) { analytics_ = a ? a : &defaults_->analytics; }

}  // namespace rr::game

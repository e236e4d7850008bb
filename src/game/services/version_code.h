#pragma once
// The game's funnel logger. Each step worth measuring (a screen reached, a level started or ended, an
// ad asked for, loaded, shown, paid or closed) is one operation that sends one event to the analytics
// service. Every event name carries the current version number, so the funnels of different releases
// stay apart; ad events carry a running count kept in the preference store, and a few screen events are
// sent once per installation.
#include <string>
#include <string_view>

#include "engine/core/object.h"
#include "engine/core/statics.h"
#include "platform/analytics/game_analytics.h"

namespace rr::game {

class VersionCode : public Component {
    RR_COMPONENT(VersionCode)
public:
    static inline Published<VersionCode> instance;

    /// The number written into event names: 5 from the start, then the remote `versionNumber` each time
    /// the ads initialise.
    float _CurrentVersionCode = 5;
    /// The count of the last counted event.
    int count = 0;

    /// `name` with the version suffix: "MainMenu" -> "MainMenu_V6".
    std::string versioned(std::string_view name) const;

    /// The four shapes of operation.
    void countedEvent(std::string_view key, std::string_view name);
    void firstTimeEvent(std::string_view flagKey, std::string_view name);
    void levelEvent(platform::ProgressionStatus status, std::string_view name, std::string_view prefix, int p);
    void designEvent(std::string_view name);

protected:
    void awake() override;
    void start() override;
    void onDestroy() override;
};

}  // namespace rr::game

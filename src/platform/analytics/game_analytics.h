#pragma once
// The analytics service the game's funnel logger reports to: progression events (a status and up to
// three parts) and design events (one identifier).
#include <string>
#include <string_view>
#include <vector>

namespace rr::platform {

enum class ProgressionStatus { Start, Complete, Fail };

std::string_view statusName(ProgressionStatus s);

class GameAnalytics {
public:
    virtual ~GameAnalytics() = default;
    /// Starts a session; events added before it are kept for it.
    virtual void initialize() = 0;
    virtual void addProgressionEvent(ProgressionStatus status, std::string_view part1, std::string_view part2) = 0;
    virtual void addDesignEvent(std::string_view eventId) = 0;
};

/// The identifier of a progression event as the service writes it: "Complete:part1:part2".
std::string progressionEventId(ProgressionStatus status, std::string_view part1, std::string_view part2);

/// Whether `part` may stand in a progression identifier: 1 to 64 characters of letters, digits, space,
/// '-', '_', '.', '(', ')', '!', '?' (no colon, which separates the parts).
bool validProgressionPart(std::string_view part);
/// A design identifier: 1 to 5 parts of that form separated by ':', 64 characters at most.
bool validDesignEventId(std::string_view id);

/// Keeps every event it is given, as "category event_id" pairs: tests, and a runtime no session set up.
class RecordingAnalytics : public GameAnalytics {
public:
    struct Event {
        std::string category, eventId;
    };
    void initialize() override { ++initializations; }
    void addProgressionEvent(ProgressionStatus status, std::string_view part1, std::string_view part2) override {
        events.push_back({"progression", progressionEventId(status, part1, part2)});
    }
    void addDesignEvent(std::string_view eventId) override { events.push_back({"design", std::string(eventId)}); }

    int initializations = 0;
    std::vector<Event> events;
};

}  // namespace rr::platform

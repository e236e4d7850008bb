#pragma once
// The analytics service of a desktop build: every event as one JSON line in a file of the state
// directory, which scripts, tests and a curious player read.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/analytics/game_analytics.h"
#include "platform/analytics/json_lines.h"

namespace rr::platform {

class LocalEventLog : public GameAnalytics {
public:
    using Clock = JsonLinesFile::Clock;
    using ErrorSink = JsonLinesFile::ErrorSink;

    /// Appends to `dir`/events.jsonl, creating the directory. A file that cannot be written is reported
    /// once to `errors`; the events are then lost, and the game goes on.
    LocalEventLog(std::filesystem::path dir, Clock clock, ErrorSink errors);

    static constexpr const char* kFileName = "events.jsonl";
    const std::filesystem::path& path() const { return file_.path(); }

    void initialize() override;
    void addProgressionEvent(ProgressionStatus status, std::string_view part1, std::string_view part2) override;
    void addDesignEvent(std::string_view eventId) override;

private:
    void write(nlohmann::json event);

    Clock clock_;
    JsonLinesFile file_;
};

/// The events of a log file in order; lines that are not JSON objects are skipped.
std::vector<nlohmann::json> readEventLog(const std::filesystem::path& file);

}  // namespace rr::platform

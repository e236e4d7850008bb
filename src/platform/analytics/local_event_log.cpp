/*
 * Turns each analytics call into a small JSON object, stamps it with the clock and appends it to
 * the log file; a separate reader turns such a file back into objects.
 */
#include "platform/analytics/local_event_log.h"

#include <fstream>

namespace rr::platform {

LocalEventLog::LocalEventLog(std::filesystem::path dir, Clock clock, ErrorSink errors)
    : clock_(std::move(clock)), file_(dir / kFileName, std::move(errors), "analytics events") {}

void LocalEventLog::initialize() { write({{"category", "user"}}); }

void LocalEventLog::addProgressionEvent(ProgressionStatus status, std::string_view part1, std::string_view part2) {
    write({{"category", "progression"}, {"event_id", progressionEventId(status, part1, part2)}});
}

void LocalEventLog::addDesignEvent(std::string_view eventId) {
    write({{"category", "design"}, {"event_id", std::string(eventId)}});
}

void LocalEventLog::write(nlohmann::json event) {
    event["client_ts"] = clock_();
    file_.append(event);
}

std::vector<nlohmann::json> readEventLog(const std::filesystem::path& file) {
    std::vector<nlohmann::json> events;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        // With exceptions off, a malformed line parses to a discarded value, which is not an
        // object and so drops out below.
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object()) events.push_back(std::move(j));
    }
    return events;
}

}  // namespace rr::platform

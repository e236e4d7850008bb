#include "platform/analytics/local_event_log.h"

#include <system_error>

namespace rr::platform {

LocalEventLog::LocalEventLog(std::filesystem::path dir, Clock clock, ErrorSink errors)
    : path_(dir / kFileName), clock_(std::move(clock)), errors_(std::move(errors)) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    out_.open(path_, std::ios::app);
}

void LocalEventLog::initialize() { write({{"category", "user"}}); }

void LocalEventLog::addProgressionEvent(ProgressionStatus status, std::string_view part1, std::string_view part2) {
    write({{"category", "progression"}, {"event_id", progressionEventId(status, part1, part2)}});
}

void LocalEventLog::addDesignEvent(std::string_view eventId) {
    write({{"category", "design"}, {"event_id", std::string(eventId)}});
}

void LocalEventLog::write(nlohmann::json event) {
    event["client_ts"] = clock_();
    out_ << event.dump() << '\n' << std::flush;
    if (out_ || failed_) return;
    failed_ = true;
    errors_("analytics: cannot write the event log " + path_.string() + "; events are not kept");
}

std::vector<nlohmann::json> readEventLog(const std::filesystem::path& file) {
    std::vector<nlohmann::json> events;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object()) events.push_back(std::move(j));
    }
    return events;
}

}  // namespace rr::platform

/*
 * Builds and checks the colon-separated event identifiers.
 */
#include "platform/analytics/game_analytics.h"

#include <algorithm>
#include <cctype>

namespace rr::platform {

std::string_view statusName(ProgressionStatus s) {
    switch (s) {
        case ProgressionStatus::Start: return "Start";
        case ProgressionStatus::Complete: return "Complete";
        case ProgressionStatus::Fail: return "Fail";
    }
    // Reached only by a value outside the three enumerators.
    return "Start";
}

std::string progressionEventId(ProgressionStatus status, std::string_view part1, std::string_view part2) {
    std::string id(statusName(status));
    // Empty parts leave no stray colon: Start with "w1" and an empty part2 gives "Start:w1".
    for (std::string_view p : {part1, part2})
        if (!p.empty()) (id += ':') += p;
    return id;
}

bool validProgressionPart(std::string_view part) {
    if (part.empty() || part.size() > 64) return false;
    return std::all_of(part.begin(), part.end(), [](char c) {
        // The cast matters because isalnum is undefined for negative char values.
        return std::isalnum(static_cast<unsigned char>(c)) || std::string_view(" -_.()!?").find(c) != std::string_view::npos;
    });
}

bool validDesignEventId(std::string_view id) {
    if (id.empty() || id.size() > 64) return false;
    int parts = 0;
    for (size_t start = 0;; ++parts) {
        size_t colon = id.find(':', start);
        if (!validProgressionPart(id.substr(start, colon - start))) return false;
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    // parts counts the colons passed, not the parts: "a:b:c:d:e" ends at 4 and is accepted, a
    // sixth part makes it 5.
    return parts < 5;
}

}  // namespace rr::platform

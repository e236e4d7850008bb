/*
 * Stores each line with its level and frame number, echoes it if its level is high enough, then
 * passes it to the listeners. Searches see only the kept lines, so one dropped by the cap no
 * longer counts.
 */
#include "engine/core/log.h"

#include <cstdio>

namespace rr {

void Log::write(LogLevel level, std::string text) {
    if (echo_ && level >= echoLevel_) {
        const char* tag = level == LogLevel::Error ? "error" : (level == LogLevel::Warning ? "warning" : "info");
        std::fprintf(stderr, "[%s] %s\n", tag, text.c_str());
    }
    // Dropping the older half in one go avoids shifting the whole vector for each new line once it
    // is full.
    if (entries_.size() >= capacity_) entries_.erase(entries_.begin(), entries_.begin() + capacity_ / 2);
    entries_.push_back({level, std::move(text), frame_});
    // The reference points into entries_, so a listener that wants to keep the entry must copy it.
    for (auto& l : listeners_) l(entries_.back());
}

std::vector<std::string> Log::errors() const {
    std::vector<std::string> out;
    for (auto& e : entries_)
        if (e.level == LogLevel::Error) out.push_back(e.text);
    return out;
}

bool Log::contains(std::string_view text) const { return count(text) > 0; }

size_t Log::count(std::string_view text) const {
    size_t n = 0;
    for (auto& e : entries_)
        if (e.text.find(text) != std::string::npos) ++n;
    return n;
}

}  // namespace rr

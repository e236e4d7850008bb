/*
 * Spells fetch results for the log and carries the completion of a task to its followers.
 * Continuations added early wait in a list that `complete` empties; later ones run at once in
 * `then`.
 */
#include "platform/remote/remote_config_service.h"

#include <ctime>

#include <fmt/format.h>

namespace rr::platform {

std::string_view toString(LastFetchStatus s) {
    switch (s) {
        case LastFetchStatus::Success: return "Success";
        case LastFetchStatus::Failure: return "Failure";
        case LastFetchStatus::Pending: return "Pending";
    }
    return "Pending";
}

std::string formatFetchTime(std::chrono::system_clock::time_point t) {
    std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    gmtime_r(&tt, &tm);
    return fmt::format("{:04}-{:02}-{:02} {:02}:{:02}:{:02}", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                       tm.tm_hour, tm.tm_min, tm.tm_sec);
}

void RemoteTask::complete() {
    std::vector<std::function<void()>> run;
    {
        std::lock_guard lock(mutex_);
        if (completed_) return;
        completed_ = true;
        run.swap(continuations_);
    }
    // Run outside the lock, because a continuation may call back into this task and the mutex is
    // not recursive.
    for (auto& fn : run) fn();
}

void RemoteTask::then(std::function<void()> fn) {
    {
        std::lock_guard lock(mutex_);
        // Tested under the lock that `complete` takes, so a continuation is either queued before
        // the swap or run below, never lost.
        if (!completed_) {
            continuations_.push_back(std::move(fn));
            return;
        }
    }
    fn();
}

}  // namespace rr::platform

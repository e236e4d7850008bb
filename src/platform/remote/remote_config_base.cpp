/*
 * Runs fetches on threads and keeps two sets of values: a successful fetch may replace the fetched
 * set, and activation copies that set over the active one, which is what readers see. One mutex
 * guards the values and the bookkeeping, another the list of threads. Completing a task and
 * joining threads both happen with neither mutex held.
 */
#include "platform/remote/remote_config_base.h"

namespace rr::platform {

RemoteTaskPtr ThreadedRemoteConfig::fetchAsync(std::chrono::seconds cacheExpiration) {
    auto task = std::make_shared<RemoteTask>();
    // Stamped when asked for, on the caller's thread: the clock need not be safe to read elsewhere.
    const auto now = clock_();
    {
        std::lock_guard lock(mutex_);
        // Only a success sets `lastSuccess_`, so a failed fetch is retried at once. With an
        // expiration of 60 s, a success 59 s old answers the call and one 60 s old does not.
        if (cacheExpiration.count() > 0 && lastSuccess_ && now - *lastSuccess_ < cacheExpiration) {
            task->complete();
            return task;
        }
        ++fetchCount_;
    }
    std::lock_guard lock(threadsMutex_);
    threads_.emplace_back([this, task, now] {
        FetchResult r = produce();
        {
            std::lock_guard l(mutex_);
            info_.lastFetchStatus = r.status;
            if (r.status == LastFetchStatus::Success) {
                info_.fetchTime = now;
                lastSuccess_ = info_.fetchTime;
                // "No change" carries no values and keeps the earlier ones, yet still renews the
                // cache age; an empty map clears them.
                if (r.values) fetched_ = std::move(*r.values);
            }
        }
        // Completed after the lock is gone, since continuations run here and may call `info` or
        // `activateAsync`.
        task->complete();
    });
    return task;
}

RemoteConfigInfo ThreadedRemoteConfig::info() const {
    std::lock_guard lock(mutex_);
    return info_;
}

RemoteTaskPtr ThreadedRemoteConfig::activateAsync() {
    {
        std::lock_guard lock(mutex_);
        active_ = fetched_;
    }
    auto task = std::make_shared<RemoteTask>();
    task->complete();
    return task;
}

std::string ThreadedRemoteConfig::getValue(std::string_view key) const {
    std::lock_guard lock(mutex_);
    auto it = active_.find(std::string(key));
    return it == active_.end() ? std::string() : it->second;
}

std::vector<std::pair<std::string, std::string>> ThreadedRemoteConfig::allValues() const {
    std::lock_guard lock(mutex_);
    return {active_.begin(), active_.end()};
}

void ThreadedRemoteConfig::waitIdle() {
    std::vector<std::thread> done;
    {
        std::lock_guard lock(threadsMutex_);
        // Taken out of the list first: a continuation that starts another fetch needs this mutex
        // while its own thread is being joined.
        done.swap(threads_);
    }
    for (auto& t : done) t.join();
}

void ThreadedRemoteConfig::shutDown() {
    closing_ = true;
    waitIdle();
}

int ThreadedRemoteConfig::fetchCount() const {
    std::lock_guard lock(mutex_);
    return fetchCount_;
}

}  // namespace rr::platform

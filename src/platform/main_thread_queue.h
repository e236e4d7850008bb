#pragma once
#include <functional>
#include <mutex>
#include <vector>

namespace rr::platform {

/// Hands work from SDK threads to the game's main thread: any thread posts, the main thread drains.
class MainThreadQueue {
public:
    void post(std::function<void()> fn) {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(fn));
    }

    /// Runs everything posted so far, and whatever that posts in turn, on the calling thread.
    /// Returns how many calls ran.
    size_t drain() {
        size_t ran = 0;
        for (;;) {
            std::vector<std::function<void()>> batch;
            {
                std::lock_guard lock(mutex_);
                batch.swap(pending_);
            }
            if (batch.empty()) return ran;
            for (auto& fn : batch) fn();
            ran += batch.size();
        }
    }

    bool empty() const {
        std::lock_guard lock(mutex_);
        return pending_.empty();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
};

}  // namespace rr::platform

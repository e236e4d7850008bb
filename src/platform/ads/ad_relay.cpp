/*
 * Delays callbacks and passes them through a worker thread to the main-thread queue. Work waits in
 * scheduled_, which the worker does not touch, until pump moves what is due into handed_; that
 * deque and the two flags are shared under mutex_.
 */
#include "platform/ads/ad_relay.h"

#include <chrono>

namespace rr::platform {

AdRelay::AdRelay(MainThreadQueue& mainThread, Clock clock) : mainThread_(mainThread), clock_(std::move(clock)) {
    if (!clock_) {
        auto start = std::chrono::steady_clock::now();
        clock_ = [start] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    }
    // Started last, because the worker uses the other members at once.
    worker_ = std::thread([this] { work(); });
}

AdRelay::~AdRelay() { shutDown(); }

void AdRelay::after(double seconds, std::function<void()> onMain) {
    if (down_) return;
    // The sequence number breaks ties: two calls due at 2.0 sort as (2.0, 1) and (2.0, 2).
    scheduled_.emplace(std::pair{now() + (seconds > 0 ? seconds : 0), ++sequence_}, std::move(onMain));
}

void AdRelay::pump() {
    if (down_) return;
    std::unique_lock lock(mutex_);
    while (!scheduled_.empty() && reached(scheduled_.begin()->first.first)) {
        handed_.push_back(std::move(scheduled_.begin()->second));
        scheduled_.erase(scheduled_.begin());
    }
    if (handed_.empty()) return;
    wake_.notify_one();
    // An empty deque is not enough: the worker empties it before posting, and busy_ covers that
    // gap.
    idle_.wait(lock, [this] { return handed_.empty() && !busy_; });
}

void AdRelay::shutDown() {
    if (down_) return;
    down_ = true;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        handed_.clear();
    }
    wake_.notify_one();
    worker_.join();
    scheduled_.clear();
}

void AdRelay::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !handed_.empty(); });
        if (stop_) return;
        busy_ = true;
        auto batch = std::move(handed_);
        handed_.clear();
        // Posting happens without holding mutex_.
        lock.unlock();
        for (auto& fn : batch) mainThread_.post(std::move(fn));
        lock.lock();
        busy_ = false;
        idle_.notify_all();
    }
}

}  // namespace rr::platform

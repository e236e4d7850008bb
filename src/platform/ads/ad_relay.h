#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/main_thread_queue.h"

namespace rr::platform {

/// How a simulated SDK answers later: work is scheduled on the session's clock, handed at its time to
/// the SDK's own worker thread (where the real SDKs raise their callbacks), and from there posted to the
/// game's main-thread queue. Scheduling and `pump` happen on the main thread.
class AdRelay {
public:
    /// Real seconds since some start; the session hands in its frame clock, so runs repeat exactly.
    using Clock = std::function<double()>;

    explicit AdRelay(MainThreadQueue& mainThread, Clock clock = {});
    ~AdRelay();
    AdRelay(const AdRelay&) = delete;
    AdRelay& operator=(const AdRelay&) = delete;

    void setClock(Clock c) { clock_ = std::move(c); }
    double now() const { return clock_(); }
    /// Whether the moment `at` has come: work scheduled for it is handed over at the next `pump`.
    bool reached(double at) const { return at <= now() + kSlack; }

    /// Runs `onMain` on the main thread in the first hand-over at least `seconds` after now; work due at
    /// the same time keeps the order it was scheduled in.
    void after(double seconds, std::function<void()> onMain);
    /// Hands the work that is due to the worker and waits until it has posted all of it, so what is due
    /// reaches the game on the same frame in every run.
    void pump();
    /// Ends the worker; whatever is still scheduled is dropped and nothing is posted afterwards.
    void shutDown();

    /// Frame times summed in doubles land a hair short of the second they add up to; that is on time.
    static constexpr double kSlack = 1e-9;

private:
    void work();

    MainThreadQueue& mainThread_;
    Clock clock_;
    std::multimap<std::pair<double, uint64_t>, std::function<void()>> scheduled_;
    uint64_t sequence_ = 0;
    bool down_ = false;

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<std::function<void()>> handed_;
    bool busy_ = false;
    bool stop_ = false;
    std::thread worker_;
};

}  // namespace rr::platform

// Built with ThreadSanitizer: SDK threads storming the main-thread queue while the main thread drains
// it, and the ad networks' relay handing thousands of answers across. Every event must arrive once, in
// the order its thread posted it, with no data race for the sanitizer to report.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/ads/ad_relay.h"
#include "platform/main_thread_queue.h"

namespace {

int failures = 0;

void check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "FAILED: %s\n", what);
        ++failures;
    }
}

void posterStorm() {
    constexpr int kThreads = 6, kEach = 5000;
    rr::platform::MainThreadQueue queue;
    std::vector<int> next(kThreads, 0);  // touched by the main thread only, inside drained calls
    bool inOrder = true;
    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i)
                queue.post([&, t, i] {
                    if (next[t] != i) inOrder = false;
                    next[t] = i + 1;
                });
            done.fetch_add(1);
        });
    size_t ran = 0;
    while (done.load() < kThreads) ran += queue.drain();
    for (auto& th : threads) th.join();
    ran += queue.drain();
    check(ran == size_t(kThreads) * kEach, "every posted call ran once");
    check(inOrder, "each thread's calls ran in the order it posted them");
    for (int t = 0; t < kThreads; ++t) check(next[t] == kEach, "each thread's last call ran");
}

void relayStorm() {
    constexpr int kEvents = 20000;
    rr::platform::MainThreadQueue queue;
    double now = 0;
    rr::platform::AdRelay relay(queue, [&] { return now; });
    std::vector<int> seen;
    for (int i = 0; i < kEvents; ++i) relay.after((i % 7) * 0.25, [&seen, i] { seen.push_back(i); });
    for (int frame = 0; frame < 20; ++frame) {
        now += 1.0 / 60;
        relay.pump();
        queue.drain();
    }
    now += 2;
    relay.pump();
    queue.drain();
    check(seen.size() == size_t(kEvents), "every relayed answer arrived once");
    // Answers due at the same time keep their order; earlier ones come first.
    bool ordered = true;
    for (size_t k = 1; k < seen.size(); ++k) {
        int a = seen[k - 1], b = seen[k];
        if (a % 7 > b % 7 || (a % 7 == b % 7 && a > b)) ordered = false;
    }
    check(ordered, "answers arrived in the order of their time, then of their scheduling");
    relay.shutDown();
}

}  // namespace

int main() {
    posterStorm();
    relayStorm();
    if (failures) return EXIT_FAILURE;
    std::puts("ok");
    return EXIT_SUCCESS;
}

/*
 * Drives the simulated remote config with a clock the test moves by hand, so cache expiry is
 * checked without real waiting.
 */
#include <gtest/gtest.h>

#include "platform/remote/simulated_remote_config.h"

namespace rr::platform {
namespace {

TEST(RemoteConfigClock, FetchesAreStampedAndCachedOnTheGivenClock) {
    using namespace std::chrono;
    const system_clock::time_point start = sys_days{year{2026} / 12 / 23};
    system_clock::time_point now = start;
    SimulatedRemoteConfig rc;
    // Captured by reference: each later assignment to `now` moves the config's clock.
    rc.setClock([&] { return now; });

    rc.fetchAsync(seconds(60));
    rc.waitIdle();
    EXPECT_EQ(rc.info().fetchTime, start);
    EXPECT_EQ(rc.fetchCount(), 1);

    now = start + seconds(30);
    rc.fetchAsync(seconds(60));  // younger than the expiration: answered from the cache
    rc.waitIdle();
    EXPECT_EQ(rc.fetchCount(), 1);

    // The cached answer is now 61 seconds old against an expiration of 60, so a second fetch is
    // made.
    now = start + seconds(61);
    rc.fetchAsync(seconds(60));
    rc.waitIdle();
    EXPECT_EQ(rc.fetchCount(), 2);
    EXPECT_EQ(rc.info().fetchTime, now);
}

}  // namespace
}  // namespace rr::platform

#include <gtest/gtest.h>

#include "app/prefs_stress.h"
#include "scratch_dir.h"

namespace {

// The writer is killed with SIGKILL at random moments; each time the store must open and hold the last
// coin count whose write had returned.
TEST(PrefsCrashSafety, KilledWritersLoseNoReturnedWrite) {
    rr::test::ScratchDir dir;
    EXPECT_EQ(rr::app::runPrefsStress(200, dir.path().string()), 0);
}

}  // namespace

/*
 * Checks that a freshly built runtime starts out with no objects.
 */
#include <gtest/gtest.h>
#include "engine/core/runtime.h"
TEST(Smoke, Builds) { rr::Runtime rt; EXPECT_EQ(rt.objectCount(), 0u); }

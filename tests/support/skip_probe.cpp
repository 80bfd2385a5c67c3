// A test program for the support's own test: one test passes and one skips, as the suite's tests
// do when a machine lacks what they need.
#include <gtest/gtest.h>

TEST(Probe, Passes) {
    EXPECT_EQ(1 + 1, 2);
}

TEST(Probe, Skips) {
    GTEST_SKIP() << "the probe's tool is not here";
}

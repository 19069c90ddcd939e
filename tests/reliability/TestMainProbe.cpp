// A test program on the shared test main with a case of each outcome, for the tests of that main
// (TestMain_test.cpp); ctest does not run it by itself.
#include <gtest/gtest.h>

TEST(Probe, Passes) {}

TEST(Probe, Skips)
{
    GTEST_SKIP() << "needs what this machine lacks\n(a second line)";
}

TEST(Probe, Fails)
{
    ADD_FAILURE() << "fails when asked to";
}

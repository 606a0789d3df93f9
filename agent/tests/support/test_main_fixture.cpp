// A GoogleTest program on the common main with a case of each kind; test_main_test.sh picks the
// cases of each run with --gtest_filter.
#include <gtest/gtest.h>

TEST(Fixture, Runs) {
    SUCCEED();
}

TEST(Fixture, Skips) {
    GTEST_SKIP() << "cannot run here";
}

TEST(Fixture, DISABLED_Left) {
    SUCCEED();
}

TEST(Fixture, Fails) {
    FAIL() << "fails";
}

// The main of every GoogleTest program here: GoogleTest's own, except that where every case must
// run, a skipped case fails the program.
#include <iostream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/every_case_required.hpp"

int main(int argc, char** argv) {
    ::testing::InitGoogleMock(&argc, argv);
    const int status = RUN_ALL_TESTS();
    const int skipped = ::testing::UnitTest::GetInstance()->skipped_test_count();
    if (skipped > 0 && tavrin::testing::every_case_required()) {
        std::cerr << skipped
                  << " case(s) skipped where every case must run (TAVRIN_REQUIRE_ALL_TESTS=1)\n";
        return 1;
    }
    return status;
}

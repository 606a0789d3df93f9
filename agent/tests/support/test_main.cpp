// The main of every GoogleTest program here: GoogleTest's own, except that where every case must
// run, a case that passed without running fails the program: a skipped case, a disabled one, and a
// program that ran no case at all.
#include <iostream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/every_case_required.hpp"

namespace {

std::vector<std::string> cases_left_unrun(const ::testing::UnitTest& run) {
    std::vector<std::string> unrun;
    if (run.skipped_test_count() > 0) {
        unrun.push_back(std::to_string(run.skipped_test_count()) + " case(s) skipped");
    }
    // Disabled cases that were asked for ran as any other; those filtered out do not count.
    if (run.reportable_disabled_test_count() > 0 && !GTEST_FLAG_GET(also_run_disabled_tests)) {
        unrun.push_back(std::to_string(run.reportable_disabled_test_count()) + " case(s) disabled");
    }
    if (run.test_to_run_count() == 0) {
        unrun.push_back("no case ran");
    }
    return unrun;
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleMock(&argc, argv);
    const int status = RUN_ALL_TESTS();
    // A listing runs nothing by design.
    if (GTEST_FLAG_GET(list_tests) || !tavrin::testing::every_case_required()) {
        return status;
    }
    const auto unrun = cases_left_unrun(*::testing::UnitTest::GetInstance());
    for (const auto& what : unrun) {
        std::cerr << what << " where every case must run (TAVRIN_REQUIRE_ALL_TESTS=1)\n";
    }
    return unrun.empty() ? status : 1;
}

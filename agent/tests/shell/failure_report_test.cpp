#include "shell/failure_report.hpp"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace tavrin::shell {
namespace {

namespace fs = std::filesystem;

// A file the dying child (forked, so it shares the path) writes to, read by the test afterwards.
class FatalExit : public ::testing::Test {
  protected:
    void SetUp() override {
        record_ = fs::temp_directory_path() /
                  ("tavrin-fatal-exit-" + std::to_string(::getpid()) + "-" + current_test_name());
        fs::remove(record_);
    }
    void TearDown() override { fs::remove(record_); }

    static std::string current_test_name() {
        return ::testing::UnitTest::GetInstance()->current_test_info()->name();
    }
    std::string recorded() const {
        std::ifstream in(record_);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void note(const char* text) const { std::ofstream(record_, std::ios::app) << text; }

    fs::path record_;
};

// Every clean-up runs before the exit with 101, in the order added and once each, also when one
// of them fails fatally itself.
TEST_F(FatalExit, EveryCleanupRunsOnceBeforeTheExitWith101) {
    EXPECT_EXIT(
        {
            add_exit_cleanup([this] {
                note("first;");
                fail_fatally("failed again inside the cleanup");
            });
            add_exit_cleanup([this] { note("second;"); });
            fail_fatally("the failure");
        },
        ::testing::ExitedWithCode(101), "the failure(.|\n)*failed again inside the cleanup");
    EXPECT_EQ(recorded(), "first;second;");
}

TEST_F(FatalExit, AFailureOffTheMainThreadLeavesTheMainThreadsDataAlone) {
    EXPECT_EXIT(
        {
            add_exit_cleanup([this] { note("cleaned;"); });
            std::thread([] { fail_fatally("failed on a worker"); }).join();
        },
        ::testing::ExitedWithCode(101), "thread '.*' failed at .*failed on a worker");
    EXPECT_EQ(recorded(), "");
}

// The exit that a request carries out runs the same list; what has run does not run again at a
// fatal failure that follows.
TEST_F(FatalExit, AnExitRunsTheSameCleanupsOnce) {
    EXPECT_EXIT(
        {
            add_exit_cleanup([this] { note("cleaned;"); });
            run_exit_cleanups();
            fail_fatally("the failure");
        },
        ::testing::ExitedWithCode(101), "the failure");
    EXPECT_EQ(recorded(), "cleaned;");
}

}  // namespace
}  // namespace tavrin::shell

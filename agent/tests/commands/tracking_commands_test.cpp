/*
 * Tests the tracking commands through CommandFixture. Start saves the ID to the config file, sets
 * the running and monitoring flags and starts one task. Pause and stop clear both flags, stop also
 * deletes the file, and a start or resume while running changes nothing. The fixture's starter
 * records each task with its ID, the shared monitoring flag and a stop flag. LockstepTasks
 * replaces that starter with real threads that advance only on tick(), so tests fix exactly when a
 * paused task reaches its loop head.
 */
#include <gtest/gtest.h>

#include "command_fakes.hpp"

namespace tavrin::commands {
namespace {

using nlohmann::json;
using testing::CommandFixture;

// The ASSERT macros return only from this helper, not from the calling test.
void expect_null_answer(const std::optional<Result<nlohmann::ordered_json>>& answer) {
    ASSERT_TRUE(answer.has_value());
    ASSERT_TRUE(answer->ok()) << answer->error();
    EXPECT_TRUE(answer->value().is_null());
}

TEST(TrackingCommands, StartSavesTheIdSetsBothFlagsAndStartsOneTask) {
    CommandFixture fixture;
    expect_null_answer(
        fixture.invoke("start_monitoring_with_credentials", {{"employeeId", "e-1"}}));
    EXPECT_TRUE(fixture.running());
    EXPECT_TRUE(fixture.monitoring());
    EXPECT_EQ(fixture.config_content(), R"({"employee_id":"e-1"})");
    ASSERT_EQ(fixture.started->size(), 1U);
    const auto& task = fixture.started->at(0);
    EXPECT_EQ(task.employee_id, "e-1");
    EXPECT_EQ(task.monitoring, fixture.state.monitoring);  // the shared flag itself, not a copy
    EXPECT_FALSE(task.stop_requested->load());
}

// While running, a second start and a resume both answer null, start no task and leave the saved
// ID as it was.
TEST(TrackingCommands, ASecondStartChangesNothing) {
    CommandFixture fixture;
    fixture.invoke("start_monitoring_with_credentials", {{"employeeId", "e-1"}});
    expect_null_answer(
        fixture.invoke("start_monitoring_with_credentials", {{"employeeId", "e-2"}}));
    expect_null_answer(fixture.invoke("resume_monitoring", {{"employeeId", "e-3"}}));
    EXPECT_EQ(fixture.started->size(), 1U);
    EXPECT_FALSE(fixture.started->at(0).stop_requested->load());
    EXPECT_EQ(fixture.config_content(), R"({"employee_id":"e-1"})");
}

TEST(TrackingCommands, PauseClearsBothFlagsAndKeepsTheConfigFile) {
    CommandFixture fixture;
    fixture.invoke("start_monitoring_with_credentials", {{"employeeId", "e-1"}});
    expect_null_answer(fixture.invoke("pause_monitoring"));
    EXPECT_FALSE(fixture.running());
    EXPECT_FALSE(fixture.monitoring());
    EXPECT_EQ(fixture.config_content(), R"({"employee_id":"e-1"})");
}

// Resume takes its ID from the call but writes no config file, so the file still holds the ID
// given to start.
TEST(TrackingCommands, ResumeAfterPauseStartsATaskWithItsIdAndLeavesTheConfigFile) {
    CommandFixture fixture;
    fixture.invoke("start_monitoring_with_credentials", {{"employeeId", "e-1"}});
    fixture.invoke("pause_monitoring");
    expect_null_answer(fixture.invoke("resume_monitoring", {{"employeeId", "e-2"}}));
    EXPECT_TRUE(fixture.running());
    EXPECT_TRUE(fixture.monitoring());
    ASSERT_EQ(fixture.started->size(), 2U);
    EXPECT_EQ(fixture.started->at(1).employee_id, "e-2");
    EXPECT_EQ(fixture.config_content(), R"({"employee_id":"e-1"})");
    // The paused task must not come back to life now that the flag is set again.
    EXPECT_TRUE(fixture.started->at(0).stop_requested->load());
    EXPECT_FALSE(fixture.started->at(1).stop_requested->load());
}

TEST(TrackingCommands, ResumeFromScratchWritesNoConfigFile) {
    CommandFixture fixture;
    expect_null_answer(fixture.invoke("resume_monitoring", {{"employeeId", "e-9"}}));
    EXPECT_TRUE(fixture.running());
    EXPECT_FALSE(fixture.config_content().has_value());
}

TEST(TrackingCommands, StopClearsBothFlagsAndDeletesTheConfigFile) {
    CommandFixture fixture;
    fixture.invoke("start_monitoring_with_credentials", {{"employeeId", "e-1"}});
    expect_null_answer(fixture.invoke("stop_monitoring_and_logout"));
    EXPECT_FALSE(fixture.running());
    EXPECT_FALSE(fixture.monitoring());
    EXPECT_FALSE(fixture.config_content().has_value());
    // After stop the saved ID reads as empty text.
    auto saved = fixture.invoke("get_saved_employee_id");
    ASSERT_TRUE(saved && saved->ok());
    EXPECT_EQ(saved->value(), "");
}

// Stop with nothing running is answered null each time, so it may be repeated.
TEST(TrackingCommands, StopWhenNothingRanAnswersNullTwice) {
    CommandFixture fixture;
    expect_null_answer(fixture.invoke("stop_monitoring_and_logout"));
    expect_null_answer(fixture.invoke("stop_monitoring_and_logout"));
    EXPECT_FALSE(fixture.running());
    EXPECT_FALSE(fixture.monitoring());
}

// Stop deletes a file left from an earlier run, not only one written in this run.
TEST(TrackingCommands, StopDeletesAConfigFileLeftByAnEarlierRun) {
    CommandFixture fixture;
    { std::ofstream(fixture.config_path) << R"({"employee_id":"old"})"; }
    fixture.invoke("stop_monitoring_and_logout");
    EXPECT_FALSE(std::filesystem::exists(fixture.config_path));
}

// A folder at the config path makes saving and deleting fail. Start still runs a task, stop still
// clears the flags, and the folder is not removed.
TEST(TrackingCommands, ConfigFileFailuresAreIgnoredAndAFolderOfThatNameIsLeftAlone) {
    CommandFixture fixture;
    std::filesystem::create_directory(fixture.config_path);  // a folder where the file should be
    expect_null_answer(
        fixture.invoke("start_monitoring_with_credentials", {{"employeeId", "e-1"}}));
    EXPECT_TRUE(fixture.running());
    EXPECT_EQ(fixture.started->size(), 1U);
    expect_null_answer(fixture.invoke("stop_monitoring_and_logout"));
    EXPECT_FALSE(fixture.running());
    EXPECT_TRUE(std::filesystem::is_directory(fixture.config_path));
}

// An empty ID is still saved and still counts as running, so a later start is ignored until a
// pause allows it.
TEST(TrackingCommands, StartWithAnEmptyIdSetsTheFlagsAndBlocksLaterStartsUntilAPause) {
    CommandFixture fixture;
    fixture.invoke("start_monitoring_with_credentials", {{"employeeId", ""}});
    EXPECT_EQ(fixture.config_content(), R"({"employee_id":""})");
    EXPECT_TRUE(fixture.running());
    EXPECT_TRUE(fixture.monitoring());
    fixture.invoke("start_monitoring_with_credentials", {{"employeeId", "e-1"}});
    EXPECT_EQ(fixture.started->size(), 1U);
    fixture.invoke("pause_monitoring");
    fixture.invoke("start_monitoring_with_credentials", {{"employeeId", "e-1"}});
    ASSERT_EQ(fixture.started->size(), 2U);
    EXPECT_EQ(fixture.started->at(1).employee_id, "e-1");
}

// Tracking tasks on threads of their own that tick only when the test says so: each tick is
// one loop iteration, so a task ends exactly when its loop head sees the stop condition.
class LockstepTasks {
  public:
    // Joining needs every task to have ended, so each test must stop or pause its tasks and tick
    // once before this runs.
    ~LockstepTasks() {
        for (auto& thread : threads_) {
            thread.join();
        }
    }

    // The starter adds the task's record under the lock before its thread exists, so tick() and
    // wait_until_in_iteration() already count the new task.
    TaskStarter starter() {
        return [this](std::string id, std::shared_ptr<const std::atomic<bool>> monitoring,
                      std::shared_ptr<const std::atomic<bool>> stop) {
            std::size_t index;
            {
                std::lock_guard lock(mutex_);
                index = tasks_.size();
                tasks_.push_back({std::move(id), 0, false, false});
            }
            threads_.emplace_back([this, index, monitoring = std::move(monitoring),
                                   stop = std::move(stop)] { run(index, *monitoring, *stop); });
        };
    }

    // Lets every task still running process one more tick, and waits until each has done so.
    void tick() {
        std::unique_lock lock(mutex_);
        // Raising tick_ and notifying releases every task waiting inside an iteration. The wait
        // then holds until each task has either counted this tick or ended.
        ++tick_;
        changed_.notify_all();
        changed_.wait(lock, [this] {
            return std::all_of(tasks_.begin(), tasks_.end(), [this](const Task& task) {
                return task.ended || task.seen == tick_;
            });
        });
    }

    // Waits until every task still running is inside an iteration, waiting for its next tick.
    void wait_until_in_iteration() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] {
            return std::all_of(tasks_.begin(), tasks_.end(),
                               [](const Task& task) { return task.ended || task.in_iteration; });
        });
    }

    // Each post as (tick, employee ID), in the order made.
    std::vector<std::pair<int, std::string>> posts() {
        std::lock_guard lock(mutex_);
        return posts_;
    }
    std::vector<bool> ended() {
        std::lock_guard lock(mutex_);
        std::vector<bool> ended;
        for (const auto& task : tasks_) {
            ended.push_back(task.ended);
        }
        return ended;
    }

  private:
    // seen is the number of ticks this task has processed. ended marks that its loop has exited,
    // and in_iteration that it is waiting inside an iteration for the next tick.
    struct Task {
        std::string employee_id;
        int seen;
        bool ended;
        bool in_iteration;
    };

    void run(std::size_t index, const std::atomic<bool>& monitoring,
             const std::atomic<bool>& stop) {
        // The lock is held throughout except inside wait, so no other thread looks in between a
        // post and the next loop-head check. tick() therefore never sees a task that has posted
        // but not yet decided whether to end.
        std::unique_lock lock(mutex_);
        // The stop condition is read only here at the loop head, so a task paused mid-iteration
        // still finishes that iteration and makes its post.
        while (monitoring.load() && !stop.load()) {
            const int last = tasks_[index].seen;
            tasks_[index].in_iteration = true;
            changed_.notify_all();
            // A task started after earlier ticks finds tick_ already above its count, so it runs
            // through iterations at once until it catches up, posting each of those tick numbers.
            changed_.wait(lock, [&] { return tick_ > last; });
            tasks_[index].in_iteration = false;
            tasks_[index].seen = last + 1;
            posts_.emplace_back(last + 1, tasks_[index].employee_id);
            changed_.notify_all();
        }
        tasks_[index].ended = true;
        changed_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    int tick_ = 0;
    std::vector<Task> tasks_;
    std::vector<std::pair<int, std::string>> posts_;
    std::vector<std::thread> threads_;
};

// Tick 1 makes e-1 post 1 and enter its next iteration, and pause and the second start happen
// while it waits there. Monitoring is true again after the second start, so only its stop flag
// makes it end after posting 2. Meanwhile the e-2 task keeps ticking, and a stop followed by one
// tick ends it.
TEST(TrackingCommands, StartPauseStartLeavesExactlyOneTaskPostingUnderTheSecondId) {
    LockstepTasks tasks;
    {
        CommandFixture fixture(tasks.starter());
        fixture.invoke("start_monitoring_with_credentials", {{"employeeId", "e-1"}});
        tasks.tick();
        tasks.wait_until_in_iteration();
        // Pause and start again before the first task reaches its next loop head.
        fixture.invoke("pause_monitoring");
        fixture.invoke("start_monitoring_with_credentials", {{"employeeId", "e-2"}});
        for (int i = 0; i < 4; ++i) {
            tasks.tick();
        }
        EXPECT_EQ(tasks.ended(), (std::vector<bool>{true, false}));
        // The first task finishes the iteration it was in (tick 2) and posts nothing after it.
        std::vector<int> first_task_ticks;
        for (const auto& [tick, id] : tasks.posts()) {
            if (id == "e-1") {
                first_task_ticks.push_back(tick);
            }
        }
        EXPECT_EQ(first_task_ticks, (std::vector<int>{1, 2}));
        EXPECT_EQ(fixture.config_content(), R"({"employee_id":"e-2"})");

        fixture.invoke("stop_monitoring_and_logout");
        tasks.tick();
        EXPECT_EQ(tasks.ended(), (std::vector<bool>{true, true}));
    }
}

// The fixture is declared after tasks, so it is destroyed first; the final tick lets the task
// leave its iteration and end at the loop head.
TEST(TrackingCommands, PauseAnswersWithoutWaitingForTheTaskToEnd) {
    LockstepTasks tasks;
    CommandFixture fixture(tasks.starter());
    fixture.invoke("start_monitoring_with_credentials", {{"employeeId", "e-1"}});
    tasks.wait_until_in_iteration();
    // No tick is given: the task is stuck in its iteration, and pause must not wait for it.
    expect_null_answer(fixture.invoke("pause_monitoring"));
    EXPECT_EQ(tasks.ended(), std::vector<bool>{false});
    tasks.tick();
    EXPECT_EQ(tasks.ended(), std::vector<bool>{true});
}

}  // namespace
}  // namespace tavrin::commands

// Runs against the real (wine) desktop: a window of this test is put in front and sampled, and
// synthesised input moves the last-input time.
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "monitor/sample_tick.hpp"
#include "platform/foreground_sampler.hpp"
#include "platform/idle_source.hpp"
#include "platform/win32/foreground_window.hpp"

namespace tavrin {
namespace {

class TestWindow {
  public:
    explicit TestWindow(const wchar_t* title) {
        WNDCLASSW window_class{};
        window_class.lpfnWndProc = DefWindowProcW;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.lpszClassName = L"TavrinSamplerTestWindow";
        RegisterClassW(&window_class);  // fails harmlessly when already registered
        window_ = CreateWindowExW(0, window_class.lpszClassName, title, WS_OVERLAPPEDWINDOW, 40, 40,
                                  320, 200, nullptr, nullptr, window_class.hInstance, nullptr);
        ShowWindow(window_, SW_SHOWNORMAL);
        SetForegroundWindow(window_);
        pump_messages();
    }
    ~TestWindow() { DestroyWindow(window_); }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    HWND handle() const { return window_; }

    // Lets the window manager settle: waits until this window is in front (or gives up).
    bool bring_to_front() {
        for (int attempt = 0; attempt < 200 && GetForegroundWindow() != window_; ++attempt) {
            SetForegroundWindow(window_);
            pump_messages();
            Sleep(25);
        }
        return GetForegroundWindow() == window_;
    }

  private:
    static void pump_messages() {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    HWND window_ = nullptr;
};

std::string own_executable_name() {
    wchar_t path[MAX_PATH]{};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring text(path, length);
    text = text.substr(text.find_last_of(L"\\/") + 1);
    return std::string(text.begin(), text.end());  // the test's own name is plain ASCII
}

TEST(ForegroundSampler, SamplesTheProcessAndNonAsciiTitleOfTheWindowInFront) {
    TestWindow window(L"Gr\u00fc\u00dfe \u2013 \u65e5\u672c\u8a9e \U0001F600");
    ASSERT_TRUE(window.bring_to_front());

    const auto sample = make_foreground_sampler()->sample();

    ASSERT_TRUE(sample.has_value());
    EXPECT_EQ(sample->window_title,
              "Gr\xc3\xbc\xc3\x9f"
              "e \xe2\x80\x93 \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e \xf0\x9f\x98\x80");
    EXPECT_EQ(sample->process_name, own_executable_name());
}

TEST(ForegroundSampler, AWindowWithoutTitleGivesTheEmptyTitle) {
    TestWindow window(L"");
    ASSERT_TRUE(window.bring_to_front());

    const auto sample = make_foreground_sampler()->sample();

    ASSERT_TRUE(sample.has_value());
    EXPECT_EQ(sample->window_title, "");
    EXPECT_EQ(sample->process_name, own_executable_name());
}

TEST(ForegroundSampler, ATitleLongerThanTheBufferIsCutAt511Units) {
    const std::wstring long_title(700, L'\u00e9');
    TestWindow window(long_title.c_str());
    ASSERT_TRUE(window.bring_to_front());

    const auto sample = make_foreground_sampler()->sample();

    ASSERT_TRUE(sample.has_value());
    std::string expected;
    for (int i = 0; i < 511; ++i) {
        expected += "\xc3\xa9";
    }
    EXPECT_EQ(sample->window_title, expected);
}

std::wstring own_executable_path() {
    std::wstring path(32768, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return path;
}

// A copy of this test's executable at `path`, started suspended (so none of it runs); ended and
// deleted when destroyed.
class SuspendedCopy {
  public:
    explicit SuspendedCopy(std::wstring path) : path_(std::move(path)) {
        if (!CopyFileW(own_executable_path().c_str(), path_.c_str(), FALSE)) {
            return;
        }
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        std::wstring command = L"\"" + path_ + L"\"";
        started_ = CreateProcessW(path_.c_str(), command.data(), nullptr, nullptr, FALSE,
                                  CREATE_SUSPENDED, nullptr, nullptr, &startup, &process_) != 0;
    }
    ~SuspendedCopy() {
        if (started_) {
            TerminateProcess(process_.hProcess, 0);
            WaitForSingleObject(process_.hProcess, 10000);
            CloseHandle(process_.hThread);
            CloseHandle(process_.hProcess);
        }
        DeleteFileW(path_.c_str());
    }
    SuspendedCopy(const SuspendedCopy&) = delete;
    SuspendedCopy& operator=(const SuspendedCopy&) = delete;

    bool started() const { return started_; }
    DWORD id() const { return process_.dwProcessId; }

    // The length of its image path in device form, read with room to spare.
    std::size_t device_path_units() const {
        std::wstring path(32768, L'\0');
        DWORD size = static_cast<DWORD>(path.size());
        if (!QueryFullProcessImageNameW(process_.hProcess, PROCESS_NAME_NATIVE, path.data(),
                                        &size)) {
            return 0;
        }
        return size;
    }

  private:
    std::wstring path_;
    PROCESS_INFORMATION process_{};
    bool started_ = false;
};

// Image paths are read up to 259 UTF-16 units (a buffer of 260 with the terminating null); a
// longer one gives no name rather than one cut from a shortened path.
TEST(ForegroundSampler, ImagePathsAreReadUpTo259Units) {
    std::wstring temp(MAX_PATH + 1, L'\0');
    temp.resize(GetTempPathW(static_cast<DWORD>(temp.size()), temp.data()));
    const std::wstring base = temp + L"tavrin-image-path-" + std::to_wstring(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryW(base.c_str(), nullptr));
    std::size_t base_units = 0;
    {
        SuspendedCopy probe(base + L"\\p.exe");
        ASSERT_TRUE(probe.started());
        base_units = probe.device_path_units();
    }
    ASSERT_GT(base_units, 0u);
    ASSERT_LT(base_units, 200u);
    for (const std::size_t units : {258u, 259u, 260u, 261u}) {
        // Another directory level of the letters that make up the difference.
        const std::wstring folder = base + L"\\" + std::wstring(units - base_units - 1, L'd');
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        {
            SuspendedCopy copy(folder + L"\\p.exe");
            ASSERT_TRUE(copy.started()) << units;
            ASSERT_EQ(copy.device_path_units(), units);
            const auto name = platform::win32::process_image_file_name(copy.id());
            EXPECT_EQ(name, units <= 259 ? std::optional<std::string>("p.exe") : std::nullopt)
                << units;
        }
        RemoveDirectoryW(folder.c_str());
    }
    RemoveDirectoryW(base.c_str());
}

void move_the_mouse() {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = 3;
    input.mi.dy = 3;
    input.mi.dwFlags = MOUSEEVENTF_MOVE;
    ASSERT_EQ(SendInput(1, &input, sizeof(INPUT)), 1u);
}

// The tracking task's tick with the Windows sampler and idle source: a user at the keyboard is
// counted under the application in front, each title once.
TEST(TrackingTick, CountsTheWindowInFrontUnderItsProcessName) {
    TestWindow window(L"Timesheet – Übersicht");
    ASSERT_TRUE(window.bring_to_front());
    const auto sampler = make_foreground_sampler();
    const auto idle = make_idle_source();
    monitor::ActivityMap activity;

    move_the_mouse();
    monitor::sample_tick(activity, *idle, *sampler);
    move_the_mouse();
    monitor::sample_tick(activity, *idle, *sampler);

    ASSERT_EQ(activity.size(), 1u);
    const auto& entry = activity.at(own_executable_name());
    EXPECT_EQ(entry.seconds, 10u);
    EXPECT_EQ(entry.titles, std::vector<std::string>{"Timesheet \xe2\x80\x93 \xc3\x9c"
                                                     "bersicht"});
}

TEST(IdleSource, SynthesisedInputMovesTheLastInputTimeToNow) {
    const auto idle = make_idle_source();
    const DWORD before_input = GetTickCount();

    move_the_mouse();
    const auto ticks = idle->read();

    ASSERT_TRUE(ticks.has_value());
    EXPECT_GE(ticks->last_input_tick, before_input);
    EXPECT_GE(ticks->tick_count, ticks->last_input_tick);
}

TEST(IdleSource, ReadsTheSystemTickCount) {
    const DWORD before = GetTickCount();
    const auto ticks = make_idle_source()->read();
    const DWORD after = GetTickCount();

    ASSERT_TRUE(ticks.has_value());
    EXPECT_GE(ticks->tick_count, before);
    EXPECT_LE(ticks->tick_count, after);
}

}  // namespace
}  // namespace tavrin

// This test program carries no resources at all.
#include <gtest/gtest.h>

#include "platform/win32/default_window_icon.hpp"

namespace tavrin::platform::win32 {
namespace {

TEST(DefaultWindowIcon, NoneWhenTheExecutableHasNoIconGroup) {
    EXPECT_FALSE(load_default_window_icon().has_value());
}

}  // namespace
}  // namespace tavrin::platform::win32

#include "presentation/start_folder.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

TEST(DefaultStartFolder, IsTheGamesMapsFolder) {
    EXPECT_EQ(defaultStartFolder(""), "");
    EXPECT_EQ(defaultStartFolder("/games/wc3"), "/games/wc3/Maps");
    EXPECT_EQ(defaultStartFolder("/games/wc3/"), "/games/wc3/Maps");
}

} // namespace
} // namespace tolvane

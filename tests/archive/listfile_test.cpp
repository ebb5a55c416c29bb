/*
 * Checks that listfileNames cuts a list of member names at line ends, semicolons and zero bytes,
 * drops the empty pieces and keeps the spaces and backslashes inside a name.
 */
#include "archive/listfile.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

TEST(ListfileNames, SplitsAtLineEndsSemicolonsAndZeros) {
    const std::pair<std::string, std::vector<std::string>> Cases[] = {
        {"", {}},
        {"war3map.w3i", {"war3map.w3i"}},
        {"war3map.w3i\r\nUnits\\a b.txt\r\n", {"war3map.w3i", "Units\\a b.txt"}},
        {"a;b\n\n\nc\rd", {"a", "b", "c", "d"}},
        {std::string("a\0b", 3), {"a", "b"}},
    };
    for (const auto& [text, names] : Cases) {
        EXPECT_EQ(listfileNames(std::vector<uint8_t>(text.begin(), text.end())), names) << text;
    }
}

} // namespace
} // namespace tolvane

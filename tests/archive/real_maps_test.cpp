/*
 * Opens real map archives from a shared folder and checks that the names in each one's own
 * listfile can be read whole.
 */
#include "archive/archive.h"
#include "archive/listfile.h"
#include "tests/support/archive_builder.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tolvane::test {
namespace {

using RealMaps = ArchiveTest;

TEST_F(RealMaps, EveryListedMemberReadsWhole) {
    const auto maps = sharedMapFiles();
    // Without maps the loop would check nothing and still pass, so the test reports itself as
    // skipped instead.
    if (maps.empty()) {
        GTEST_SKIP() << "no real maps folder";
    }
    for (const auto& map : maps) {
        const std::optional<Bytes> listfile = readWholeMember(map, "(listfile)");
        ASSERT_TRUE(listfile.has_value()) << map;
        const std::vector<std::string> names = listfileNames(*listfile);
        EXPECT_FALSE(names.empty()) << map;
        for (const std::string& name : names) {
            EXPECT_TRUE(readWholeMember(map, name).has_value()) << map << ": " << name;
        }
        const std::optional<Bytes> info = readWholeMember(map, "war3map.w3i");
        ASSERT_TRUE(info.has_value()) << map;
        // A member that opens but comes back nearly empty fails here.
        EXPECT_GT(info->size(), 16u) << map;
    }
}

} // namespace
} // namespace tolvane::test

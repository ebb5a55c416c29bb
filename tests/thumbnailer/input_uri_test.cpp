/*
 * Checks how localPathOf turns a thumbnailer's input argument into a local path. Text without the
 * file scheme comes back unchanged, a file URI loses its scheme and host and has its escapes
 * decoded, and a URI that cannot name a local file gives nullopt.
 */
#include "thumbnailer/input_uri.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace tolvane {
namespace {

struct UriCase {
    std::string input;
    std::optional<std::string> expected;
};

TEST(InputUriTest, PathsStandAndFileUrisAreDecoded) {
    // Escapes are decoded once and bytewise: %25 becomes a plain "%", and %C3%A4 becomes the two
    // UTF-8 bytes of one letter. A space is fine in a plain path but has to be escaped in a URI,
    // so "a b" is refused only there.
    const std::vector<UriCase> cases = {
        {"/maps/(2)Booty Bay.w3m", "/maps/(2)Booty Bay.w3m"},
        {"relative/map.w3x", "relative/map.w3x"},
        {"http://example.org/map.w3x", "http://example.org/map.w3x"}, // a (relative) path
        {"file:///maps/map.w3x", "/maps/map.w3x"},
        {"file:///maps/%282%29Booty%20Bay.w3m", "/maps/(2)Booty Bay.w3m"},
        {"file:///maps/heldenk%C3%A4mpfe-pvp.w3x", "/maps/heldenk\xC3\xA4mpfe-pvp.w3x"},
        {"FILE:///maps/a%25b.w3x", "/maps/a%b.w3x"},
        {"file://localhost/maps/map.w3x", "/maps/map.w3x"},
        {"file://LocalHost/maps/map.w3x", "/maps/map.w3x"},
        {"file:/maps/map.w3x", "/maps/map.w3x"},
        {"file:///maps/sub/", "/maps/sub/"},
        // Refused: another host, an escaped "/" or zero byte, a query or fragment, no URI.
        {"file://otherhost/maps/map.w3x", std::nullopt},
        {"file:///maps/a%2Fb.w3x", std::nullopt},
        {"file:///maps/a%00b.w3x", std::nullopt},
        {"file:///maps/map.w3x?x=1", std::nullopt},
        {"file:///maps/map.w3x#top", std::nullopt},
        {"file:///maps/a b.w3x", std::nullopt},
    };
    for (const UriCase& test : cases) {
        EXPECT_EQ(localPathOf(test.input), test.expected) << test.input;
    }
}

} // namespace
} // namespace tolvane

/*
 * Checks how text and paths are made fit for output: control characters come back as visible
 * escapes, and a path with invalid UTF-8 gets a second field holding its raw bytes.
 */
#include "cli/output_text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace tolvane::test {
namespace {

TEST(VisibleText, ControlCharactersAreShownAndNeverSent) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain\ttext\n", "plain\ttext\n"},
        {"\x1B]0;title\x07", "\\x1B]0;title\\x07"},
        {"clear\x1B[2J", "clear\\x1B[2J"},
        {"del\x7F", "del\\x7F"},
        {"csi \xC2\x9B"
         "2J",
         "csi \\u009B2J"},
        {"line\r\nnext", "line\nnext"},
        {"lone\rcr", "lone\\x0Dcr"},
        {"caf\xC3\xA9 \xE9", "caf\xC3\xA9 \xE9"}, // UTF-8 and other bytes kept as they are
    };
    for (const auto& [text, shown] : cases) {
        EXPECT_EQ(cli::visibleText(text), shown) << text;
    }
}

TEST(PutPath, APathThatIsNoUtf8KeepsItsBytesInHex) {
    nlohmann::json object;
    cli::putPath(object, "file", "/maps/caf\xC3\xA9.w3x");
    EXPECT_EQ(object, nlohmann::json({{"file", "/maps/caf\xC3\xA9.w3x"}}));

    nlohmann::json odd;
    cli::putPath(odd, "file", "/m/\xE9\x01.w3x");
    EXPECT_EQ(odd["file"], "/m/\xEF\xBF\xBD\x01.w3x");
    // 0xE9 is no valid UTF-8 here, so "file" holds U+FFFD (EF BF BD) in its place and cannot give
    // the path back; the hex keeps each byte, 0xE9 as e9 and 0x01 as 01.
    EXPECT_EQ(odd["fileBytes"], "2f6d2fe9012e773378");
}

} // namespace
} // namespace tolvane::test

#include "platform/visible_text.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace tolvane {
namespace {

struct ShownCase {
    std::string text;
    std::string oneLine;  // LineBreaks::Shown
    std::string ownLines; // LineBreaks::Kept
};

TEST(VisibleText, ControlsAndBytesThatAreNoUtf8AreShownAndNeverSent) {
    const std::vector<ShownCase> cases = {
        {"plain caf\xC3\xA9", "plain caf\xC3\xA9", "plain caf\xC3\xA9"},
        {"\x1B]0;title\x07", "\\x1B]0;title\\x07", "\\x1B]0;title\\x07"},
        {"clear\x1B[2J", "clear\\x1B[2J", "clear\\x1B[2J"},
        {std::string("nul\0x", 5), "nul\\x00x", "nul\\x00x"},
        {"del\x7F", "del\\x7F", "del\\x7F"},
        {"csi \xC2\x9B"
         "2J",
         "csi \\u009B2J", "csi \\u009B2J"},
        {"nel\xC2\x85", "nel\\u0085", "nel\\u0085"},
        {"nbsp\xC2\xA0", "nbsp\xC2\xA0", "nbsp\xC2\xA0"}, // U+00A0 is no control
        {"lone \x9B"
         "2J",
         "lone \\x9B2J", "lone \\x9B2J"},
        {"caf\xE9", "caf\\xE9", "caf\\xE9"},
        {"a\tb", "a\\x09b", "a\tb"},
        {"a\nb", "a\\x0Ab", "a\nb"},
        {"line\r\nnext", "line\\x0D\\x0Anext", "line\nnext"},
        {"lone\rcr", "lone\\x0Dcr", "lone\\x0Dcr"},
        {"\n-loadfile\n", "\\x0A-loadfile\\x0A", "\n-loadfile\n"},
        {"C:\\Maps\\a.w3x", "C:\\Maps\\a.w3x", "C:\\Maps\\a.w3x"},
        {"caf\\xE9", "caf\\\\xE9", "caf\\\\xE9"},
        {"csi\\u009B", "csi\\\\u009B", "csi\\\\u009B"},
        {"a\\\\b", "a\\\\\\b", "a\\\\\\b"},
        {"a\\\x1B", "a\\\\\\x1B", "a\\\\\\x1B"},
        {"end\\", "end\\", "end\\"},
    };
    for (const ShownCase& c : cases) {
        EXPECT_EQ(visibleText(c.text), c.oneLine) << testing::PrintToString(c.text);
        EXPECT_EQ(visibleText(c.text, LineBreaks::Kept), c.ownLines)
            << testing::PrintToString(c.text);
    }
}

TEST(VisibleText, NoTwoTextsOfOneLineLookTheSame) {
    const std::vector<std::string> texts = {
        "\xE9",    "\\xE9", "\\\\xE9", "\\\xE9", "\x1B", "\\x1B", "\xC2\x9B",
        "\\u009B", "\x9B",  "\\",      "\\\\",   "\t",   "\\x09", "\r\n",
        "\n",      "\\\n",  "\\x0A",   "x",      "\\x",  "\\u00", "\\u00G1",
    };
    std::set<std::string> shown;
    for (const std::string& text : texts) {
        shown.insert(visibleText(text));
    }
    EXPECT_EQ(shown.size(), texts.size());
}

TEST(ControlCharacterLength, CountsC0DeleteAndC1WrittenAsUtf8) {
    const std::pair<std::string, size_t> cases[] = {
        {"\x01", 1},     {"\x1F", 1},     {"\x7F", 1}, {" ", 0},    {"\xC2\x80", 2},
        {"\xC2\x9F", 2}, {"\xC2\xA0", 0}, {"\x9B", 0}, {"\xC2", 0}, {"\xC3\xA9", 0},
    };
    for (const auto& [text, length] : cases) {
        EXPECT_EQ(controlCharacterLength(text, 0), length) << testing::PrintToString(text);
    }
}

} // namespace
} // namespace tolvane

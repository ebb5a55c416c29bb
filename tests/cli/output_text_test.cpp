#include "cli/output_text.h"
#include "tests/support/language_guard.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>

namespace tolvane::test {
namespace {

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

TEST(TilesetNameJson, OneLetterOfTheGameIsNamedInEnglishInEveryLanguageAndAnythingElseIsNull) {
    for (const char* language : {"fr", "en"}) {
        const LanguageGuard shown(language);
        ASSERT_TRUE(shown.used()) << language;
        EXPECT_EQ(cli::tilesetNameJson("J"), "Dalaran Ruins") << language;
        EXPECT_EQ(cli::tilesetNameJson("L"), "Lordaeron Summer") << language;
    }
    for (const char* letters : {"", "l", "JX"}) {
        EXPECT_TRUE(cli::tilesetNameJson(letters).is_null()) << letters;
    }
}

} // namespace
} // namespace tolvane::test

#include "play/install_path.h"
#include "tests/support/environment_guard.h"
#include "tests/support/test_paths.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace tolvane {
namespace {

namespace fs = std::filesystem;

// A Wine prefix in a temporary folder: drive_c, the dosdevices link of drive C, and a user.reg
// written by the test.
class WinePrefix : public testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(prefix / "drive_c/Program Files/Warcraft III/Maps");
        fs::create_directories(prefix / "dosdevices");
        fs::create_directory_symlink("../drive_c", prefix / "dosdevices/c:");
    }

    void writeUserReg(const std::string& body) {
        std::ofstream(prefix / "user.reg", std::ios::binary)
            << "WINE REGISTRY Version 2\n;; All keys relative to "
               "\\\\User\\\\S-1-5-21-0-0-0-1000\n\n"
               "#arch=win32\n\n[Software\\\\Wine] 1690000000\n\"InstallPath\"=\"D:\\\\wrong\"\n\n"
            << body;
    }

    test::TempDir folder;
    fs::path prefix = fs::canonical(folder.path());
    std::string game = (prefix / "drive_c/Program Files/Warcraft III").string();
};

TEST_F(WinePrefix, InstallPathBecomesThePrefixPath) {
    const std::pair<std::string, std::string> cases[] = {
        {"[Software\\\\Blizzard Entertainment\\\\Warcraft III] 1690000000\n#time=1d9\n"
         "\"InstallPath\"=\"C:\\\\Program Files\\\\Warcraft III\"\n",
         game},
        // Names match without regard to case, a trailing separator goes, CR LF lines.
        {"[software\\\\blizzard entertainment\\\\warcraft iii] 1\r\n"
         "\"Program\"=\"c:\\\\x.exe\"\r\n\"installpath\"=\"c:\\\\Program Files\\\\Warcraft "
         "III\\\\\"\r\n",
         game},
        // An expandable string, and escaped characters.
        {"[Software\\\\Blizzard Entertainment\\\\Warcraft III] 1\n"
         "\"InstallPath\"=str(2):\"C:\\\\Program Files\\\\J\\x00e9u \\\"x\\\"\"\n",
         (prefix / "drive_c/Program Files/J\xc3\xa9u \"x\"").string()},
        // A character past U+FFFF, written as its two UTF-16 halves, and an octal escape.
        {"[Software\\\\Blizzard Entertainment\\\\Warcraft III] 1\n"
         "\"InstallPath\"=\"C:\\\\Games \\xd83c\\xdfae\\101\"\n",
         (prefix / "drive_c/Games \xf0\x9f\x8e\xae"
                   "A")
             .string()},
    };
    for (const auto& [body, expected] : cases) {
        writeUserReg(body);
        EXPECT_EQ(gameInstallPath(prefix.string()), expected) << body;
    }
}

TEST_F(WinePrefix, DriveCWithoutALinkIsTheDriveFolder) {
    fs::remove(prefix / "dosdevices/c:");
    writeUserReg("[Software\\\\Blizzard Entertainment\\\\Warcraft III] 1\n"
                 "\"InstallPath\"=\"C:\\\\Games\"\n");
    EXPECT_EQ(gameInstallPath(prefix.string()), (prefix / "drive_c/Games").string());
}

TEST_F(WinePrefix, AnythingMissingGivesNothing) {
    EXPECT_EQ(gameInstallPath(prefix.string()), ""); // no user.reg
    const std::string cases[] = {
        "", // no key
        "[Software\\\\Blizzard Entertainment\\\\Warcraft III] 1\n\"Other\"=\"C:\\\\x\"\n",
        "[Software\\\\Blizzard Entertainment\\\\Warcraft III] 1\n\"InstallPath\"=dword:00000001\n",
        "[Software\\\\Blizzard Entertainment\\\\Warcraft III] "
        "1\n\"InstallPath\"=\"\\\\\\\\server\"\n",
        "[Software\\\\Blizzard Entertainment\\\\Warcraft III] 1\n\"InstallPath\"=\"E:\\\\Games\"\n",
        "[Software\\\\Blizzard Entertainment\\\\Warcraft III] "
        "1\n\"InstallPath\"=\"C:\\\\unterminated\n",
    };
    for (const std::string& body : cases) {
        writeUserReg(body);
        EXPECT_EQ(gameInstallPath(prefix.string()), "") << body;
    }
    EXPECT_EQ(gameInstallPath(""), "");
}

TEST_F(WinePrefix, WindowsPathsResolveAsWindowsResolvesThem) {
    const fs::path elsewhere = prefix / "elsewhere";
    fs::create_directories(elsewhere / "disc");
    fs::create_directory_symlink(elsewhere / "disc", prefix / "dosdevices/d:");
    fs::create_directory_symlink("/", prefix / "dosdevices/z:");
    const std::string driveC = (prefix / "drive_c").string();
    const std::string driveD = (elsewhere / "disc").string();
    const std::pair<std::string, std::string> cases[] = {
        {"C:\\..\\..\\out\\game", driveC + "/out/game"}, // ".." stops at the drive's root
        {"C:\\Games\\..\\..\\..\\x", driveC + "/x"},
        {"C:\\a\\.\\b\\\\c\\..\\d\\", driveC + "/a/b/d"},
        {"c:/Games/W3", driveC + "/Games/W3"},
        {"C:", driveC},
        {"C:\\..", driveC},
        {"D:\\..\\Games", driveD + "/Games"}, // a drive maps through dosdevices
        {"Z:\\..\\home\\ann", "/home/ann"},
        {"E:\\Games", ""}, // a drive the prefix does not map
        {"\\\\server\\share", ""},
        {"..\\Games", ""},
    };
    for (const auto& [windowsPath, expected] : cases) {
        EXPECT_EQ(prefixPathOf(prefix.string(), windowsPath), expected) << windowsPath;
    }
}

TEST_F(WinePrefix, OnlyTheStartOfAHugeUserRegIsRead) {
    constexpr size_t Bound = size_t{16} << 20;
    const std::string key = "[Software\\\\Blizzard Entertainment\\\\Warcraft III] 1\n";
    const std::string value = "\"InstallPath\"=\"C:\\\\Program Files\\\\Warcraft III\"\n";
    // Filler lines of another key up to `at` bytes into the file, then the game's key, then
    // more filler past the bound.
    const auto writeWith = [&](size_t at) {
        std::string file = "WINE REGISTRY Version 2\n[Software\\\\Other] 1\n";
        const std::string filler = "\"Filler\"=\"" + std::string(100, 'x') + "\"\n";
        while (file.size() + filler.size() <= at) {
            file += filler;
        }
        file.append(at - file.size(), ';');
        file += "\n" + key + value;
        file.append(Bound + 1000 - std::min(file.size(), Bound), '\n');
        std::ofstream(prefix / "user.reg", std::ios::binary) << file;
    };
    writeWith(Bound - 1000);
    EXPECT_EQ(gameInstallPath(prefix.string()), game) << "the key within the bound";
    // Cut by the bound, the value's line is an unclosed text: no value, never a shorter path.
    writeWith(Bound - key.size() - value.size() / 2);
    EXPECT_EQ(gameInstallPath(prefix.string()), "");
    writeWith(Bound + 10);
    EXPECT_EQ(gameInstallPath(prefix.string()), "") << "the key past the bound";
}

TEST(WinePrefixLocation, EnvironmentFirstThenHome) {
    const char* savedPrefix = std::getenv("WINEPREFIX");
    const std::string restorePrefix = savedPrefix ? savedPrefix : "";
    ::setenv("WINEPREFIX", "/somewhere/prefix", 1);
    EXPECT_EQ(winePrefix(), "/somewhere/prefix");
    ::unsetenv("WINEPREFIX");
    {
        test::EnvironmentGuard home("HOME", "/home/ann");
        EXPECT_EQ(winePrefix(), "/home/ann/.wine");
        home.set("relative");
        EXPECT_EQ(winePrefix(), ""); // never a prefix under the current folder
    }
    if (savedPrefix) {
        ::setenv("WINEPREFIX", restorePrefix.c_str(), 1);
    }
}

} // namespace
} // namespace tolvane

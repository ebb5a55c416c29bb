#include "presentation/window_title.h"

#include <gtest/gtest.h>
#include <string>

namespace tolvane {
namespace {

TEST(WindowTitle, NamesTheMapShownElseTheFolder) {
    struct Case {
        const char* folder;
        const char* mapFile; // null: no map shown
        const char* mapName;
        const char* title;
    };
    const Case cases[] = {
        {"/home/ann/Maps", "Hero.w3x", "Hero Arena v2", "Hero Arena v2 — Tolvane"},
        // One line whatever the name's blanks and line breaks.
        {"/home/ann/Maps", "Hero.w3x", "Hero\r\nArena \t v2", "Hero Arena v2 — Tolvane"},
        // A map without a name of its own, or whose name cannot be read, by its file name.
        {"/home/ann/Maps", "No name.w3x", "", "No name.w3x — Tolvane"},
        {"/home/ann/Maps", "Cut.w3m", "?", "Cut.w3m — Tolvane"},
        {"/home/ann/Maps", "Blank.w3x", " \r\n ", "Blank.w3x — Tolvane"},
        // A file name as every list shows it.
        {"/home/ann/Maps", "caf\xE9.w3x", "", "caf\\xE9.w3x — Tolvane"},
        // No map: the folder by its own name, the root as itself.
        {"/home/ann/Maps", nullptr, "?", "Maps — Tolvane"},
        {"/home/ann/Cartes \xC3\xA9t\xC3\xA9", nullptr, "?", "Cartes été — Tolvane"},
        {"/", nullptr, "?", "/ — Tolvane"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mainWindowTitle(c.folder, c.mapFile, c.mapName), c.title)
            << c.folder << " " << (c.mapFile == nullptr ? "(none)" : c.mapFile);
    }
    EXPECT_EQ(windowTitle("Catalogue"), "Catalogue — Tolvane");
    EXPECT_EQ(windowTitle(""), "Tolvane");
}

} // namespace
} // namespace tolvane

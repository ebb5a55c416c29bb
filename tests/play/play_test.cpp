#include "platform/profile.h"
#include "play/play.h"
#include "tests/support/fake_game.h"
#include "tests/support/file_contents.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace tolvane {
namespace {

namespace fs = std::filesystem;
using test::FakeGame;
using test::readFile;
using test::writeFile;

// The names of the files of folder, sorted; none when it does not exist.
std::vector<std::string> filesOf(const fs::path& folder) {
    // With the error_code form, a folder that cannot be opened gives an end iterator instead of an
    // exception, so a plain file in its place also yields no names. The sort is needed because
    // directory order is unspecified.
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A map outside the game's folder, in the fixture's collection.
fs::path collectionMap(const FakeGame& game, const std::string& name,
                       const std::string& content = "HM3W map") {
    fs::create_directories(game.root() / "collection");
    writeFile(game.root() / "collection" / name, content);
    return game.root() / "collection" / name;
}

TEST(FindingTheGame, EachLayoutGivesItsProgramAndOnlyTheCurrentGameGetsLaunch) {
    const struct {
        std::string executable;
        bool launch;
    } layouts[] = {
        {"_retail_/x86_64/Warcraft III.exe", true},
        {"x86_64/Warcraft III.exe", false},
        {"Warcraft III.exe", false},
        {"Frozen Throne.exe", false},
        {"war3.exe", false},
        {"WAR3.EXE", false}, // names match without regard to case, as the game's own do
    };
    for (const auto& layout : layouts) {
        FakeGame game(layout.executable);
        const fs::path map = collectionMap(game, "Arena.w3x");
        PlayPlan plan;
        PlayError error;
        ASSERT_TRUE(preparePlay(map, {}, plan, error)) << layout.executable;
        const PlayCommand command = playCommand(plan);
        // The order is wine, program, -launch where needed, -loadfile, map. The _retail_ layout
        // therefore gives five arguments and the others four. The map's place is written with
        // backslashes and relative to the game's folder, even though no copy exists there yet.
        std::vector<std::string> expected = {(game.bin() / "wine").string(),
                                             (game.gameFolder() / layout.executable).string()};
        if (layout.launch) {
            expected.emplace_back("-launch");
        }
        expected.insert(expected.end(), {"-loadfile", "Maps\\Download\\Arena.w3x"});
        EXPECT_EQ(command.arguments, expected) << layout.executable;
        EXPECT_EQ(command.environment,
                  std::vector<std::string>{"WINEPREFIX=" + game.prefix().string()});
        // The working folder is the install folder itself, also when the program lies deeper, as
        // in x86_64.
        EXPECT_EQ(command.workingFolder, game.gameFolder().string());
        EXPECT_FALSE(fs::exists(game.download())) << "planning copies nothing";
    }
}

TEST(FindingTheGame, TheCurrentGameIsPreferredToAnOlderProgramBesideIt) {
    FakeGame game("war3.exe");
    // Both programs are now present, so the result depends on the order of preference and not on
    // which one exists. The launch flag must go with the program chosen.
    fs::create_directories(game.gameFolder() / "_retail_/x86_64");
    writeFile(game.gameFolder() / "_retail_/x86_64/Warcraft III.exe", "");
    const GameInstall found = findGameExecutable(game.gameFolder());
    EXPECT_EQ(found.executable, (game.gameFolder() / "_retail_/x86_64/Warcraft III.exe").string());
    EXPECT_TRUE(found.needsLaunchFlag);
}

TEST(MapPlace, TheGameGetsTheMapUnderItsFolderCopiedOnceAndNothingOverwritten) {
    const std::string content = "HM3W the map";
    const struct {
        const char* name;
        std::function<fs::path(const FakeGame&)> setUp; // gives the map to play
        std::string loadFile;
        std::vector<std::pair<std::string, std::string>> download; // afterwards, name: content
    } cases[] = {
        {"inside Maps",
         [&](const FakeGame& game) {
             fs::create_directories(game.gameFolder() / "Maps/Frozen Throne");
             writeFile(game.gameFolder() / "Maps/Frozen Throne/Arena.w3x", content);
             return game.gameFolder() / "Maps/Frozen Throne/Arena.w3x";
         },
         "Maps\\Frozen Throne\\Arena.w3x",
         {}},
        {"Maps a link to the collection",
         [&](const FakeGame& game) {
             const fs::path map = collectionMap(game, "Arena.w3x", content);
             fs::remove(game.gameFolder() / "Maps");
             fs::create_directory_symlink(map.parent_path(), game.gameFolder() / "Maps");
             return map;
         },
         "Maps\\Arena.w3x",
         {}},
        {"outside",
         [&](const FakeGame& game) { return collectionMap(game, "Arena.w3x", content); },
         "Maps\\Download\\Arena.w3x",
         {{"Arena.w3x", content}}},
        {"the same content already in Download",
         [&](const FakeGame& game) {
             fs::create_directories(game.download());
             writeFile(game.download() / "Arena.w3x", content);
             return collectionMap(game, "Arena.w3x", content);
         },
         "Maps\\Download\\Arena.w3x",
         {{"Arena.w3x", content}}},
        {"another file of that name in Download",
         [&](const FakeGame& game) {
             fs::create_directories(game.download());
             writeFile(game.download() / "Arena.w3x", "HM3W another map");
             return collectionMap(game, "Arena.w3x", content);
         },
         "Maps\\Download\\Arena (2).w3x",
         {{"Arena (2).w3x", content}, {"Arena.w3x", "HM3W another map"}}},
        {"a link that leads nowhere under the map's name",
         [&](const FakeGame& game) {
             fs::create_directories(game.download());
             fs::create_symlink(game.root() / "gone.w3x", game.download() / "Arena.w3x");
             return collectionMap(game, "Arena.w3x", content);
         },
         "Maps\\Download\\Arena (2).w3x",
         {{"Arena (2).w3x", content}, {"Arena.w3x", ""}}},
        {"a link to the map itself under its name",
         [&](const FakeGame& game) {
             const fs::path map = collectionMap(game, "Arena.w3x", content);
             fs::create_directories(game.download());
             fs::create_symlink(map, game.download() / "Arena.w3x");
             return map;
         },
         "Maps\\Download\\Arena (2).w3x",
         {{"Arena (2).w3x", content}, {"Arena.w3x", content}}},
        {"Maps a link, the map elsewhere",
         [&](const FakeGame& game) {
             fs::create_directories(game.root() / "shared maps/Download");
             fs::remove(game.gameFolder() / "Maps");
             fs::create_directory_symlink(game.root() / "shared maps", game.gameFolder() / "Maps");
             return collectionMap(game, "Arena.w3x", content);
         },
         "Maps\\Download\\Arena.w3x",
         {{"Arena.w3x", content}}},
        {"Download a link to another folder of Maps",
         [&](const FakeGame& game) {
             fs::create_directories(game.gameFolder() / "Maps/Fetched");
             fs::create_directory_symlink("Fetched", game.download());
             return collectionMap(game, "Arena.w3x", content);
         },
         "Maps\\Download\\Arena.w3x",
         {{"Arena.w3x", content}}},
    };
    for (const auto& each : cases) {
        FakeGame game;
        const fs::path map = each.setUp(game);
        PlayError error;
        ASSERT_TRUE(playMap(map, {}, error)) << each.name << ": " << playErrorMessage(error);
        const std::vector<test::WineRun> runs = game.waitForRuns();
        ASSERT_EQ(runs.size(), 1u) << each.name;
        const std::vector<std::string> expected = {
            (game.gameFolder() / "Warcraft III.exe").string(), "-loadfile", each.loadFile};
        EXPECT_EQ(runs[0].arguments, expected) << each.name;
        std::vector<std::pair<std::string, std::string>> download;
        for (const std::string& name : filesOf(game.download())) {
            const fs::path file = game.download() / name;
            download.emplace_back(name, fs::exists(file) ? readFile(file) : "");
        }
        EXPECT_EQ(download, each.download) << each.name;
        EXPECT_EQ(readFile(map), content) << each.name;
    }
}

// The regular files under folder, each "path: content", sorted; links left out.
std::vector<std::string> treeOf(const fs::path& folder) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file() && !entry.is_symlink()) {
            files.push_back(entry.path().lexically_relative(folder).string() + ": " +
                            readFile(entry.path()));
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// A folder map in the collection, with a file in a subfolder and a link out of it.
fs::path collectionFolderMap(const FakeGame& game, const std::string& script = "main") {
    const fs::path map = game.root() / "collection" / "Arena.w3x";
    fs::create_directories(map / "war3mapImported");
    writeFile(map / "war3map.w3i", "info");
    writeFile(map / "war3map.j", script);
    writeFile(map / "war3mapImported" / "Hero.mdx", "hero");
    fs::create_symlink(game.root() / "secret.txt", map / "secret.txt");
    return map;
}

TEST(MapPlace, AFolderMapIsCopiedWholeOnceWithoutItsLinks) {
    const std::vector<std::string> arena = {"war3map.j: main", "war3map.w3i: info",
                                            "war3mapImported/Hero.mdx: hero"};
    const struct {
        const char* name;
        std::function<fs::path(const FakeGame&)> setUp;
        std::string loadFile;
        std::vector<std::string> download; // the names in Download afterwards
    } cases[] = {
        {"outside",
         [](const FakeGame& game) { return collectionFolderMap(game); },
         "Maps\\Download\\Arena.w3x",
         {"Arena.w3x"}},
        {"the same folder map in Download already",
         [](const FakeGame& game) {
             const fs::path map = collectionFolderMap(game);
             fs::create_directories(game.download());
             // Its link copied as a link: no member, whatever it leads to.
             fs::copy(map, game.download() / "Arena.w3x",
                      fs::copy_options::recursive | fs::copy_options::copy_symlinks);
             return map;
         },
         "Maps\\Download\\Arena.w3x",
         {"Arena.w3x"}},
        {"another folder map of that name in Download",
         [](const FakeGame& game) {
             collectionFolderMap(game, "other");
             fs::create_directories(game.download());
             fs::rename(game.root() / "collection" / "Arena.w3x", game.download() / "Arena.w3x");
             return collectionFolderMap(game);
         },
         "Maps\\Download\\Arena (2).w3x",
         {"Arena (2).w3x", "Arena.w3x"}},
        {"inside Maps",
         [](const FakeGame& game) {
             const fs::path map = collectionFolderMap(game);
             fs::rename(map, game.gameFolder() / "Maps" / "Arena.w3x");
             return game.gameFolder() / "Maps" / "Arena.w3x";
         },
         "Maps\\Arena.w3x",
         {}},
    };
    for (const auto& each : cases) {
        FakeGame game;
        writeFile(game.root() / "secret.txt", "secret");
        const fs::path map = each.setUp(game);
        PlayError error;
        ASSERT_TRUE(playMap(map, {}, error)) << each.name << ": " << playErrorMessage(error);
        const std::vector<test::WineRun> runs = game.waitForRuns();
        ASSERT_EQ(runs.size(), 1u) << each.name;
        EXPECT_EQ(runs[0].arguments.back(), each.loadFile) << each.name;
        EXPECT_EQ(filesOf(game.download()), each.download) << each.name;
        if (!each.download.empty()) {
            const fs::path copy = game.download() / each.download.front();
            EXPECT_EQ(treeOf(copy), arena) << each.name;
            EXPECT_EQ(fs::exists(fs::symlink_status(copy / "secret.txt")),
                      std::string(each.name) == "the same folder map in Download already")
                << each.name;
        }
    }
}

TEST(MapPlace, ADownloadFolderThatLeadsOutOfMapsIsRefusedAndNothingIsWrittenThere) {
    const struct {
        const char* name;
        std::function<fs::path(const FakeGame&)> target; // where Download leads, made as needed
    } cases[] = {
        {"a link to a folder elsewhere",
         [](const FakeGame& game) {
             fs::create_directories(game.root() / "elsewhere");
             return game.root() / "elsewhere";
         }},
        {"a link to a folder beside Maps",
         [](const FakeGame& game) {
             fs::create_directories(game.gameFolder() / "Save");
             return game.gameFolder() / "Save";
         }},
        {"a link that leads nowhere", [](const FakeGame& game) { return game.root() / "gone"; }},
    };
    for (const auto& each : cases) {
        FakeGame game;
        const fs::path target = each.target(game);
        fs::create_directory_symlink(target, game.download());
        PlayError error;
        EXPECT_FALSE(playMap(collectionMap(game, "Arena.w3x"), {}, error)) << each.name;
        EXPECT_EQ(error.failure, PlayFailure::DownloadLeaves) << each.name;
        EXPECT_EQ(playErrorMessage(error),
                  "La carte n'est pas copiée dans « " + game.download().string() +
                      " » : c'est un lien qui mène hors du dossier Maps du jeu (ou nulle part), "
                      "où le jeu ne la lirait pas. Remplacez ce lien par un dossier.")
            << each.name;
        EXPECT_TRUE(filesOf(target).empty()) << each.name;
        EXPECT_TRUE(game.runs().empty()) << each.name;
    }
}

TEST(MapPlace, WhenEveryNameIsTakenTheMessageSaysSo) {
    FakeGame game;
    fs::create_directories(game.download());
    fs::create_symlink("nowhere", game.download() / "Arena.w3x");
    for (int n = 2; n <= 1000; ++n) {
        fs::create_symlink("nowhere", game.download() / ("Arena (" + std::to_string(n) + ").w3x"));
    }
    PlayError error;
    EXPECT_FALSE(playMap(collectionMap(game, "Arena.w3x"), {}, error));
    EXPECT_EQ(error.failure, PlayFailure::NoFreeName);
    EXPECT_EQ(error.subject, game.download().string());
    EXPECT_NE(playErrorMessage(error).find("pris par d'autres fichiers ou liens"),
              std::string::npos)
        << playErrorMessage(error);
    EXPECT_EQ(filesOf(game.download()).size(), 1000u);
}

TEST(FindingTheGame, AnInstallPathClimbingAboveItsDriveStaysOnIt) {
    FakeGame game;
    writeFile(game.prefix() / "user.reg",
              "WINE REGISTRY Version 2\n\n[Software\\\\Blizzard Entertainment\\\\Warcraft III] 1\n"
              "\"InstallPath\"=\"C:\\\\..\\\\..\\\\Games\\\\Warcraft III\"\n");
    fs::create_directories(game.prefix() / "../Games/Warcraft III");
    writeFile(game.prefix() / "../Games/Warcraft III/Warcraft III.exe", "");
    PlayError error;
    ASSERT_TRUE(playMap(collectionMap(game, "Arena.w3x"), {}, error)) << playErrorMessage(error);
    ASSERT_EQ(game.waitForRuns().size(), 1u);
    EXPECT_EQ(game.runs()[0].facts.at("PWD"), fs::canonical(game.gameFolder()).string());
    EXPECT_EQ(filesOf(game.download()), std::vector<std::string>{"Arena.w3x"});
    EXPECT_FALSE(fs::exists(game.prefix() / "../Games/Warcraft III/Maps"));
}

TEST(Starting, TheGameRunsOnItsOwnInItsFolderWithThePrefix) {
    FakeGame game;
    // Signals Tolvane blocks or ignores are none of the game's.
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    sigset_t before;
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &blocked, &before), 0);
    const auto ignoredBefore = std::signal(SIGUSR2, SIG_IGN);
    PlayError error;
    const bool started = playMap(collectionMap(game, "Arena.w3x"), {}, error);
    std::signal(SIGUSR2, ignoredBefore);
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    ASSERT_TRUE(started) << playErrorMessage(error);
    const std::vector<test::WineRun> runs = game.waitForRuns();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].facts.at("WINEPREFIX"), game.prefix().string());
    EXPECT_EQ(runs[0].facts.at("PWD"), fs::canonical(game.gameFolder()).string());
    for (const char* stream : {"STDIN", "STDOUT", "STDERR"}) {
        EXPECT_EQ(runs[0].facts.at(stream), "/dev/null") << stream;
    }
    EXPECT_NE(runs[0].facts.at("SID"), std::to_string(::getsid(0))) << "a session of its own";
    EXPECT_EQ(runs[0].facts.at("BLOCKED"), "0000000000000000");
    EXPECT_EQ(runs[0].facts.at("IGNORED"), "0000000000000000");
}

TEST(Starting, TheLauncherAndTheExtraArgumentsOfTheSettingsFrameTheGame) {
    FakeGame game("war3.exe");
    // env is a launcher that runs the rest of its arguments: here the fake wine, from PATH.
    const GameSettings settings{{"env", "WINEDEBUG=-all", "wine"}, {"-window", "-nativefullscr"}};
    PlayPlan plan;
    PlayError error;
    ASSERT_TRUE(preparePlay(collectionMap(game, "Arena.w3x"), settings, plan, error));
    // The launcher takes the place of the wine path that is otherwise put first. Its first word is
    // looked up on PATH, giving /usr/bin/env, while "wine" stays as written for env to find. The
    // extra arguments come after the map.
    EXPECT_EQ(playCommand(plan).arguments,
              (std::vector<std::string>{"/usr/bin/env", "WINEDEBUG=-all", "wine",
                                        (game.gameFolder() / "war3.exe").string(), "-loadfile",
                                        "Maps\\Download\\Arena.w3x", "-window", "-nativefullscr"}));
    ASSERT_TRUE(startPlay(game.root() / "collection/Arena.w3x", plan, error));
    const std::vector<test::WineRun> runs = game.waitForRuns();
    ASSERT_EQ(runs.size(), 1u);
    // env uses up WINEDEBUG=-all and "wine", so the fake wine sees the same list from the program
    // onwards.
    EXPECT_EQ(runs[0].arguments,
              (std::vector<std::string>{(game.gameFolder() / "war3.exe").string(), "-loadfile",
                                        "Maps\\Download\\Arena.w3x", "-window", "-nativefullscr"}));
}

TEST(Starting, NoNameOrSettingRunsAnythingElse) {
    // If any of these passed through a shell, the touch commands would create x, y or z and the rm
    // would empty the home folder. Passed as separate arguments, they are plain text, and the name
    // also has to survive as a file name in Download.
    const std::string names[] = {"$(touch x).w3x", "a\"; rm -rf ~; \".w3x", "`touch y`; *.w3x"};
    for (const std::string& name : names) {
        FakeGame game;
        const GameSettings settings{{}, {"; touch z", "$(touch z)"}};
        PlayError error;
        ASSERT_TRUE(playMap(collectionMap(game, name), settings, error)) << name;
        const std::vector<test::WineRun> runs = game.waitForRuns();
        ASSERT_EQ(runs.size(), 1u) << name;
        const std::vector<std::string> expected = {
            (game.gameFolder() / "Warcraft III.exe").string(), "-loadfile",
            "Maps\\Download\\" + name, "; touch z", "$(touch z)"};
        EXPECT_EQ(runs[0].arguments, expected) << name;
        EXPECT_EQ(filesOf(game.download()), std::vector<std::string>{name});
        EXPECT_TRUE(fs::exists(game.home() / "keep")) << name;
        // A stray touch would write into the working folder of whichever process ran it, so the
        // likely ones are all searched: the game's folder, the map's, the root and the test's own.
        for (const fs::path& folder :
             {game.root(), game.gameFolder(), game.root() / "collection", fs::current_path()}) {
            for (const char* made : {"x", "y", "z"}) {
                EXPECT_FALSE(fs::exists(folder / made)) << name << " made " << folder / made;
            }
        }
    }
}

TEST(Failures, EachSaysItsCauseAndNothingIsCopiedOrStarted) {
    // Each setUp breaks one thing in a game that would otherwise start, so the failure reported
    // can have no other cause. The says column holds a piece of the French message that names the
    // cause or points to the setting to change.
    const struct {
        const char* name;
        std::function<void(FakeGame&, GameSettings&)> setUp;
        PlayFailure failure;
        std::string says; // a piece of the message: the cause, or what to set
    } cases[] = {
        {"no wine on PATH",
         [](FakeGame& game, GameSettings&) { ::setenv("PATH", game.home().c_str(), 1); },
         PlayFailure::NoWine, "« Jeu… »"},
        {"a launcher that is not there",
         [](FakeGame&, GameSettings& settings) { settings.launcher = {"no-such-launcher"}; },
         PlayFailure::LauncherNotFound, "« no-such-launcher »"},
        {"no prefix",
         [](FakeGame& game, GameSettings&) {
             ::setenv("WINEPREFIX", (game.root() / "nowhere").c_str(), 1);
         },
         PlayFailure::NoPrefix, "WINEPREFIX"},
        {"no value in user.reg",
         [](FakeGame& game, GameSettings&) {
             writeFile(game.prefix() / "user.reg", "WINE REGISTRY Version 2\n");
         },
         PlayFailure::NoInstallPath, "InstallPath"},
        {"no program in the install folder",
         [](FakeGame& game, GameSettings&) { fs::remove(game.gameFolder() / "Warcraft III.exe"); },
         PlayFailure::NoExecutable, "war3.exe"},
        {"a missing map",
         [](FakeGame& game, GameSettings&) { fs::remove(game.root() / "collection/Arena.w3x"); },
         PlayFailure::MapUnreadable, "n'existe pas"},
        {"a file where Download should be",
         [](FakeGame& game, GameSettings&) { writeFile(game.download(), "not a folder"); },
         PlayFailure::CopyFailed, "copiée"},
        {"a launcher that cannot run",
         [](FakeGame& game, GameSettings& settings) {
             // The file exists and is executable, so looking up the launcher succeeds and the
             // error appears when the system tries to run it: StartFailed, not LauncherNotFound.
             // Even this late, no map may remain in Download.
             writeFile(game.bin() / "broken", "#!/no/such/interpreter\n");
             fs::permissions(game.bin() / "broken", fs::perms::owner_all);
             settings.launcher = {"broken"};
         },
         PlayFailure::StartFailed, "broken"},
    };
    for (const auto& each : cases) {
        FakeGame game;
        // The map is made before setUp runs, because the missing map case deletes it.
        const fs::path map = collectionMap(game, "Arena.w3x");
        GameSettings settings;
        each.setUp(game, settings);
        PlayError error;
        EXPECT_FALSE(playMap(map, settings, error)) << each.name;
        EXPECT_EQ(error.failure, each.failure) << each.name;
        EXPECT_NE(playErrorMessage(error).find(each.says), std::string::npos)
            << each.name << ": " << playErrorMessage(error);
        const std::vector<std::string> download = filesOf(game.download());
        // Only maps are looked for. Where Download is missing or is a plain file the list is
        // empty, and none_of holds for an empty list.
        EXPECT_TRUE(std::none_of(download.begin(), download.end(), [](const std::string& name) {
            return name.ends_with(".w3x");
        })) << each.name;
        // A game started by mistake would record its run a little later, so checking at once could
        // miss it.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_TRUE(game.runs().empty()) << each.name;
    }
}

TEST(Failures, AReadOnlyGameFolderGivesTheCopysReason) {
    // Root ignores permission bits, so the copy would succeed and there would be no failure to
    // check.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes into a read-only folder";
    }
    FakeGame game;
    fs::create_directories(game.download());
    // Without the write bit the folder can still be entered and listed, so it is creating the copy
    // that fails.
    fs::permissions(game.download(), fs::perms::owner_read | fs::perms::owner_exec);
    PlayError error;
    EXPECT_FALSE(playMap(collectionMap(game, "Arena.w3x"), {}, error));
    // The whole text is compared, to pin down that it names the folder and gives the system's
    // reason as well as the advice.
    EXPECT_EQ(playErrorMessage(error),
              "La carte ne peut pas être copiée dans « " + game.download().string() +
                  " » : accès refusé. Libérez de la place sur le disque ou rendez ce dossier "
                  "modifiable.");
    fs::permissions(game.download(), fs::perms::owner_all);
    EXPECT_TRUE(filesOf(game.download()).empty());
}

TEST(GameSettings, ListsAreStoredItemByItemAndAShorterListDropsTheRest) {
    test::TempDir folder;
    const std::string path = (folder.path() / "Tolvane.ini").string();
    // An entry that is not a game setting, written first to show that both saves below leave it
    // alone.
    ASSERT_TRUE(writeProfileString("_Prefs_", "Path", "/maps", path));
    // The leading space and the "=", ";" and "$" are characters that an ini file or a joined
    // command line could lose or split. The loaded lists must equal the saved ones item by item.
    const GameSettings first{{"/opt/proton/proton", "run"}, {"-window", " lead", "a=b; $(c)"}};
    ASSERT_TRUE(saveGameSettings(path, first));
    EXPECT_EQ(loadGameSettings(path), first);
    // The launcher goes from two items to none and the arguments from three to one. Entries left
    // over from the first save would come back as extra arguments at the next load, so the file
    // itself is searched for their keys too.
    const GameSettings second{{}, {"-nativefullscr"}};
    ASSERT_TRUE(saveGameSettings(path, second));
    EXPECT_EQ(loadGameSettings(path), second);
    const std::string file = readFile(path);
    EXPECT_EQ(file.find("GameLauncher1"), std::string::npos) << file;
    EXPECT_EQ(file.find("GameArgument2"), std::string::npos) << file;
    EXPECT_EQ(getProfileString("_Prefs_", "Path", "", 260, path), "/maps");
}

TEST(GameVersion, TheGamesProgramStatesItAndItIsReadAgainWhenTheProgramChanges) {
    FakeGame game;
    // An empty program states nothing: no version, nothing claimed.
    EXPECT_FALSE(installedGameVersion());

    game.setProgramVersion({1, 26, 0, 6401});
    const auto stamp = fs::last_write_time(game.executable());
    EXPECT_EQ(installedGameVersion(), (VersionNumber{1, 26, 0, 6401}));

    // Another program of the same size and time is taken for the one read.
    game.setProgramVersion({1, 32, 10, 18820});
    fs::last_write_time(game.executable(), stamp);
    EXPECT_EQ(gameProgramVersion(game.executable().string()), (VersionNumber{1, 26, 0, 6401}));
    // Once its time changed, it is read again.
    fs::last_write_time(game.executable(), stamp + std::chrono::seconds(5));
    EXPECT_EQ(installedGameVersion(), (VersionNumber{1, 32, 10, 18820}));

    // The product version is the game's: a program whose two versions differ.
    const std::vector<uint8_t> program =
        test::buildPe({true, {1, 0, 0, 1}, {1, 31, 1, 12173}}).bytes;
    writeFile(game.executable(), std::string(program.begin(), program.end()));
    fs::last_write_time(game.executable(), stamp + std::chrono::seconds(10));
    EXPECT_EQ(installedGameVersion(), (VersionNumber{1, 31, 1, 12173}));

    fs::remove_all(game.prefix());
    EXPECT_FALSE(installedGameVersion());
    EXPECT_FALSE(gameProgramVersion((game.root() / "missing.exe").string()));
}

} // namespace
} // namespace tolvane

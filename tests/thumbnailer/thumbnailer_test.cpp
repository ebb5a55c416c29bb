// tolvane-thumbnailer run as a file manager runs it: the Exec line of its thumbnailer entry
// with %s, %i and %o filled in, one process per thumbnail.

#include "mapinfo/summary.h"
#include "tests/support/archive_builder.h"
#include "tests/support/file_contents.h"
#include "tests/support/map_members.h"
#include "tests/support/test_paths.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <png.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tolvane::test {
namespace {

namespace fs = std::filesystem;

// The words of the entry's Exec line.
std::vector<std::string> entryExecLine() {
    // An entry that cannot be opened or has no Exec line gives an empty list, which runAsEntrySays
    // reports as a test failure.
    std::ifstream entry(TOLVANE_THUMBNAILER_ENTRY);
    std::string line;
    while (std::getline(entry, line)) {
        if (line.starts_with("Exec=")) {
            // Words are split at white space only; quotes in the line would stay part of the
            // words.
            std::istringstream words(line.substr(5));
            std::vector<std::string> exec;
            for (std::string word; words >> word;) {
                exec.push_back(word);
            }
            return exec;
        }
    }
    return {};
}

// The outcome of one process: exit code and standard error. The program's standard output is not
// captured.
struct ThumbnailerRun {
    int exitCode = -1;     // -1 when the program did not exit normally
    bool timedOut = false; // still running after the deadline, then killed
    std::string err;
};

// Runs the entry's Exec line with %s, %i and %o replaced, the program it names (written at
// install time) taken from the build; kills it when it has not ended after ten seconds. With a
// file size limit (in bytes) when one is given.
ThumbnailerRun runAsEntrySays(const std::string& size, const std::string& input,
                              const fs::path& output, rlim_t fileSizeLimit = 0) {
    std::vector<std::string> words = entryExecLine();
    // The entry in the source tree still holds this placeholder where the installed one has a
    // path. Checking it keeps the replacement below from hiding an Exec line that names something
    // else.
    if (words.empty() || words[0] != "@TOLVANE_EXEC@") {
        ADD_FAILURE() << "the entry's Exec line does not start with the program's path";
        return {};
    }
    words[0] = TOLVANE_THUMBNAILER_PATH;
    for (std::string& word : words) {
        // Replacement comes after the splitting, so an input with spaces stays one argument. Only
        // a word that is exactly a placeholder is replaced; one inside a longer word would be
        // passed on as it is.
        word = word == "%s" ? size : word == "%i" ? input : word == "%o" ? output.string() : word;
    }
    // The pointers refer to the strings in words, so words must not change from here until the
    // exec. execv needs the closing null pointer.
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    // Standard error goes to a folder of its own, so that it does not turn up when a test lists
    // the input or output folder.
    TempDir capture;
    const fs::path errPath = capture.path() / "err";
    const pid_t child = fork();
    if (child == 0) {
        // Between fork and exec the child makes only plain system calls. It leaves through _exit,
        // because a return or exit would run the test process's cleanup a second time, such as the
        // removal of capture. The codes 126 and 127 differ from the 0, 1 and 2 that the tests
        // expect of the program.
        const int in = open("/dev/null", O_RDONLY);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || err < 0 || dup2(in, 0) < 0 || dup2(err, 2) < 0) {
            _exit(126);
        }
        // Set in the child, the limit binds the thumbnailer and not the test process, and it
        // survives the exec. It also covers the captured standard error, so a message longer than
        // the limit would be cut.
        const rlimit limit{fileSizeLimit, fileSizeLimit};
        if (fileSizeLimit != 0 && setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            _exit(126);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    ThumbnailerRun run;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    pid_t ended = 0;
    // WNOHANG returns 0 while the child runs, which lets the loop look at the deadline every 5 ms.
    // The check on child skips the loop after a failed fork: waitpid(-1) would wait for any child
    // of the test process.
    while (child > 0 && (ended = waitpid(child, &status, WNOHANG)) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            run.timedOut = true;
            kill(child, SIGKILL);
            // This wait blocks until the killed child is reaped, so no zombie is left. ended stays
            // 0, and so the exit code stays -1.
            waitpid(child, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A child ended by a signal also leaves the exit code at -1, so a crash cannot pass for a
    // refusal with code 1.
    if (ended == child && WIFEXITED(status)) {
        run.exitCode = WEXITSTATUS(status);
    }
    run.err = readFile(errPath);
    return run;
}

// A PNG file's pixels as red, green, blue, and their alpha apart.
struct Picture {
    // Both vectors run row by row from the top, three bytes a pixel in rgb and one in alpha, so
    // that colours can be compared without regard to transparency.
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgb;
    std::vector<uint8_t> alpha;

    // Points at the three colour bytes of a pixel: (1, 2) in a picture 256 wide starts at (2 x 256
    // + 1) x 3 = 1539. x and y must lie inside the picture, as nothing checks them here.
    const uint8_t* at(uint32_t x, uint32_t y) const { return &rgb[(size_t{y} * width + x) * 3]; }
};

std::optional<Picture> readPng(const fs::path& path) {
    png_image png{};
    // libpng's simplified reader requires a zeroed structure with the version set before the first
    // call.
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        return std::nullopt;
    }
    // Asking for RGBA makes libpng convert whatever the file stores, so the loop below can count
    // on four bytes a pixel. PNG_IMAGE_SIZE depends on this format and has to come after it.
    png.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr)) {
        return std::nullopt;
    }
    Picture picture{png.width, png.height, {}, {}};
    for (size_t i = 0; i < rgba.size(); i += 4) {
        picture.rgb.insert(picture.rgb.end(), rgba.begin() + static_cast<std::ptrdiff_t>(i),
                           rgba.begin() + static_cast<std::ptrdiff_t>(i) + 3);
        picture.alpha.push_back(rgba[i + 3]);
    }
    return picture;
}

// What the main window shows of the map at path, as red, green, blue, and its start locations.
struct WindowView {
    Picture picture;
    std::vector<StartLocation> startLocations;
};

// Gets the expected picture from readMapSummary in this process, so the thumbnailer's output is
// compared with what the map reader itself produces.
WindowView windowView(const fs::path& path) {
    auto image = std::make_unique<MinimapImage>();
    const MapSummary summary = readMapSummary(path.c_str(), *image);
    WindowView view{{MinimapImage::Width, MinimapImage::Height, {}, {}}, summary.startLocations};
    // The image holds blue, green, red and a fourth byte; the order is turned round to match
    // readPng. The fourth byte is dropped, and the picture's alpha stays empty.
    for (size_t i = 0; i < MinimapImage::ByteCount; i += 4) {
        view.picture.rgb.insert(view.picture.rgb.end(),
                                {image->pixels[i + 2], image->pixels[i + 1], image->pixels[i]});
    }
    return view;
}

// The share of pixels with at least one component above zero; the OR of the three is zero only for
// pure black. An empty picture gives 0 / 0, which is not a number and so fails a "greater than"
// check.
double litShare(const Picture& picture) {
    size_t lit = 0;
    for (size_t i = 0; i < picture.rgb.size(); i += 3) {
        lit += (picture.rgb[i] | picture.rgb[i + 1] | picture.rgb[i + 2]) != 0 ? 1 : 0;
    }
    return static_cast<double>(lit) / (picture.rgb.size() / 3.0);
}

// A marker's 3 x 3 core covers at least one whole 2 x 2 block, which a halving keeps in its
// exact colour: the half-size thumbnail holds the marker's colour within one pixel of x / 2,
// y / 2.
bool halfSizeShowsMarker(const Picture& half, const StartLocation& location, const uint8_t* rgb) {
    // Looks at the 3 x 3 pixels around the halved position: columns and rows 49 to 51 for a marker
    // at (100, 100). Both coordinates have to be from 2 to 253, so that these pixels lie inside a
    // 128 x 128 picture.
    for (uint32_t y = location.y / 2 - 1; y <= location.y / 2 + 1; ++y) {
        for (uint32_t x = location.x / 2 - 1; x <= location.x / 2 + 1; ++x) {
            if (std::equal(rgb, rgb + 3, half.at(x, y))) {
                return true;
            }
        }
    }
    return false;
}

// Lists the bare names of all entries, folders and special files included, so a temporary file
// left behind by the program shows up in a comparison. Sorting is needed because directory order
// is not defined.
std::vector<fs::path> filesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        files.push_back(entry.path().filename());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The thumbnail written to output for input at size; none (and a failure) when the run fails or
// writes no PNG.
std::optional<Picture> thumbnailOf(const std::string& input, uint32_t size,
                                   const fs::path& output) {
    const ThumbnailerRun run = runAsEntrySays(std::to_string(size), input, output);
    // The ASSERT macros return without a value and cannot be used here, so the function goes on
    // after a failed run. Callers have to test the result before they use it.
    EXPECT_EQ(run.exitCode, 0) << run.err;
    std::optional<Picture> picture = readPng(output);
    EXPECT_TRUE(picture) << "no PNG at " << output;
    return picture;
}

// The thumbnails of the map at 256 and 128 pixels: the first is the window's picture itself,
// the second is half of it, with every drawn start marker still there. Each run leaves the
// output file alone in its folder.
void expectThumbnailsShowTheWindowsPicture(const fs::path& map, const std::string& input) {
    const WindowView window = windowView(map);
    TempDir out;
    const std::optional<Picture> full = thumbnailOf(input, 256, out.path() / "large.png");
    const std::optional<Picture> half = thumbnailOf(input, 128, out.path() / "normal.png");
    // A failed assertion leaves only this helper; the calling test continues, for instance with
    // the next real map.
    ASSERT_TRUE(full && half);
    EXPECT_EQ(full->width, 256u);
    EXPECT_EQ(full->height, 256u);
    EXPECT_EQ(full->rgb, window.picture.rgb);
    EXPECT_EQ(half->width, 128u);
    EXPECT_EQ(half->height, 128u);
    // Guards against a half-size picture that has the right dimensions but no content.
    EXPECT_GT(litShare(*half), 0.1) << "the thumbnail is (nearly) black";
    size_t drawn = 0;
    for (const StartLocation& location : window.startLocations) {
        if (location.drawn) {
            ++drawn;
            // The colour to look for is read from the window's picture at the marker's centre, so
            // the test needs no list of player colours.
            EXPECT_TRUE(
                halfSizeShowsMarker(*half, location, window.picture.at(location.x, location.y)))
                << "marker at (" << location.x << ", " << location.y << ")";
        }
    }
    // Without this a map with no drawn marker would pass with the loop having checked nothing.
    EXPECT_GT(drawn, 0u) << "no start marker to look for";
    EXPECT_EQ(filesIn(out.path()), (std::vector<fs::path>{"large.png", "normal.png"}));
}

// A map with the known picture as its minimap and two start locations.
Bytes fixtureMap() {
    // The picture is 256 x 256, the size the window shows, so a thumbnail at 256 needs no scaling.
    // The two icons differ in colour and lie far apart, so one cannot be mistaken for the other.
    ArchiveBuilder builder;
    builder.add("war3mapMap.blp", buildBlp(encodeJpeg4(knownPicture(), 256, 256)));
    builder.add("war3map.mmp", buildMmp({MmpIcon{2, 100, 100, {0, 0, 255, 0}},
                                         MmpIcon{2, 40, 201, {255, 0, 0, 0}}}));
    return builder.bytes();
}

// A width x height picture in four quadrants: red, green above, blue, white below; alpha as
// given.
std::vector<uint8_t> quadrants(uint16_t width, uint16_t height, uint8_t alpha = 0xFF) {
    std::vector<uint8_t> rgba;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            // With even dimensions the quadrant borders fall between 2 x 2 blocks, so halving the
            // picture mixes no colours and gives the quadrants of half the size exactly.
            const bool right = x >= width / 2u;
            const bool below = y >= height / 2u;
            const uint8_t red = !below ? (right ? 0 : 255) : (right ? 255 : 0);
            const uint8_t green = !below ? (right ? 255 : 0) : (right ? 255 : 0);
            const uint8_t blue = below ? 255 : 0;
            rgba.insert(rgba.end(), {red, green, blue, alpha});
        }
    }
    return rgba;
}

// The fixture map with a custom preview added.
Bytes mapWithCustomPreview(const Bytes& tga) {
    // The minimap is a valid one and differs from the previews the tests add, so the thumbnail
    // tells which of the two was chosen.
    ArchiveBuilder builder;
    builder.add("war3mapMap.blp", buildBlp(encodeJpeg4(knownPicture(), 256, 256)));
    builder.add("war3map.mmp", buildMmp({MmpIcon{2, 100, 100, {0, 0, 255, 0}}}));
    builder.add("war3mapPreview.tga", tga);
    return builder.bytes();
}

// Drops the fourth byte of each pixel to match the layout of Picture::rgb; the input must be a
// multiple of four bytes long.
std::vector<uint8_t> withoutAlpha(const std::vector<uint8_t>& rgba) {
    std::vector<uint8_t> rgb;
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgb.insert(rgb.end(), rgba.begin() + static_cast<std::ptrdiff_t>(i),
                   rgba.begin() + static_cast<std::ptrdiff_t>(i) + 3);
    }
    return rgb;
}

// The preview's hard-edged quadrants look nothing like the minimap's gradients, so equal pixels
// prove which picture was used. The second half repeats this with other dimensions and another TGA
// coding.
TEST(ThumbnailerTest, AMapWithACustomPreviewShowsItInPlaceOfTheMinimap) {
    TempDir folder;
    const std::vector<uint8_t> picture = quadrants(256, 256);
    const fs::path map = writeArchiveFile(folder.path(), "custom.w3x",
                                          mapWithCustomPreview(buildTga(picture, 256, 256)));
    const std::optional<Picture> full = thumbnailOf(map.string(), 256, folder.path() / "256.png");
    const std::optional<Picture> half = thumbnailOf(map.string(), 128, folder.path() / "128.png");
    ASSERT_TRUE(full && half);
    EXPECT_EQ(full->rgb, withoutAlpha(picture));
    EXPECT_EQ(half->width, 128u);
    EXPECT_EQ(half->height, 128u);
    EXPECT_EQ(half->rgb, withoutAlpha(quadrants(128, 128)));

    // Another size and layout: 200 x 100, 24 bits, run-length coded, fitted to 128 x 64.
    const fs::path wide = writeArchiveFile(
        folder.path(), "wide.w3x",
        mapWithCustomPreview(buildTga(quadrants(200, 100), 200, 100, TgaLayout{24, true, false})));
    // The scale is 200 / 128 = 1.5625, which puts the quadrant borders at 100 / 1.5625 = 64 and 50
    // / 1.5625 = 32. Both fall between output pixels, so the result can be compared exactly
    // although the factor is not whole.
    const std::optional<Picture> fitted = thumbnailOf(wide.string(), 128, folder.path() / "w.png");
    ASSERT_TRUE(fitted);
    EXPECT_EQ(fitted->width, 128u);
    EXPECT_EQ(fitted->height, 64u);
    EXPECT_EQ(fitted->rgb, withoutAlpha(quadrants(128, 64)));
}

// Alpha that is 0 in the whole picture counts as unused, and the picture is shown opaque; with
// mixed alpha the values are kept. At 64 x 64 the preview is below the requested 128 and is not
// scaled, so colours under clear pixels can be compared too.
TEST(ThumbnailerTest, ACustomPreviewKeepsItsTransparencyUnlessItsAlphaIsUnused) {
    TempDir folder;
    std::vector<uint8_t> halfClear = quadrants(64, 64);
    for (size_t i = 3; i < halfClear.size(); i += 4) {
        // i / 4 is the pixel's index and its remainder by 64 the column, so columns 0 to 31 become
        // clear.
        halfClear[i] = (i / 4) % 64 < 32 ? 0 : 255;
    }
    struct Case {
        const char* name;
        std::vector<uint8_t> rgba;
        std::vector<uint8_t> expectedAlpha;
    };
    std::vector<uint8_t> expectedHalf;
    for (size_t i = 3; i < halfClear.size(); i += 4) {
        expectedHalf.push_back(halfClear[i]);
    }
    for (const Case& test :
         {Case{"alpha 0 everywhere", quadrants(64, 64, 0), std::vector<uint8_t>(64 * 64, 255)},
          Case{"left half clear", halfClear, expectedHalf}}) {
        SCOPED_TRACE(test.name);
        const fs::path map = writeArchiveFile(folder.path(), "map.w3x",
                                              mapWithCustomPreview(buildTga(test.rgba, 64, 64)));
        const std::optional<Picture> shown =
            thumbnailOf(map.string(), 128, folder.path() / "thumbnail.png");
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->alpha, test.expectedAlpha);
        EXPECT_EQ(shown->rgb, withoutAlpha(test.rgba));
    }
}

TEST(ThumbnailerTest, RealMapsShowTheirMinimapWithTheStartMarkers) {
    const auto maps = sharedMapFiles();
    if (maps.empty()) {
        GTEST_SKIP() << "no real maps";
    }
    for (const fs::path& map : maps) {
        SCOPED_TRACE(map.filename().string());
        expectThumbnailsShowTheWindowsPicture(map, map.string());
    }
}

TEST(ThumbnailerTest, RealMapsCutShortGetNoThumbnailAndSaySo) {
    const auto maps = sharedMapFiles();
    if (maps.empty()) {
        GTEST_SKIP() << "no real maps";
    }
    TempDir in;
    TempDir out;
    for (const fs::path& map : maps) {
        const std::string whole = readFile(map);
        for (const CutLength& cut : cutLengths(Bytes(whole.begin(), whole.end()))) {
            SCOPED_TRACE(map.filename().string() + " cut " + cut.what);
            writeFile(in.path() / "cut.w3x", whole.substr(0, cut.length));
            const ThumbnailerRun run =
                runAsEntrySays("128", (in.path() / "cut.w3x").string(), out.path() / "t.png");
            EXPECT_EQ(run.exitCode, 1) << run.err;
            EXPECT_NE(run.err.find("le fichier est coupé"), std::string::npos) << run.err;
            EXPECT_TRUE(filesIn(out.path()).empty()) << "output written";
        }
    }
}

// The escapes decode to the name the file was written under: parentheses, spaces and two-byte
// UTF-8 letters. The folder's path goes into the URI unescaped, so it must hold only characters a
// URI allows.
TEST(ThumbnailerTest, AFileUriWithEscapesNamesTheMap) {
    TempDir folder;
    const fs::path map =
        writeArchiveFile(folder.path(), "(2)Ma carte \xC3\xA9t\xC3\xA9.w3x", fixtureMap());
    expectThumbnailsShowTheWindowsPicture(map, "file://" + folder.path().string() +
                                                   "/%282%29Ma%20carte%20%C3%A9t%C3%A9.w3x");
}

// 512 is a valid request, yet the picture keeps its own 256 x 256.
TEST(ThumbnailerTest, ASizeAboveThePicturesDoesNotEnlargeIt) {
    TempDir folder;
    const fs::path map = writeArchiveFile(folder.path(), "map.w3x", fixtureMap());
    const std::optional<Picture> picture =
        thumbnailOf(map.string(), 512, folder.path() / "x-large.png");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 256u);
    EXPECT_EQ(picture->height, 256u);
}

// A member whose second sector does not inflate.
SectorEncoder damagedSecondSector() {
    // The count sits behind a shared pointer because copies of the encoder must go on counting
    // together. It starts at 0 for each call of this function, so every damaged member needs an
    // encoder of its own.
    auto sectors = std::make_shared<int>(0);
    return [sectors](const Bytes& content) {
        // The mask byte names zlib and 78 9C is a valid zlib header, so the damage appears only
        // while inflating: the next bits announce the reserved deflate block type 3. A member that
        // fits in one sector would stay undamaged.
        return ++*sectors == 2 ? Bytes{0x02, 0x78, 0x9C, 0xFF, 0xFF, 0xFF}
                               : maskEncoder(0x02)(content);
    };
}

// One input the program must refuse. make runs for each case in a fresh folder, and reason has to
// occur somewhere in standard error.
struct RefusedInput {
    std::string name;
    // Makes the input in folder and returns what %i gets.
    std::function<std::string(const fs::path& folder)> make;
    std::string reason; // what the message says was wrong
};

TEST(ThumbnailerTest, WhatIsNoReadableMapGetsNoOutputAndAnswersAtOnce) {
    const std::vector<RefusedInput> inputs = {
        {"a map whose minimap is damaged",
         [](const fs::path& folder) {
             ArchiveBuilder builder;
             builder.add("war3mapMap.blp", buildBlp(encodeJpeg4(knownPicture(), 256, 256)),
                         MemberOptions(Exists | Compressed, damagedSecondSector()));
             builder.add("war3map.mmp", buildMmp({MmpIcon{2, 100, 100, {0, 0, 255, 0}}}));
             return writeArchiveFile(folder, "damaged.w3x", builder.bytes()).string();
         },
         "war3mapMap.blp"},
        {"a map whose minimap and custom preview are empty",
         [](const fs::path& folder) {
             ArchiveBuilder builder;
             builder.add("war3mapMap.blp", {});
             builder.add("war3mapPreview.tga", {});
             builder.add("war3map.mmp", buildMmp({MmpIcon{2, 100, 100, {0, 0, 255, 0}}}));
             return writeArchiveFile(folder, "empty.w3x", builder.bytes()).string();
         },
         "son aperçu personnalisé (war3mapPreview.tga) est vide (0 octet), et sa minicarte "
         "(war3mapMap.blp) est vide (0 octet)"},
        {"a map cut short",
         [](const fs::path& folder) {
             const Bytes map = fixtureMap();
             return writeArchiveFile(folder, "cut.w3x", Bytes(map.begin(), map.begin() + 600))
                 .string();
         },
         "le fichier est coupé : ni minicarte"},
        {"an archive without minimap or start locations",
         [](const fs::path& folder) {
             ArchiveBuilder builder;
             builder.add("war3map.w3i", buildW3i(25, {"Nom", "", "", "", "", "", ""}));
             return writeArchiveFile(folder, "blank.w3x", builder.bytes()).string();
         },
         "ni minicarte ni position de départ"},
        {"a text file",
         [](const fs::path& folder) {
             writeFile(folder / "notes.w3x", "not a map");
             return (folder / "notes.w3x").string();
         },
         "pas une archive MPQ"},
        {"a FIFO",
         [](const fs::path& folder) {
             const fs::path fifo = folder / "fifo.w3x";
             EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
             return fifo.string();
         },
         "pas un fichier ordinaire"},
        {"a folder",
         [](const fs::path& folder) {
             fs::create_directory(folder / "folder.w3x");
             return (folder / "folder.w3x").string();
         },
         "un dossier"},
        {"a missing file", [](const fs::path& folder) { return (folder / "gone.w3x").string(); },
         "aucun fichier ou dossier de ce nom"},
        {"a URI of another host",
         [](const fs::path& folder) {
             const fs::path map = writeArchiveFile(folder, "map.w3x", fixtureMap());
             return "file://elsewhere" + map.string();
         },
         "ne désigne aucun fichier local"},
    };
    for (const RefusedInput& refused : inputs) {
        SCOPED_TRACE(refused.name);
        TempDir in;
        TempDir out;
        const std::string input = refused.make(in.path());
        const ThumbnailerRun run = runAsEntrySays("128", input, out.path() / "thumbnail.png");
        EXPECT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find(refused.reason), std::string::npos) << run.err;
        EXPECT_TRUE(filesIn(out.path()).empty()) << "output written";
    }
}

// The previews are 64 x 64 or unreadable while the minimap is 256 x 256, so a width of 256 shows
// that the minimap was used.
TEST(ThumbnailerTest, ACustomPreviewThatCannotBeShownGivesWayToTheMinimap) {
    TempDir folder;
    const Bytes tga = buildTga(quadrants(64, 64), 64, 64);
    // The first two hold valid pictures of the wrong kind, the third has an image type, 7, other
    // than the 2 and 10 that buildTga writes, and the last starts as a good TGA whose data breaks
    // off in its second sector.
    const std::vector<std::pair<const char*, Bytes>> maps = {
        {"a JPEG under the TGA name", mapWithCustomPreview(encodeJpeg4(knownPicture(), 64, 64))},
        {"a minimap picture under the TGA name",
         mapWithCustomPreview(buildBlp(encodeJpeg4(knownPicture(), 64, 64)))},
        {"a TGA header of an unknown kind", mapWithCustomPreview(Bytes{0x00, 0x00, 0x07, 0x00})},
        {"a TGA that cannot be read whole",
         ArchiveBuilder()
             .add("war3mapMap.blp", buildBlp(encodeJpeg4(knownPicture(), 256, 256)))
             .add("war3map.mmp", buildMmp({MmpIcon{2, 100, 100, {0, 0, 255, 0}}}))
             .add("war3mapPreview.tga", tga,
                  MemberOptions(Exists | Compressed, damagedSecondSector()))
             .bytes()},
    };
    // The rounds reuse the same map and output names. A picture left from the round before cannot
    // hide a failed run, because thumbnailOf also checks the exit code.
    for (const auto& [name, bytes] : maps) {
        SCOPED_TRACE(name);
        const fs::path map = writeArchiveFile(folder.path(), "map.w3x", bytes);
        const std::optional<Picture> shown =
            thumbnailOf(map.string(), 256, folder.path() / "shown.png");
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->width, 256u);
        EXPECT_EQ(shown->rgb, windowView(map).picture.rgb);
    }
}

// A refused input must not cost the thumbnail that was there: the output may be neither emptied
// nor removed before the input has proved readable.
TEST(ThumbnailerTest, AFailedRunLeavesAnExistingOutputAsItWas) {
    TempDir folder;
    writeFile(folder.path() / "notes.w3x", "not a map");
    const fs::path output = folder.path() / "thumbnail.png";
    writeFile(output, "the thumbnail before");
    const ThumbnailerRun run =
        runAsEntrySays("128", (folder.path() / "notes.w3x").string(), output);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(readFile(output), "the thumbnail before");
}

// A thumbnail service creates OUTPUT, keeps it open, runs the command and reads the picture
// through the descriptor it holds: the picture has to land in that very file.
TEST(ThumbnailerTest, AnExistingOutputHeldOpenReceivesThePicture) {
    TempDir folder;
    const fs::path map = writeArchiveFile(folder.path(), "map.w3x", fixtureMap());
    const fs::path output = folder.path() / "held.png";
    // Opened for reading too, since the check below reads through this descriptor and not through
    // the path.
    const int held = open(output.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(held, 0);
    const ThumbnailerRun run = runAsEntrySays("128", map.string(), output);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    unsigned char signature[8] = {};
    // Had the program put a new file in place of the old one, this descriptor would still refer to
    // the old, empty file, and pread would return 0 instead of 8.
    EXPECT_EQ(pread(held, signature, sizeof signature, 0), 8);
    close(held);
    EXPECT_EQ(Bytes(signature, signature + 8),
              (Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}));
    // Besides showing that no temporary file remains, this confirms that the output is still under
    // its name.
    EXPECT_EQ(filesIn(folder.path()), (std::vector<fs::path>{"held.png", "map.w3x"}));
}

// What OUTPUT names when it is no place for a thumbnail; each is left as it was.
struct RefusedOutput {
    const char* name;
    // Makes OUTPUT in folder, beside the map; false when this system cannot make it.
    std::function<bool(const fs::path& folder, const fs::path& map, const fs::path& output)> make;
};

TEST(ThumbnailerTest, AnOutputThatIsNoRegularFileOrIsTheMapIsRefused) {
    const std::vector<RefusedOutput> outputs = {
        {"a FIFO", [](const fs::path&, const fs::path&,
                      const fs::path& output) { return mkfifo(output.c_str(), 0600) == 0; }},
        {"a link to a FIFO",
         [](const fs::path& folder, const fs::path&, const fs::path& output) {
             // The link's target is relative and is resolved from the link's own folder, where the
             // FIFO was just made.
             return mkfifo((folder / "fifo").c_str(), 0600) == 0 &&
                    symlink("fifo", output.c_str()) == 0;
         }},
        {"a character device",
         [](const fs::path&, const fs::path&, const fs::path& output) {
             return mknod(output.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
         }},
        {"a folder", [](const fs::path&, const fs::path&,
                        const fs::path& output) { return fs::create_directory(output); }},
        {"the map itself", nullptr},
        {"a link to the map",
         [](const fs::path&, const fs::path& map, const fs::path& output) {
             return symlink(map.c_str(), output.c_str()) == 0;
         }},
        {"a hard link to the map",
         [](const fs::path&, const fs::path& map, const fs::path& output) {
             // A hard link has another path but the same inode as the map, so comparing paths,
             // even resolved ones, would not show that writing to it overwrites the map.
             return link(map.c_str(), output.c_str()) == 0;
         }},
    };
    for (const RefusedOutput& refused : outputs) {
        SCOPED_TRACE(refused.name);
        TempDir folder;
        const fs::path map = writeArchiveFile(folder.path(), "map.w3x", fixtureMap());
        const std::string mapBytes = readFile(map);
        // A null make stands for the case where the output path is the map's own path, so nothing
        // has to be created.
        fs::path output = refused.make ? folder.path() / "out.png" : map;
        if (refused.make && !refused.make(folder.path(), map, output)) {
            continue; // mknod needs privileges this run may not have
        }
        // lstat looks at a link itself and not at its target, so a link replaced by a regular file
        // would show as a changed mode.
        struct stat before {};
        ASSERT_EQ(lstat(output.c_str(), &before), 0);
        // Taken after make has run, so the list already holds the output and any FIFO beside it.
        const std::vector<fs::path> files = filesIn(folder.path());
        const ThumbnailerRun run = runAsEntrySays("64", map.string(), output);
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_FALSE(run.err.empty());
        struct stat after {};
        ASSERT_EQ(lstat(output.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        // The same inode shows that the entry was left in place and not removed and made anew.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(readFile(map), mapBytes);
        EXPECT_EQ(filesIn(folder.path()), files);
    }
}

// The limit strikes in the middle of writing. A new output must then be gone, and an existing one
// must keep its former contents, so both rounds expect the same two files in the folder.
TEST(ThumbnailerTest, AWriteStoppedByTheFileSizeLimitFailsAndLeavesNothing) {
    TempDir folder;
    const fs::path map = writeArchiveFile(folder.path(), "map.w3x", fixtureMap());
    writeFile(folder.path() / "old.png", "the thumbnail before");
    for (const char* name : {"new.png", "old.png"}) {
        SCOPED_TRACE(name);
        const ThumbnailerRun run =
            runAsEntrySays("256", map.string(), folder.path() / name, /*fileSizeLimit=*/1024);
        // Going past RLIMIT_FSIZE raises SIGXFSZ, which ends a process by default and would give
        // -1 here. Code 1 with a message requires the program to survive the signal and report the
        // failed write.
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find("le fichier est trop grand"), std::string::npos) << run.err;
        EXPECT_EQ(filesIn(folder.path()), (std::vector<fs::path>{"map.w3x", "old.png"}));
    }
    EXPECT_EQ(readFile(folder.path() / "old.png"), "the thumbnail before");
}

TEST(ThumbnailerTest, ASizeIsAPlainNumberInRange) {
    TempDir folder;
    const fs::path map = writeArchiveFile(folder.path(), "map.w3x", fixtureMap());
    for (const char* size : {"0", "65536", "-64", "+64", "-4294967232", "4294967360", "0x40", "1e2",
                             "64px", "", "0128", "010"}) {
        SCOPED_TRACE(size);
        const ThumbnailerRun run = runAsEntrySays(size, map.string(), folder.path() / "t.png");
        EXPECT_EQ(run.exitCode, 2) << run.err;
        EXPECT_NE(run.err.find("--size"), std::string::npos) << run.err;
    }
    EXPECT_EQ(filesIn(folder.path()), (std::vector<fs::path>{"map.w3x"}));
}

TEST(ThumbnailerTest, ItsMessagesShowAnArgumentsControlsVisiblyOnOneLine) {
    TempDir folder;
    const std::string hostile = "x\x1B[5m\r\nforged\x9B.w3x";
    const std::string shown = "x\\x1B[5m\\x0D\\x0Aforged\\x9B.w3x";
    writeFile(folder.path() / hostile, "not a map");
    for (const std::string& input : {(folder.path() / hostile).string(), "gone/" + hostile}) {
        const ThumbnailerRun run = runAsEntrySays("64", input, folder.path() / "t.png");
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(run.err.find_first_of("\x1B\r\x9B"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(shown), std::string::npos) << run.err;
    }
}

TEST(ThumbnailerTest, ItsMessagesFollowTheLanguage) {
    TempDir folder;
    const std::string notes = (folder.path() / "notes.w3x").string();
    writeFile(notes, "not a map");
    const std::string gone = (folder.path() / "gone.w3x").string();
    const fs::path output = folder.path() / "thumbnail.png";
    struct Case {
        const char* language;
        const std::string& input;
        uint32_t size;
        int exitCode;
        std::string message;
    };
    const Case cases[] = {
        {"fr", notes, 128, 1,
         "pas de vignette de « " + notes + " » : ce n'est pas une archive MPQ"},
        {"en", notes, 128, 1, "no thumbnail of '" + notes + "': it is no MPQ archive"},
        {"fr", gone, 128, 1,
         "pas de vignette de « " + gone +
             " » : il ne peut pas être ouvert : aucun fichier ou dossier de ce nom"},
        {"en", gone, 128, 1,
         "no thumbnail of '" + gone + "': it cannot be opened: no such file or folder"},
        {"fr", notes, 0, 2,
         "tolvane-thumbnailer: --size: « 0 » n'est pas un entier de 1 à 65535\nPour en savoir "
         "plus"},
        {"en", notes, 0, 2,
         "tolvane-thumbnailer: --size: '0' is not a whole number from 1 to 65535\nRun with --help"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(setenv("TOLVANE_LANGUAGE", c.language, 1), 0);
        const ThumbnailerRun run = runAsEntrySays(std::to_string(c.size), c.input, output);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.language << ": " << run.err;
    }
    setenv("TOLVANE_LANGUAGE", "fr", 1);
}

} // namespace
} // namespace tolvane::test

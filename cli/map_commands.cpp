// The map commands read maps with the same calls the main window makes: readMapSummary for
// the texts, preview and start locations, loadMapComment for the comment, entryMatches for the
// search, and sortEntries for the order of a folder.

#include "cli/map_commands.h"

#include "app/folder_pane.h"
#include "cli/cli_context.h"
#include "mapinfo/map_text.h"
#include "mapinfo/search.h"
#include "mapinfo/summary.h"
#include "platform/filesystem.h"
#include "platform/folder_entry.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <png.h>
#include <string>
#include <system_error>
#include <vector>

namespace tolvane::cli {
namespace {

namespace fs = std::filesystem;

// The settings file of the directory the tool is started in, as the window uses its own.
constexpr const char* SettingsFileName = "Tolvane.ini";

void complain(const std::string& message) {
    std::fprintf(stderr, "tolvane-cli: %s\n", message.c_str());
}

// Labels for the texts the window shows without a prefix.
constexpr std::array<const char*, InfoTextCount> PlainLabels = {
    "", "", "", "", "Loading screen: ", "Loading title: ", "Loading subtitle: "};
constexpr std::array<const char*, InfoTextCount> JsonKeys = {
    "name", "author", "description", "players", "loadingText", "loadingTitle", "loadingSubtitle"};

// The full path of the folder holding path, as the current directory would report it there:
// the section of its maps' comments.
std::string folderSection(const fs::path& path) {
    std::error_code error;
    const fs::path folder = fs::canonical(fs::absolute(path, error).parent_path(), error);
    return error ? std::string() : folder.string();
}

std::string settingsPath() {
    return (fs::current_path() / SettingsFileName).string();
}

std::string colourHex(const StartLocation& location) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", location.colour[2], location.colour[1],
                  location.colour[0]);
    return text;
}

// Lines after the first are indented under the first.
void printIndented(const std::string& text) {
    for (const char c : text) {
        if (c == '\r') {
            continue;
        }
        std::cout << c;
        if (c == '\n') {
            std::cout << "    ";
        }
    }
    std::cout << '\n';
}

struct MapInfo {
    std::string path;
    MapSummary summary;
    std::string comment;
};

void printPlain(const MapInfo& info) {
    std::cout << info.path << '\n';
    for (const InfoTextPlace& place : InfoTextPlaces) {
        std::cout << "  " << PlainLabels[place.text];
        printIndented(info.summary.shownTexts[place.text]);
    }
    std::cout << "  Commentaires : ";
    printIndented(toWellFormedUtf8(info.comment));
    std::cout << "  Start locations: " << info.summary.startLocations.size() << '\n';
    for (const StartLocation& location : info.summary.startLocations) {
        std::cout << "    (" << location.x << ", " << location.y << ") " << colourHex(location)
                  << (location.drawn ? "" : " (not drawn: too near the edge)") << '\n';
    }
}

nlohmann::json toJson(const MapInfo& info) {
    nlohmann::json texts = nlohmann::json::object();
    for (const InfoTextPlace& place : InfoTextPlaces) {
        texts[JsonKeys[place.text]] = info.summary.shownTexts[place.text];
    }
    nlohmann::json locations = nlohmann::json::array();
    for (const StartLocation& location : info.summary.startLocations) {
        locations.push_back({{"x", location.x},
                             {"y", location.y},
                             {"colour", colourHex(location)},
                             {"drawn", location.drawn}});
    }
    return {{"file", toWellFormedUtf8(info.path)},
            {"texts", texts},
            {"comment", toWellFormedUtf8(info.comment)},
            {"startLocations", locations}};
}

void runInfo(const std::vector<std::string>& maps, bool json, CliContext& context) {
    nlohmann::json all = nlohmann::json::array();
    auto image = std::make_unique<MinimapImage>();
    const std::string settings = settingsPath();
    for (const std::string& path : maps) {
        MapInfo info{path, readMapSummary(path.c_str(), *image), ""};
        if (!info.summary.opened) {
            complain("'" + path + "' cannot be read as a map (no such file, or no MPQ archive)");
            context.exitCode = ExitNotAnArchive;
            continue;
        }
        info.comment =
            loadMapComment(settings, folderSection(path), fs::path(path).filename().c_str());
        if (json) {
            all.push_back(toJson(info));
        } else {
            printPlain(info);
        }
    }
    if (json) {
        std::cout << all.dump(2) << '\n';
    }
}

// Writes the image as an RGB PNG (the fourth byte of each pixel is not shown by the window
// either) through a temporary file beside out, so that out is either whole or untouched.
bool writePng(const MinimapImage& image, const std::string& out) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = MinimapImage::Width;
    png.height = MinimapImage::Height;
    png.format = PNG_FORMAT_BGR;
    std::vector<uint8_t> bgr;
    bgr.reserve(MinimapImage::Width * MinimapImage::Height * 3);
    for (size_t i = 0; i < MinimapImage::ByteCount; i += 4) {
        bgr.insert(bgr.end(), image.pixels.begin() + static_cast<std::ptrdiff_t>(i),
                   image.pixels.begin() + static_cast<std::ptrdiff_t>(i) + 3);
    }
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, bgr.data(), 0, nullptr)) {
        return false;
    }
    std::vector<uint8_t> encoded(size);
    if (!png_image_write_to_memory(&png, encoded.data(), &size, 0, bgr.data(), 0, nullptr)) {
        return false;
    }
    const std::string temporary = out + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(encoded.data()),
                   static_cast<std::streamsize>(size));
        if (!file.flush()) {
            std::error_code ignored;
            fs::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code error;
    fs::rename(temporary, out, error);
    if (error) {
        fs::remove(temporary, error);
        return false;
    }
    return true;
}

void runPreview(const std::string& map, const std::string& out, CliContext& context) {
    auto image = std::make_unique<MinimapImage>();
    if (!readMapSummary(map.c_str(), *image).opened) {
        complain("'" + map + "' cannot be read as a map (no such file, or no MPQ archive)");
        context.exitCode = ExitNotAnArchive;
        return;
    }
    if (!writePng(*image, out)) {
        complain("cannot write '" + out + "'");
        context.exitCode = ExitReadFailed;
    }
}

// The entries of the current directory as the upper pane lists them: every entry but ".",
// folders first, each kind sorted by name.
std::vector<FolderEntry> upperPaneEntries() {
    std::vector<FolderEntry> entries;
    enumerateCurrentDirectory(entries);
    std::erase_if(entries, [](const FolderEntry& entry) { return entry.name == "."; });
    sortEntries(entries, true);
    return entries;
}

void runSearch(const std::string& directory, const std::string& text, const std::string& field,
               CliContext& context) {
    static const std::map<std::string, SearchField> fields = {
        {"title", SearchField::Title},
        {"author", SearchField::Author},
        {"description", SearchField::Description},
        {"players", SearchField::Players},
        {"comment", SearchField::Comment}};
    const std::string settings = settingsPath();
    const std::string started = currentDirectory();
    if (!setCurrentDirectory(directory)) {
        complain("cannot enter '" + directory + "'");
        context.exitCode = ExitNotAnArchive;
        return;
    }
    const std::string folder = currentDirectory();
    const std::string upperText = upperCaseAscii(std::string_view(text).substr(0, SearchTextLimit));
    bool found = false;
    for (const FolderEntry& entry : upperPaneEntries()) {
        if (entryMatches(entry, upperText, fields.at(field), folder, settings)) {
            std::cout << (fs::path(folder) / entry.name).string() << '\n';
            found = true;
        }
    }
    setCurrentDirectory(started);
    if (!found) {
        complain("Carte non trouvée ! (no map in '" + directory + "' matches)");
        context.exitCode = ExitNoMatch;
    }
}

} // namespace

void registerMapCommands(CLI::App& app, CliContext& context) {
    struct Options {
        std::vector<std::string> maps;
        bool json = false;
        std::string map;
        std::string out;
        std::string directory;
        std::string text;
        std::string field = "title";
    };
    auto options = std::make_shared<Options>();

    CLI::App* info = app.add_subcommand(
        "info", "Show maps as the window does: the seven texts, the comment from ./" +
                    std::string(SettingsFileName) + ", the start locations");
    info->add_option("MAP", options->maps, "Map files")->required();
    info->add_flag("--json", options->json, "Print JSON");
    info->callback([options, &context] { runInfo(options->maps, options->json, context); });

    CLI::App* preview = app.add_subcommand(
        "preview", "Write a map's 256 x 256 minimap with its start markers as a PNG file");
    preview->add_option("MAP", options->map, "Map file")->required();
    preview->add_option("OUT", options->out, "PNG file to write")->required();
    preview->callback([options, &context] { runPreview(options->map, options->out, context); });

    CLI::App* search = app.add_subcommand(
        "search", "List the maps of a folder whose text holds TEXT (ASCII case ignored), in the "
                  "order the window lists them");
    search->add_option("DIR", options->directory, "Folder")->required();
    search->add_option("TEXT", options->text, "Text to find")->required();
    search->add_option("--field", options->field, "Where to look (default: title)")
        ->check(CLI::IsMember({"title", "author", "description", "players", "comment"}));
    search->callback([options, &context] {
        runSearch(options->directory, options->text, options->field, context);
    });
}

} // namespace tolvane::cli

#include "cli/catalogue_commands.h"

#include "app/startup.h"
#include "catalogue/catalogue.h"
#include "catalogue/content_hash.h"
#include "catalogue/indexer.h"
#include "cli/cli_context.h"
#include "mapinfo/map_text.h"
#include "platform/filesystem.h"

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace tolvane::cli {
namespace {

void complain(const std::string& message) {
    std::fprintf(stderr, "tolvane-cli: %s\n", message.c_str());
}

std::string catalogueFile(const std::string& db) {
    if (!db.empty()) {
        return db;
    }
    const std::string path = defaultCataloguePath();
    if (path.empty()) {
        throw CatalogueError("neither $XDG_DATA_HOME nor $HOME is set: name the catalogue with "
                             "--db FILE");
    }
    return path;
}

// Runs a command on the opened catalogue; a catalogue failure is reported with its own exit
// code.
template <typename Command>
void withCatalogue(const std::string& db, CliContext& context, Command command) {
    try {
        Catalogue catalogue(catalogueFile(db));
        command(catalogue);
    } catch (const CatalogueError& error) {
        complain(error.what());
        context.exitCode = ExitCatalogueFailed;
    }
}

std::string clock(double seconds) {
    const auto whole = static_cast<long>(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

// The progress bar on standard error: count, rate and time left, redrawn at most ten times a
// second.
class ProgressBar {
  public:
    void update(const IndexProgress& progress) {
        const auto now = std::chrono::steady_clock::now();
        if (progress.done != progress.total && now - lastDrawn_ < std::chrono::milliseconds(100)) {
            return;
        }
        lastDrawn_ = now;
        constexpr size_t Width = 30;
        const size_t filled = progress.total == 0 ? Width : Width * progress.done / progress.total;
        const double rate =
            progress.elapsedSeconds > 0 ? double(progress.done) / progress.elapsedSeconds : 0;
        const double left = rate > 0 ? double(progress.total - progress.done) / rate : 0;
        std::fprintf(stderr, "\r[%s%s] %zu/%zu  %.0f maps/s  %s left ",
                     std::string(filled, '#').c_str(), std::string(Width - filled, '.').c_str(),
                     progress.done, progress.total, rate, clock(left).c_str());
        std::fflush(stderr);
        drawn_ = true;
    }
    void finish() {
        if (drawn_) {
            std::fprintf(stderr, "\r\033[K");
        }
    }

  private:
    std::chrono::steady_clock::time_point lastDrawn_{};
    bool drawn_ = false;
};

void runIndex(std::string root, const std::string& db, CliContext& context) {
    if (root.empty()) {
        root = startFolder(settingsFilePath(currentDirectory()));
        if (root.empty()) {
            complain("no folder given, and no start folder is known: name one, as in "
                     "tolvane-cli index ~/Maps");
            context.exitCode = ExitUsage;
            return;
        }
    }
    std::error_code error;
    if (!std::filesystem::is_directory(root, error)) {
        complain("cannot read the folder '" + root + "'");
        context.exitCode = ExitFolderUnreadable;
        return;
    }
    withCatalogue(db, context, [&](Catalogue& catalogue) {
        ProgressBar bar;
        IndexOptions options;
        options.settingsPath = settingsFilePath(currentDirectory());
        if (isatty(STDERR_FILENO)) {
            options.progress = [&bar](const IndexProgress& progress) { bar.update(progress); };
        }
        const auto start = std::chrono::steady_clock::now();
        const IndexReport report = indexFolder(catalogue, root, options);
        bar.finish();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%s: %zu maps read, %zu unchanged, %zu removed, %zu with problems (%.1f s)\n",
                    catalogueFolderPath(root).c_str(), report.read, report.unchanged,
                    report.removed, report.withProblems, seconds);
    });
}

struct FindOptions {
    std::vector<std::string> words;
    std::string players;
    std::string tileset;
    std::optional<uint32_t> formatVersion;
    std::string tag;
    std::optional<int> minRating;
    bool customPreview = false;
    std::string sort = "name";
    bool json = false;
};

// "N" or "N-M" into the query's player range; false when it is neither.
bool parsePlayers(const std::string& text, CatalogueQuery& query) {
    unsigned low = 0;
    unsigned high = 0;
    char end = 0;
    if (std::sscanf(text.c_str(), "%u-%u%c", &low, &high, &end) == 2 && low <= high) {
        query.minPlayers = low;
        query.maxPlayers = high;
        return true;
    }
    if (std::sscanf(text.c_str(), "%u%c", &low, &end) == 1) {
        query.minPlayers = low;
        query.maxPlayers = low;
        return true;
    }
    return false;
}

nlohmann::json jsonOf(const CatalogueRow& row) {
    static constexpr std::array<const char*, InfoTextCount> keys = {
        "name",        "author",       "description",    "players",
        "loadingText", "loadingTitle", "loadingSubtitle"};
    nlohmann::json map = {{"path", toWellFormedUtf8(row.path)}};
    for (size_t i = 0; i < InfoTextCount; ++i) {
        map[keys[i]] = row.texts[i];
    }
    map["comment"] = row.comment;
    map["tileset"] = row.tileset;
    map["playableWidth"] = row.playableWidth;
    map["playableHeight"] = row.playableHeight;
    map["maxPlayers"] = row.maxPlayers;
    map["formatVersion"] = row.formatVersion;
    map["customPreview"] = row.customPreview;
    map["startLocationCount"] = row.startLocations;
    map["problems"] = row.problems;
    map["size"] = row.size;
    map["modified"] = row.mtimeNs / 1'000'000'000;
    map["hash"] = row.hash;
    map["tags"] = row.tags;
    map["rating"] = row.rating == 0 ? nlohmann::json(nullptr) : nlohmann::json(row.rating);
    return map;
}

void printRow(const CatalogueRow& row) {
    std::cout << toWellFormedUtf8(row.path) << "\n    " << row.texts[InfoMapName];
    if (!row.texts[InfoAuthor].empty()) {
        std::cout << " · " << row.texts[InfoAuthor];
    }
    std::cout << " · " << row.maxPlayers << " joueurs";
    if (!row.tileset.empty()) {
        std::cout << " · " << row.tileset << " " << row.playableWidth << "x" << row.playableHeight;
    }
    if (row.rating != 0) {
        std::cout << " · note " << row.rating << "/5";
    }
    for (size_t i = 0; i < row.tags.size(); ++i) {
        std::cout << (i == 0 ? " · " : ", ") << row.tags[i];
    }
    if (!row.problems.empty()) {
        std::cout << " · " << row.problems.size() << " problème(s)";
    }
    std::cout << '\n';
}

void runFind(const FindOptions& options, const std::string& db, CliContext& context) {
    static const std::map<std::string, CatalogueSort> sorts = {{"name", CatalogueSort::Name},
                                                               {"players", CatalogueSort::Players},
                                                               {"size", CatalogueSort::Size},
                                                               {"date", CatalogueSort::Date},
                                                               {"rating", CatalogueSort::Rating}};
    CatalogueQuery query;
    for (const std::string& word : options.words) {
        query.text += word + " ";
    }
    if (!options.players.empty() && !parsePlayers(options.players, query)) {
        complain("--players takes N or N-M, not '" + options.players + "'");
        context.exitCode = ExitUsage;
        return;
    }
    query.tileset = options.tileset;
    for (char& c : query.tileset) {
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c);
    }
    query.formatVersion = options.formatVersion;
    query.tag = options.tag;
    query.minRating = options.minRating;
    query.customPreviewOnly = options.customPreview;
    query.sort = sorts.at(options.sort);
    // The newest and the best rated come first.
    query.descending = query.sort == CatalogueSort::Date || query.sort == CatalogueSort::Rating;
    withCatalogue(db, context, [&](Catalogue& catalogue) {
        const std::vector<CatalogueRow> rows = catalogue.find(query);
        if (options.json) {
            nlohmann::json all = nlohmann::json::array();
            for (const CatalogueRow& row : rows) {
                all.push_back(jsonOf(row));
            }
            std::cout << all.dump(2) << '\n';
        } else {
            for (const CatalogueRow& row : rows) {
                printRow(row);
            }
        }
        if (rows.empty()) {
            context.exitCode = ExitNoMatch;
        }
    });
}

// The content hash of a map named on the command line, or none (said on standard error).
std::optional<std::string> hashOfMap(const std::string& map, CliContext& context) {
    std::optional<std::string> hash = contentHash(map);
    if (!hash) {
        complain("cannot read '" + map + "'");
        context.exitCode = ExitNotAnArchive;
    }
    return hash;
}

enum class TagChange { Add, Remove };

void runTag(const std::string& map, const std::vector<std::string>& tags, TagChange change,
            const std::string& db, CliContext& context) {
    const std::optional<std::string> hash = hashOfMap(map, context);
    if (!hash) {
        return;
    }
    withCatalogue(db, context, [&](Catalogue& catalogue) {
        if (change == TagChange::Add) {
            catalogue.addTags(*hash, tags);
        } else {
            catalogue.removeTags(*hash, tags);
        }
    });
}

void runRate(const std::string& map, int rating, const std::string& db, CliContext& context) {
    const std::optional<std::string> hash = hashOfMap(map, context);
    if (!hash) {
        return;
    }
    withCatalogue(db, context, [&](Catalogue& catalogue) { catalogue.setRating(*hash, rating); });
}

nlohmann::json jsonOf(const std::vector<DuplicateGroup>& groups, const char* keyName) {
    nlohmann::json all = nlohmann::json::array();
    for (const DuplicateGroup& group : groups) {
        nlohmann::json maps = nlohmann::json::array();
        for (const CatalogueRow& row : group.maps) {
            maps.push_back({{"path", toWellFormedUtf8(row.path)},
                            {"name", row.texts[InfoMapName]},
                            {"hash", row.hash}});
        }
        all.push_back({{keyName, group.key}, {"maps", maps}});
    }
    return all;
}

void printGroups(const std::vector<DuplicateGroup>& groups, const char* title) {
    for (const DuplicateGroup& group : groups) {
        std::cout << title << group.key << '\n';
        for (const CatalogueRow& row : group.maps) {
            std::cout << "    " << toWellFormedUtf8(row.path) << "  (" << row.texts[InfoMapName]
                      << ")\n";
        }
    }
}

void runDupes(bool json, const std::string& db, CliContext& context) {
    withCatalogue(db, context, [&](Catalogue& catalogue) {
        const std::vector<DuplicateGroup> same = catalogue.sameContent();
        const std::vector<DuplicateGroup> versions = catalogue.versionsOfOneMap();
        if (json) {
            const nlohmann::json all = {{"sameContent", jsonOf(same, "hash")},
                                        {"versions", jsonOf(versions, "name")}};
            std::cout << all.dump(2) << '\n';
            return;
        }
        printGroups(same, "Same content ");
        printGroups(versions, "Versions of ");
        if (same.empty() && versions.empty()) {
            std::cout << "No duplicates.\n";
        }
    });
}

} // namespace

void registerCatalogueCommands(CLI::App& app, CliContext& context) {
    struct Arguments {
        std::string db;
        std::string root;
        FindOptions find;
        std::string map;
        std::vector<std::string> tags;
        int rating = 0;
        bool json = false;
    };
    auto arguments = std::make_shared<Arguments>();
    const auto addDb = [arguments](CLI::App* command) {
        command->add_option("--db", arguments->db,
                            "Catalogue file (default: $XDG_DATA_HOME/tolvane/catalogue.sqlite)");
    };

    CLI::App* index = app.add_subcommand(
        "index", "Bring the catalogue up to date with the maps under a folder, recursively");
    index->add_option("ROOT", arguments->root, "Folder (default: the folder the window starts in)");
    addDb(index);
    index->callback([arguments, &context] { runIndex(arguments->root, arguments->db, context); });

    CLI::App* find = app.add_subcommand(
        "find", "List the catalogued maps that hold every word of TEXT (in their texts, comment "
                "or file name; prefixes, any order, accents and case ignored) and pass the "
                "filters");
    FindOptions& f = arguments->find;
    find->add_option("TEXT", f.words, "Words to find");
    find->add_option("--players", f.players, "Maximum players: N or N-M");
    find->add_option("--tileset", f.tileset, "Tileset letter (L, F, W, B, A, C, N, V, ...)");
    find->add_option("--format-version", f.formatVersion, "Format version of war3map.w3i");
    find->add_option("--tag", f.tag, "A tag the map carries");
    find->add_option("--min-rating", f.minRating, "Lowest rating")->check(CLI::Range(1, 5));
    find->add_flag("--custom-preview", f.customPreview, "Only maps with a custom preview");
    find->add_option("--sort", f.sort, "Order (default: name)")
        ->check(CLI::IsMember({"name", "players", "size", "date", "rating"}));
    find->add_flag("--json", f.json, "Print JSON");
    addDb(find);
    find->callback([arguments, &context] { runFind(arguments->find, arguments->db, context); });

    CLI::App* tag = app.add_subcommand("tag", "Add tags to a map (they follow its content)");
    tag->add_option("MAP", arguments->map, "Map file")->required();
    tag->add_option("TAG", arguments->tags, "Tags")->required();
    addDb(tag);
    tag->callback([arguments, &context] {
        runTag(arguments->map, arguments->tags, TagChange::Add, arguments->db, context);
    });

    CLI::App* untag = app.add_subcommand("untag", "Remove tags from a map");
    untag->add_option("MAP", arguments->map, "Map file")->required();
    untag->add_option("TAG", arguments->tags, "Tags")->required();
    addDb(untag);
    untag->callback([arguments, &context] {
        runTag(arguments->map, arguments->tags, TagChange::Remove, arguments->db, context);
    });

    CLI::App* rate = app.add_subcommand("rate", "Rate a map from 1 to 5 (0 removes the rating)");
    rate->add_option("MAP", arguments->map, "Map file")->required();
    rate->add_option("RATING", arguments->rating, "1 to 5, or 0")
        ->required()
        ->check(CLI::Range(0, 5));
    addDb(rate);
    rate->callback([arguments, &context] {
        runRate(arguments->map, arguments->rating, arguments->db, context);
    });

    CLI::App* dupes = app.add_subcommand(
        "dupes", "List files with the same content, and versions of one map (same name once "
                 "version numbers and colour codes are set aside)");
    dupes->add_flag("--json", arguments->json, "Print JSON");
    addDb(dupes);
    dupes->callback([arguments, &context] { runDupes(arguments->json, arguments->db, context); });
}

} // namespace tolvane::cli

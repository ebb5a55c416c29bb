// The catalogue commands: index (bring the catalogue up to date with a folder tree), find (the
// catalogued maps that match words and filters), tag, untag and rate (a map's tags and rating,
// kept with its content), dupes (files with one content, versions of one map).

#include "catalogue/catalogue.h"
#include "catalogue/catalogue_facts.h"
#include "catalogue/indexer.h"
#include "catalogue/map_columns.h"
#include "cli/command_line.h"
#include "cli/output_text.h"
#include "cli/report.h"
#include "cmdline/help_texts.h"
#include "mapinfo/lobby_facts.h"
#include "mapinfo/map_text.h"
#include "platform/ascii_case.h"
#include "platform/error_reason.h"
#include "platform/filesystem.h"
#include "platform/i18n.h"
#include "platform/utf8.h"
#include "platform/visible_text.h"
#include "presentation/catalogue_view.h"
#include "presentation/fact_names.h"
#include "presentation/lobby_view.h"
#include "presentation/numbers.h"
#include "presentation/start_folder.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unistd.h>
#include <vector>

namespace tolvane::cli {
namespace {

// Carries out the commands that keep and query the map catalogue, and declares their options at
// the end. The work on the database happens in a callback given to withCatalogue, which finds the
// file, opens it with the access asked for and turns a CatalogueError into a reported exit code.
// Tagging and rating first read the map, then go through changeMap, which catalogues it and
// changes its content's data in one transaction. Results leave as text or JSON. A return inside a
// callback ends only the callback; run still returns the code its Report has gathered.
std::string catalogueFile(const std::string& db) {
    if (!db.empty()) {
        return db;
    }
    const UserLocation location = defaultCatalogueLocation();
    // withCatalogue calls this function inside its try block, so this error ends as a report with
    // ExitCatalogueFailed like a failure to open.
    if (location.path.empty()) {
        throw CatalogueError(translateFormat("aucun emplacement pour le catalogue : %1$s ; le "
                                             "nommer avec --db FICHIER",
                                             location.missing));
    }
    return location.path;
}

// Runs a command on the opened catalogue; a catalogue failure is reported with its own exit
// code, and SQLite's own words after it when verbose. Only the commands that write create a
// catalogue; the others say there is none. A catalogue that the command made is removed again
// when the command fails on it.
template <typename Command>
void withCatalogue(const CatalogueOptions& options, DatabaseAccess access, Report& report,
                   Command command) {
    try {
        Catalogue catalogue(catalogueFile(options.db), access);
        try {
            command(catalogue);
        } catch (const CatalogueError&) {
            catalogue.discardIfCreated();
            throw;
        }
    } catch (const CatalogueError& error) {
        report.fail(ExitCatalogueFailed, error.what());
        if (options.verbose && !error.detail().empty()) {
            report.fail(ExitCatalogueFailed,
                        translateFormat("détail : %1$s", toWellFormedUtf8(error.detail())));
        }
    }
}

std::string clock(double seconds) {
    // Adding 0.5 before the cast rounds to the nearest second, for values that are not negative:
    // 59.6 becomes 60 and prints as 1:00, 125.4 becomes 125 and prints as 2:05.
    const auto whole = static_cast<long>(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

// The progress bar on the error stream: count, rate and time left, redrawn as often as the
// indexer reports.
class ProgressBar {
  public:
    explicit ProgressBar(std::ostream& err) : err_(err) {}

    void update(const IndexProgress& progress) {
        constexpr size_t Width = 30;
        const size_t filled = progress.total == 0 ? Width : Width * progress.done / progress.total;
        const double rate =
            progress.elapsedSeconds > 0 ? double(progress.done) / progress.elapsedSeconds : 0;
        const double left = rate > 0 ? double(progress.total - progress.done) / rate : 0;
        err_ << "\r[" << std::string(filled, '#') << std::string(Width - filled, '.') << "] "
             << translateFormat("%1$s/%2$s  %3$s cartes/s  reste %4$s",
                                groupedNumber(progress.done), groupedNumber(progress.total),
                                decimalText(rate, 0), clock(left))
             << ' ' << std::flush;
        drawn_ = true;
    }
    void finish() {
        if (drawn_) {
            err_ << "\r\033[K" << std::flush;
        }
    }

  private:
    std::ostream& err_;
    bool drawn_ = false;
};

// The orders find --sort takes: the option's check, its help and the lookup all read this.
constexpr std::array<NamedValue<CatalogueSort>, 6> SortNames = {{
    {"relevance", CatalogueSort::Relevance},
    {"name", CatalogueSort::Name},
    {"players", CatalogueSort::Players},
    {"size", CatalogueSort::Size},
    {"date", CatalogueSort::Date},
    {"rating", CatalogueSort::Rating},
}};

// The script languages find --script takes.
constexpr std::array<NamedValue<ScriptLanguage>, 2> ScriptNames = {{
    {"jass", ScriptLanguage::Jass},
    {"lua", ScriptLanguage::Lua},
}};

// A fact of row as info --json gives it: null when it could not be read (every fact of a file
// that did not open as an archive).
nlohmann::json factJson(const FactColumn& column, const CatalogueRow& row) {
    if (!row.facts.opened) {
        return nullptr;
    }
    return column.fromLobby ? lobbyFactJson(column, row.facts) : storedFactJson(column, row.facts);
}

// The problems of row as info --json gives them; a problem of the file itself has a null member.
nlohmann::json problemsJson(const CatalogueRow& row) {
    nlohmann::json problems = nlohmann::json::array();
    for (const std::string& line : row.facts.problems) {
        const MemberProblem problem = problemOfLine(line);
        // The nested braces form a JSON object, since each inner pair starts with a string. detail
        // is made well-formed because dump() throws on a string that is not valid UTF-8.
        problems.push_back({{"member", problem.member.empty() ? nlohmann::json(nullptr)
                                                              : nlohmann::json(problem.member)},
                            {"problem", problemValue(problem.fault)},
                            {"detail", toWellFormedUtf8(problem.detail)}});
    }
    return problems;
}

// The content hash of row's map (its file hashed whole when the catalogue has not needed it yet),
// null when it has none.
nlohmann::json hashJson(const CatalogueRow& row) {
    const std::optional<std::string> hash = contentHashOf(row);
    return hash ? nlohmann::json(*hash) : nlohmann::json(nullptr);
}

// The map's form as info --json names it, looked at on the disk, since the catalogue keeps none:
// "folder" for a folder, "archive" for a file, null when nothing is there any more.
nlohmann::json formJson(const CatalogueRow& row) {
    const PathKind kind = examinePath(row.path).kind;
    return kind == PathKind::Folder    ? nlohmann::json("folder")
           : kind == PathKind::Missing ? nlohmann::json(nullptr)
                                       : nlohmann::json("archive");
}

nlohmann::json jsonOf(const CatalogueRow& row) {
    nlohmann::json map;
    putPath(map, "file", row.path);
    map["form"] = formJson(row);
    for (const FactColumn& column : FactColumns) {
        if (column.jsonKey.empty()) {
            continue;
        }
        const std::string key(column.jsonKey);
        if (column.column == "problems") {
            map[key] = problemsJson(row);
        } else {
            map[key] = factJson(column, row);
        }
        if (column.column == "tileset") {
            map[std::string(TilesetNameJsonKey)] = tilesetNameJson(row.facts.tileset);
        }
    }
    map["comment"] = toWellFormedUtf8(row.comment);
    map["size"] = row.size;
    map["modified"] = row.mtimeNs / 1'000'000'000;
    map["hash"] = hashJson(row);
    map["tags"] = row.tags;
    map["rating"] = row.rating == 0 ? nlohmann::json(nullptr) : nlohmann::json(row.rating);
    return map;
}

void printRow(std::ostream& out, const CatalogueRow& row) {
    out << visibleText(row.path) << "\n    " << visibleText(row.facts.texts[InfoMapName]);
    if (!row.facts.texts[InfoAuthor].empty()) {
        out << " · " << visibleText(row.facts.texts[InfoAuthor]);
    }
    out << " · "
        << translatePluralFormat("%1$s joueur", "%1$s joueurs", row.facts.maxPlayers,
                                 row.facts.maxPlayers);
    if (!row.facts.layout.empty()) {
        out << " · " << shownLayoutOfKey(row.facts.layout, row.facts.computerSlots);
    }
    if (row.facts.leastVersion != 0) {
        out << " · "
            << translateFormat("jeu %1$s",
                               gameVersionText(gameVersionOfKey(row.facts.leastVersion)));
    }
    if (!row.facts.tileset.empty()) {
        out << " · " << visibleText(row.facts.tileset) << " " << row.facts.playableWidth << "x"
            << row.facts.playableHeight;
    }
    if (row.rating != 0) {
        out << " · " << translateFormat("note %1$s/5", row.rating);
    }
    if (!row.facts.problems.empty()) {
        out << " · "
            << translatePluralFormat("%1$s problème", "%1$s problèmes", row.facts.problems.size(),
                                     row.facts.problems.size());
    }
    out << '\n';
    // One tag a line: a tag may hold commas and blanks, never a line break.
    for (const std::string& tag : row.tags) {
        out << "    " << translateFormat("étiquette : %1$s", visibleText(tag)) << '\n';
    }
}

nlohmann::json jsonOf(const DuplicateGroup& group, const char* keyName) {
    nlohmann::json maps = nlohmann::json::array();
    for (const CatalogueRow& row : group.maps) {
        nlohmann::json map;
        putPath(map, "file", row.path);
        map["name"] = row.facts.texts[InfoMapName];
        map["hash"] = hashJson(row);
        maps.push_back(map);
    }
    return {{keyName, group.key}, {"maps", maps}};
}

// A JSON array written an element at a time, laid out as nlohmann's dump(2) lays out the whole
// array at depth levels of indentation, so that a long result is never held whole.
class JsonArrayWriter {
  public:
    JsonArrayWriter(std::ostream& out, int depth) : out_(out), indent_(2 * depth, ' ') {}

    void add(const nlohmann::json& element) {
        // A JSON text holds its line breaks escaped: each one dump writes starts a line of
        // the layout, indented here by the element's depth.
        const std::string text = element.dump(2);
        std::string indented = (empty_ ? "[\n" : ",\n") + indent_ + "  ";
        indented.reserve(2 * text.size());
        for (const char c : text) {
            indented += c;
            if (c == '\n') {
                indented += indent_ + "  ";
            }
        }
        out_ << indented;
        empty_ = false;
    }
    // Ends the array (without a line break).
    void close() { out_ << (empty_ ? "[]" : "\n" + indent_ + "]"); }

  private:
    std::ostream& out_;
    const std::string indent_;
    bool empty_ = true;
};

// title: a French format string whose argument is the group's key.
// title: a French format string whose argument is the group's key; copies adds, under it, the
// space its files take beyond one.
void printGroup(std::ostream& out, const DuplicateGroup& group, const char* title, bool copies) {
    out << formatText(translate(title), {visibleText(group.key)}) << '\n';
    if (copies) {
        const auto count = static_cast<int64_t>(group.maps.size());
        out << "    "
            << translatePluralFormat("%1$s copie, %2$s en trop", "%1$s copies, %2$s en trop",
                                     static_cast<uint64_t>(count), count,
                                     byteSizeText(spareCopiesBytes(group.maps[0].size, count)))
            << '\n';
    }
    for (const CatalogueRow& row : group.maps) {
        out << "    "
            << translateFormat("%1$s  (%2$s)", visibleText(row.path),
                               visibleText(row.facts.texts[InfoMapName]))
            << '\n';
    }
}

// The record of a map named on the command line, read before the catalogue is opened, or none
// (reported): a file that is no map gives nothing to tag or rate, and makes no catalogue.
std::optional<MapRecord> recordOfMap(const std::string& map, const std::string& settingsFile,
                                     Report& report) {
    if (!isMapFileOrFolder(map, report)) {
        return std::nullopt;
    }
    // A map that the user may not read says so, rather than seeming to be no map.
    if (const int file = ::open(map.c_str(), O_RDONLY | O_CLOEXEC); file >= 0) {
        ::close(file);
    } else {
        report.fail(ExitNotAnArchive,
                    translateFormat("impossible d'ouvrir '%1$s' : %2$s", map, errorReason(errno)));
        return std::nullopt;
    }
    std::optional<MapRecord> record = readMapFile(catalogueFilePath(map), settingsFile);
    if (!record) {
        report.fail(
            ExitNotAnArchive,
            translateFormat("'%1$s' ne peut pas être lu comme une carte (pas d'archive MPQ)", map));
    }
    return record;
}

// Catalogues the map of record when the catalogue does not hold it as it is, then makes change
// to its content, in one commit.
template <typename Change>
void changeMap(const CatalogueOptions& options, const MapRecord& record, Report& report,
               Change change) {
    withCatalogue(options, DatabaseAccess::Write, report, [&](Catalogue& catalogue) {
        Transaction transaction = catalogue.batch();
        catalogueMapFile(catalogue, record);
        change(catalogue, record.hash);
        transaction.commit();
    });
}

} // namespace

int run(const IndexCommandOptions& options, std::ostream& out, std::ostream& err) {
    Report report(err);
    if (!options.root.empty()) {
        std::error_code error;
        if (!std::filesystem::is_directory(options.root, error)) {
            report.fail(ExitFolderUnreadable,
                        translateFormat("impossible de lire le dossier '%1$s'", options.root));
            return report.exitCode();
        }
    }
    withCatalogue(options, DatabaseAccess::Write, report, [&](Catalogue& catalogue) {
        std::vector<std::string> folders;
        if (!options.root.empty()) {
            folders.push_back(catalogueFolderPath(options.root));
        } else if (catalogue.roots().empty()) {
            // A first run without a folder takes the one the window starts in.
            const std::string start = startFolder(options.settingsFile, options.launchFolder);
            if (start.empty()) {
                report.fail(ExitUsage, translate("la collection n'a encore aucun dossier, et aucun "
                                                 "dossier de départ n'est connu : en nommer un, "
                                                 "comme dans tolvane-cli index ~/Maps"));
                return;
            }
            folders.push_back(catalogueFolderPath(start));
        }
        for (const std::string& folder : folders) {
            catalogue.addRoot(folder);
        }
        if (folders.empty()) {
            folders = catalogue.roots();
        }
        ProgressBar bar(err);
        IndexOptions indexing;
        indexing.settingsPath = options.settingsFile;
        if (options.progressBar) {
            indexing.progress = [&bar](const IndexProgress& progress) { bar.update(progress); };
        }
        const auto start = std::chrono::steady_clock::now();
        const IndexReport done = indexFolders(catalogue, folders, indexing);
        bar.finish();
        for (const std::string& folder : done.unreachable) {
            report.fail(ExitFolderUnreadable,
                        translateFormat("impossible de lire le dossier '%1$s' ; ses cartes sont "
                                        "gardées telles qu'elles étaient",
                                        folder));
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const std::string where = folders.size() == 1
                                      ? folders.front()
                                      : translatePluralFormat("%1$s dossier", "%1$s dossiers",
                                                              folders.size(), folders.size());
        // The window's summary, each count with its plural.
        out << translateFormat("%1$s : %2$s (%3$s s)", visibleText(where), indexReportText(done),
                               decimalText(seconds, 1))
            << '\n';
    });
    return report.exitCode();
}

int run(const RootsOptions& options, std::ostream& out, std::ostream& err) {
    Report report(err);
    // Only adding a folder makes a catalogue: with none, there is nothing to list or remove.
    const DatabaseAccess access =
        options.change == RootsChange::Add ? DatabaseAccess::Write : DatabaseAccess::Read;
    withCatalogue(options, access, report, [&](Catalogue& catalogue) {
        for (const std::string& given : options.folders) {
            const std::string folder = catalogueFolderPath(given);
            if (options.change == RootsChange::Add) {
                std::error_code error;
                if (!std::filesystem::is_directory(folder, error)) {
                    report.fail(ExitFolderUnreadable,
                                translateFormat("impossible de lire le dossier '%1$s'", given));
                    continue;
                }
                catalogue.addRoot(folder);
            } else if (options.change == RootsChange::Remove) {
                const std::vector<std::string> roots = catalogue.roots();
                if (std::find(roots.begin(), roots.end(), folder) == roots.end()) {
                    report.fail(ExitNoMatch, translateFormat("'%1$s' n'est pas un dossier de la "
                                                             "collection",
                                                             given));
                    continue;
                }
                catalogue.removeRoot(folder);
            }
        }
        if (options.change == RootsChange::List) {
            for (const std::string& root : catalogue.roots()) {
                out << visibleText(root) << '\n';
            }
        }
    });
    return report.exitCode();
}

int run(const FindOptions& options, std::ostream& out, std::ostream& err) {
    Report report(err);
    CatalogueQuery query;
    // The words as one text, a blank between two: the bound on a find's bytes counts no more.
    for (const std::string& word : options.words) {
        query.text += (query.text.empty() ? "" : " ") + word;
    }
    if (const std::optional<std::string> problem = queryTextProblem(query.text)) {
        report.fail(ExitUsage, *problem);
        return report.exitCode();
    }
    const std::optional<PlayersRange> players = parsePlayersFilter(options.players);
    if (!players) {
        report.fail(ExitUsage, translateFormat("--players prend N, N-M ou N+ (des entiers, N au "
                                               "plus M), pas « %1$s »",
                                               options.players));
        return report.exitCode();
    }
    query.minPlayers = players->min;
    query.maxPlayers = players->max;
    if (options.minRating && (*options.minRating < 1 || *options.minRating > 5)) {
        report.fail(ExitUsage,
                    translateFormat("--min-rating prend 1 à 5, pas %1$s", *options.minRating));
        return report.exitCode();
    }
    const std::optional<CatalogueSort> sort = valueNamed<CatalogueSort>(SortNames, options.sort);
    if (!sort) {
        report.fail(ExitUsage,
                    "--sort: " + notOneOfText(options.sort, namesOf<CatalogueSort>(SortNames)));
        return report.exitCode();
    }
    if (!options.tileset.empty()) {
        const std::optional<char> letter = tilesetLetter(options.tileset);
        if (!letter) {
            report.fail(ExitUsage, translateFormat("--tileset prend une lettre ou le nom d'un "
                                                   "décor, pas « %1$s »",
                                                   options.tileset));
            return report.exitCode();
        }
        query.tileset = std::string(1, *letter);
    }
    query.formatVersion = options.formatVersion;
    query.tag = options.tag;
    query.minRating = options.minRating;
    query.customPreviewOnly = options.customPreview;
    if (!options.teams.empty()) {
        const std::optional<TeamLayout> layout = layoutOfKey(options.teams);
        if (!layout) {
            report.fail(ExitUsage, translateFormat("--teams prend une répartition comme 5v5, "
                                                   "coop-8, ffa-4, free-2 ou solo, pas « %1$s »",
                                                   options.teams));
            return report.exitCode();
        }
        query.layout = layoutKey(*layout);
    }
    if (!options.script.empty()) {
        const std::optional<ScriptLanguage> script =
            valueNamed<ScriptLanguage>(ScriptNames, options.script);
        if (!script) {
            report.fail(ExitUsage,
                        "--script: " +
                            notOneOfText(options.script, namesOf<ScriptLanguage>(ScriptNames)));
            return report.exitCode();
        }
        query.script = std::string(scriptKey(*script));
    }
    if (options.playable) {
        const std::optional<GameVersion> game = installedGame();
        if (!game) {
            report.fail(ExitGameNotStarted,
                        translate("--playable : aucun jeu dont la version se lit n'est trouvé "
                                  "dans le préfixe Wine ; rien n'est affirmé"));
            return report.exitCode();
        }
        query.playableWith = gameVersionKey(*game);
    }
    query.sort = *sort;
    // The newest and the best rated come first.
    query.descending = query.sort == CatalogueSort::Date || query.sort == CatalogueSort::Rating;
    withCatalogue(options, DatabaseAccess::Read, report, [&](Catalogue& catalogue) {
        // Written as the rows are read, so that the output of any size is never held whole.
        JsonArrayWriter json(out, 0);
        bool found = false;
        catalogue.findInBatches(query, [&](std::vector<CatalogueRow>& rows) {
            found = true;
            for (const CatalogueRow& row : rows) {
                if (options.json) {
                    json.add(jsonOf(row));
                } else {
                    printRow(out, row);
                }
            }
        });
        if (options.json) {
            json.close();
            out << '\n';
        }
        if (!found) {
            report.raise(ExitNoMatch);
        }
    });
    return report.exitCode();
}

int run(const TagOptions& options, std::ostream&, std::ostream& err) {
    Report report(err);
    const std::optional<MapRecord> record = recordOfMap(options.map, options.settingsFile, report);
    if (!record) {
        return report.exitCode();
    }
    changeMap(options, *record, report, [&](Catalogue& catalogue, const std::string& hash) {
        if (options.change == TagChange::Add) {
            catalogue.addTags(hash, options.tags);
        } else {
            catalogue.removeTags(hash, options.tags);
        }
    });
    return report.exitCode();
}

int run(const RateOptions& options, std::ostream&, std::ostream& err) {
    Report report(err);
    if (options.rating < 0 || options.rating > 5) {
        report.fail(ExitUsage, translateFormat("une note va de 0 à 5, pas %1$s", options.rating));
        return report.exitCode();
    }
    const std::optional<MapRecord> record = recordOfMap(options.map, options.settingsFile, report);
    if (!record) {
        return report.exitCode();
    }
    changeMap(options, *record, report, [&](Catalogue& catalogue, const std::string& hash) {
        catalogue.setRating(hash, options.rating);
    });
    return report.exitCode();
}

int run(const DupesOptions& options, std::ostream& out, std::ostream& err) {
    Report report(err);
    withCatalogue(options, DatabaseAccess::Read, report, [&](Catalogue& catalogue) {
        // Each group is written as soon as it is whole: a catalogue of any size is gone through
        // with a group in memory.
        const int64_t spare = catalogue.spaceOfCopies();
        if (options.json) {
            // The keys in the order nlohmann's dump gives an object's.
            out << "{\n  \"sameContent\": ";
            JsonArrayWriter same(out, 1);
            catalogue.eachSameContent([&](const DuplicateGroup& group) {
                nlohmann::json entry = jsonOf(group, "hash");
                entry["spareBytes"] =
                    spareCopiesBytes(group.maps[0].size, static_cast<int64_t>(group.maps.size()));
                same.add(entry);
            });
            same.close();
            out << ",\n  \"spareBytes\": " << spare << ",\n  \"versions\": ";
            JsonArrayWriter versions(out, 1);
            catalogue.eachVersionsOfOneMap(
                [&](const DuplicateGroup& group) { versions.add(jsonOf(group, "name")); });
            versions.close();
            out << "\n}\n";
            return;
        }
        bool any = false;
        catalogue.eachSameContent([&](const DuplicateGroup& group) {
            printGroup(out, group, translatableText("Même contenu %1$s"), true);
            any = true;
        });
        catalogue.eachVersionsOfOneMap([&](const DuplicateGroup& group) {
            printGroup(out, group, translatableText("Versions de %1$s"), false);
            any = true;
        });
        if (!any) {
            out << translate("Aucun doublon.") << '\n';
        } else if (spare > 0) {
            out << translateFormat("Les copies prennent %1$s en trop.", byteSizeText(spare))
                << '\n';
        }
    });
    return report.exitCode();
}

namespace {

// Adds the options every catalogue command takes: --db and --verbose.
void addDbOption(CLI::App* command, CatalogueOptions& options) {
    command->add_option("--db", options.db,
                        translate("Fichier du catalogue (par défaut : "
                                  "$XDG_DATA_HOME/tolvane/catalogue.sqlite)"));
    command->add_flag("--verbose", options.verbose,
                      translate("Dire aussi, quand le catalogue échoue, ce que SQLite en dit"));
}

} // namespace

void addCatalogueCommands(CommandLine& line) {
    auto index = std::make_shared<IndexCommandOptions>();
    index->launchFolder = line.launchFolder;
    index->progressBar = line.errIsTerminal;
    CLI::App* indexCommand = addCommand(
        line, "index",
        translate("Mettre le catalogue à jour avec les cartes sous un dossier, récursivement"),
        index);
    indexCommand->add_option("ROOT", index->root,
                             translate("Dossier, qui rejoint la collection (par défaut : "
                                       "chaque dossier de la collection, ou le dossier où la "
                                       "fenêtre démarre quand elle n'en a aucun)"));
    addDbOption(indexCommand, *index);
    addSettingsOption(line, indexCommand, index->settingsFile);

    CLI::App* rootsCommand = line.app.add_subcommand(
        "roots",
        translate("Lister les dossiers qui forment la collection ; en ajouter ou en retirer"));
    rootsCommand->require_subcommand(0, 1);
    auto roots = std::make_shared<RootsOptions>();
    addDbOption(rootsCommand, *roots);
    for (const auto& [name, description, change] :
         {std::tuple{"add", translatableText("Ajouter des dossiers à la collection"),
                     RootsChange::Add},
          std::tuple{"remove",
                     translatableText("Retirer des dossiers de la collection ; leurs cartes "
                                      "quittent le catalogue, leurs étiquettes et leurs notes "
                                      "restent"),
                     RootsChange::Remove}}) {
        auto each = std::make_shared<RootsOptions>();
        each->change = change;
        CLI::App* command = rootsCommand->add_subcommand(name, translate(description));
        command->callback([&line, each] { line.exitCode = run(*each, line.out, line.err); });
        command->add_option("DIR", each->folders, translate("Dossiers"))->required();
        addDbOption(command, *each);
    }
    rootsCommand->callback([&line, roots, rootsCommand] {
        if (rootsCommand->get_subcommands().empty()) {
            line.exitCode = run(*roots, line.out, line.err);
        }
    });

    auto find = std::make_shared<FindOptions>();
    CLI::App* findCommand = addCommand(
        line, "find",
        translate("Lister les cartes du catalogue qui contiennent chaque mot de TEXT (dans leurs "
                  "textes, leur commentaire ou leur nom de fichier ; préfixes, dans n'importe "
                  "quel ordre, accents et casse ignorés) et passent les filtres"),
        find);
    findCommand->add_option("TEXT", find->words, translate("Mots à trouver"));
    findCommand->add_option("--players", find->players,
                            translate("Joueurs (les places d'utilisateurs du salon) : N, N-M ou "
                                      "N+"));
    findCommand->add_option("--tileset", find->tileset,
                            translate("Décor : sa lettre (L, F, W, B, A, C, N, V, ...) ou son "
                                      "nom (\"Lordaeron (hiver)\")"));
    CLI::Option* formatVersion = findCommand->add_option(
        "--format-version", find->formatVersion, translate("Version du format de war3map.w3i"));
    acceptWholeNumbers(*formatVersion, 0, std::numeric_limits<uint32_t>::max());
    findCommand->add_option("--tag", find->tag, translate("Une étiquette que la carte porte"));
    acceptWholeNumbers(
        *findCommand->add_option("--min-rating", find->minRating, translate("Note minimale")), 1,
        5);
    findCommand->add_flag("--custom-preview", find->customPreview,
                          translate("Seulement les cartes avec un aperçu personnalisé"));
    findCommand->add_option("--teams", find->teams,
                            translate("Répartition des joueurs : 5v5, 3v3v3v3, coop-8, ffa-4, "
                                      "free-8 ou solo, quels que soient les ordinateurs"));
    acceptOneOf(*findCommand->add_option("--script", find->script,
                                         translate("Langage du script de la carte")),
                namesOf<ScriptLanguage>(ScriptNames));
    findCommand->add_flag("--playable", find->playable,
                          translate("Seulement les cartes que charge le jeu trouvé dans le "
                                    "préfixe Wine (code 9 sans jeu dont la version se lit)"));
    acceptOneOf(*findCommand->add_option(
                    "--sort", find->sort,
                    translate("Ordre (par défaut : relevance, les cartes ainsi nommées d'abord ; "
                              "name sans mots)")),
                namesOf<CatalogueSort>(SortNames));
    findCommand->add_flag("--json", find->json, translate("Écrire du JSON"));
    addDbOption(findCommand, *find);

    const struct {
        const char* name;
        const char* description;
        TagChange change;
    } tagCommands[] = {
        {"tag", translatableText("Ajouter des étiquettes à une carte (elles suivent son contenu)"),
         TagChange::Add},
        {"untag", translatableText("Retirer des étiquettes d'une carte"), TagChange::Remove}};
    for (const auto& tagCommand : tagCommands) {
        auto tag = std::make_shared<TagOptions>();
        tag->change = tagCommand.change;
        CLI::App* command =
            addCommand(line, tagCommand.name, translate(tagCommand.description), tag);
        command->add_option("MAP", tag->map, translate("Fichier de la carte"))->required();
        command->add_option("TAG", tag->tags, translate("Étiquettes"))->required();
        addDbOption(command, *tag);
        addSettingsOption(line, command, tag->settingsFile);
    }

    auto rate = std::make_shared<RateOptions>();
    CLI::App* rateCommand =
        addCommand(line, "rate", translate("Noter une carte de 1 à 5 (0 retire la note)"), rate);
    rateCommand->add_option("MAP", rate->map, translate("Fichier de la carte"))->required();
    acceptWholeNumbers(
        *rateCommand->add_option("RATING", rate->rating, translate("1 à 5, ou 0"))->required(), 0,
        5);
    addDbOption(rateCommand, *rate);
    addSettingsOption(line, rateCommand, rate->settingsFile);

    auto dupes = std::make_shared<DupesOptions>();
    CLI::App* dupesCommand = addCommand(
        line, "dupes",
        translate("Lister les fichiers de même contenu, et les versions d'une même carte (même "
                  "nom une fois les numéros de version et les codes de couleur mis de côté)"),
        dupes);
    dupesCommand->add_flag("--json", dupes->json, translate("Écrire du JSON"));
    addDbOption(dupesCommand, *dupes);
}

} // namespace tolvane::cli

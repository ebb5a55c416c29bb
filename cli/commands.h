#pragma once

// The subcommands of tolvane-cli. Each has its own options, filled from the command line (or by
// a test), and a run that writes its output to out, its messages to err, and returns the exit
// code (cli/report.h). Nothing here reads the process's arguments, standard streams or
// current directory: the command line (cli/command_line.h) hands all of it in.

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace tolvane::cli {

// --- The archive commands ---

// ls: the names of an archive's "(listfile)", with size, stored size, flags and the first
// sector's compression mask when longFormat.
struct LsOptions {
    std::string archive;
    bool longFormat = false;
};
int run(const LsOptions& options, std::ostream& out, std::ostream& err);

// cat: one member's bytes. When outDescriptor is the descriptor out writes to (the program's
// standard output) and it leads to the archive itself (`cat m.w3x war3map.w3i >> m.w3x`),
// nothing is written and the command fails with ExitCannotWrite.
struct CatOptions {
    std::string archive;
    std::string member;
    int outDescriptor = -1; // -1: out is no file's
};
int run(const CatOptions& options, std::ostream& out, std::ostream& err);

// --- The map commands, which read maps with the calls the main window makes ---

// info: each map's texts, facts, comment (from settingsFile) and start locations, as the
// window's lines (in the language in use) or as JSON.
struct InfoOptions {
    std::vector<std::string> maps;
    bool json = false;
    std::string settingsFile;
};
int run(const InfoOptions& options, std::ostream& out, std::ostream& err);

// preview: the minimap with its start markers, or the custom preview, as a PNG file.
struct PreviewOptions {
    std::string map;
    std::string out;
    bool custom = false;
};
int run(const PreviewOptions& options, std::ostream& out, std::ostream& err);

// search: the maps of a folder whose text (of field) or comment holds text, in the order the
// upper pane lists them.
struct SearchOptions {
    std::string directory;
    std::string text;
    std::string field = "title"; // a name of search's field table (cli/map_commands.cpp)
    std::string settingsFile;
};
int run(const SearchOptions& options, std::ostream& out, std::ostream& err);

// --- The catalogue commands; db "" is the default catalogue ---

// What every catalogue command takes: the catalogue's file, and whether a failure of it also
// shows what SQLite said (its reason, result code and statement).
struct CatalogueOptions {
    std::string db;
    bool verbose = false;
};

// index: bring the catalogue up to date with the maps under root, which joins the collection's
// folders; with root "", with every folder of the collection (the window's usual start folder, from
// settingsFile and launchFolder, joins it first when it has none), with the comments of
// settingsFile.
struct IndexCommandOptions : CatalogueOptions {
    std::string root;
    std::string settingsFile;
    std::string launchFolder;
    bool progressBar = false; // redraw a progress bar on err
};
int run(const IndexCommandOptions& options, std::ostream& out, std::ostream& err);

// find: the catalogued maps that hold every word and pass the filters.
struct FindOptions : CatalogueOptions {
    std::vector<std::string> words;
    std::string players; // as the catalogue window's players filter takes it (parsePlayersFilter)
    std::string tileset;
    std::optional<uint32_t> formatVersion;
    std::string tag;
    std::optional<int> minRating;
    bool customPreview = false;
    std::string teams;     // a layout's key (layoutOfKey): "5v5", "coop-10", "ffa-4", "free-2"
    std::string script;    // "jass" or "lua"
    bool playable = false; // only the maps the game found in the Wine prefix loads
    std::string sort = "relevance"; // a name of find's order table (cli/catalogue_commands.cpp)
    bool json = false;
};
int run(const FindOptions& options, std::ostream& out, std::ostream& err);

// roots: the folders that make up the collection, one a line; add and remove change the list
// first (removing a folder takes its maps out of the catalogue, not their tags and ratings).
enum class RootsChange { List, Add, Remove };
struct RootsOptions : CatalogueOptions {
    RootsChange change = RootsChange::List;
    std::vector<std::string> folders;
};
int run(const RootsOptions& options, std::ostream& out, std::ostream& err);

// tag and untag: add tags to a map's content, or remove them. A map not yet catalogued (or
// changed since) is catalogued first, its comment from settingsFile; a file that is no map is
// refused, and nothing is stored.
enum class TagChange { Add, Remove };
struct TagOptions : CatalogueOptions {
    TagChange change = TagChange::Add;
    std::string map;
    std::vector<std::string> tags;
    std::string settingsFile;
};
int run(const TagOptions& options, std::ostream& out, std::ostream& err);

// rate: a map's rating, 1 to 5, or 0 to remove it; the map is catalogued first as for tag.
struct RateOptions : CatalogueOptions {
    std::string map;
    int rating = 0;
    std::string settingsFile;
};
int run(const RateOptions& options, std::ostream& out, std::ostream& err);

// dupes: files with one content, and versions of one map.
struct DupesOptions : CatalogueOptions {
    bool json = false;
};
int run(const DupesOptions& options, std::ostream& out, std::ostream& err);

// --- Testing a map in the game ---

// play: the game started on map through Wine, detached, with the game's settings of
// settingsFile; with dryRun, the environment it would get and its command, one item a line,
// and nothing started or copied.
struct PlayOptions {
    std::string map;
    bool dryRun = false;
    std::string settingsFile;
};
int run(const PlayOptions& options, std::ostream& out, std::ostream& err);

} // namespace tolvane::cli

// The map commands read maps with the same calls the main window makes: readMapSummary for
// the texts, preview and start locations, readMapComment for the comment, entryMatches for the
// search, and folderListing for the entries of a folder, as the upper pane lists them.

#include "catalogue/catalogue_facts.h"
#include "catalogue/map_columns.h"
#include "catalogue/map_comments.h"
#include "cli/command_line.h"
#include "cli/output_text.h"
#include "cli/report.h"
#include "cmdline/help_texts.h"
#include "mapinfo/member_names.h"
#include "mapinfo/png_encode.h"
#include "mapinfo/preview_readers.h"
#include "mapinfo/search.h"
#include "mapinfo/summary.h"
#include "platform/ascii_case.h"
#include "platform/error_reason.h"
#include "platform/filesystem.h"
#include "platform/folder_entry.h"
#include "platform/i18n.h"
#include "platform/utf8.h"
#include "platform/visible_text.h"
#include "presentation/entry_search.h"
#include "presentation/folder_listing.h"
#include "presentation/lobby_view.h"
#include "presentation/summary_texts.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <system_error>
#include <vector>

namespace tolvane::cli {
namespace {

namespace fs = std::filesystem;

// Labels for the texts the window shows without a prefix (its loading-screen box), in French.
constexpr std::array<const char*, InfoTextCount> PlainLabels = {
    "",
    "",
    "",
    "",
    translatableText("Écran de chargement : "),
    translatableText("Titre du chargement : "),
    translatableText("Sous-titre du chargement : ")};

// The members each command shows something of; a problem with another member is not its own.
constexpr std::array<std::string_view, 2> MinimapMembers = {MinimapMember, StartIconsMember};
// Keeps a damaged minimap from changing the exit code of preview --custom.
constexpr std::array<std::string_view, 1> CustomPreviewMembers = {CustomPreviewMember};

// The full path of the folder holding path, as the current directory would report it there:
// the section of its maps' comments.
std::string folderSection(const fs::path& path) {
    // The path is made absolute first because a bare file name such as "a.w3x" has an empty
    // parent, which canonical cannot resolve. Only the parent is resolved: links in the folder's
    // path are followed, so two spellings of one folder give one section, while a link to a map
    // belongs to the folder that holds the link. A failure of either call gives an empty section
    // name.
    std::error_code error;
    const fs::path folder = fs::canonical(fs::absolute(path, error).parent_path(), error);
    return error ? std::string() : folder.string();
}

// The red byte is at index 2 and the blue one at index 0, hence the reversed order: the bytes 03,
// 42, FF give "#FF4203". The buffer holds exactly the seven characters and the terminator.
std::string colourHex(const StartLocation& location) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", location.colour[2], location.colour[1],
                  location.colour[0]);
    return text;
}

std::string colourHex(const std::array<uint8_t, 3>& rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", rgb[0], rgb[1], rgb[2]);
    return text;
}

// Lines after the first are indented under the first.
void printIndented(std::ostream& out, const std::string& text) {
    // Carriage returns are dropped so that a CR LF pair counts as one line end: "a\r\nb" prints
    // "a", then "b" after four spaces on the next line. An empty text still ends its line, which
    // keeps the label before it on a line of its own.
    for (const char c : text) {
        if (c == '\r') {
            continue;
        }
        out << c;
        if (c == '\n') {
            out << "    ";
        }
    }
    out << '\n';
}

// What one map gives to printPlain or toJson. The comment stays as it was loaded, and both of them
// make it well-formed UTF-8 before use.
struct MapInfo {
    std::string path;
    MapSummary summary;
    std::string comment;
};

void printPlain(std::ostream& out, const MapInfo& info) {
    out << visibleText(info.path) << '\n';
    for (const InfoTextLabel& place : InfoTextLabels) {
        const char* label = PlainLabels[place.text];
        out << "  " << (*label == '\0' ? label : translate(label));
        printIndented(out, visibleText(info.summary.shownTexts[place.text], LineBreaks::Kept));
    }
    for (const ShownFact& fact : shownFacts(info.summary, installedGame())) {
        out << "  " << fact.label << visibleText(fact.value) << '\n';
    }
    if (info.summary.lobby) {
        out << "  " << translate("Emplacements du salon :") << '\n';
        for (const ShownForce& force : shownForces(*info.summary.lobby)) {
            out << "    " << visibleText(force.name) << '\n';
            for (const ShownSlot& slot : force.playerSlots) {
                out << "      " << colourHex(slot.colour) << "  "
                    << translateFormat("%1$s · %2$s · %3$s", visibleText(slot.name),
                                       slot.controller, slot.race)
                    << '\n';
            }
        }
    }
    out << "  " << translate("Commentaires : ");
    printIndented(out, visibleText(toWellFormedUtf8(info.comment), LineBreaks::Kept));
    out << "  "
        << translateFormat("Emplacements de départ : %1$s", info.summary.startLocations.size())
        << '\n';
    for (const StartLocation& location : info.summary.startLocations) {
        out << "    (" << location.x << ", " << location.y << ") " << colourHex(location)
            << (location.drawn ? "" : translate(" (non dessiné : trop près du bord)")) << '\n';
    }
}

// An empty optional becomes null instead of a missing key, so a reader of the JSON can tell an
// unknown value from a misspelt key. Both branches build a json value because the conditional
// operator needs one common type.
template <typename T> nlohmann::json orNull(const std::optional<T>& value) {
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

// The key of a fact, from the catalogue's table of columns.
std::string key(std::string_view jsonKey) {
    return std::string(jsonKey);
}

nlohmann::json factsJson(const MapFacts& facts) {
    nlohmann::json json;
    if (facts.info.tileset) {
        const std::string letter(1, *facts.info.tileset);
        json[key(factJsonKey("tileset"))] = toWellFormedUtf8(letter);
        json[key(TilesetNameJsonKey)] = tilesetNameJson(letter);
    } else {
        json[key(factJsonKey("tileset"))] = nullptr;
        json[key(TilesetNameJsonKey)] = nullptr;
    }
    json[key(factJsonKey("playableWidth"))] = orNull(facts.info.playableWidth);
    json[key(factJsonKey("playableHeight"))] = orNull(facts.info.playableHeight);
    json[key(factJsonKey("headerPlayers"))] = orNull(facts.maxPlayers);
    json[key(factJsonKey("formatVersion"))] = orNull(facts.info.formatVersion);
    json[key(factJsonKey("customPreview"))] = facts.customPreview;
    return json;
}

// The stored values of the slots' controllers and races as JSON names them.
std::string_view controllerKey(SlotController controller) {
    switch (controller) {
    case SlotController::User:
        return "user";
    case SlotController::Computer:
        return "computer";
    case SlotController::Neutral:
        return "neutral";
    case SlotController::Rescuable:
        return "rescuable";
    }
    return {};
}

std::string_view raceKey(SlotRace race) {
    switch (race) {
    case SlotRace::Human:
        return "human";
    case SlotRace::Orc:
        return "orc";
    case SlotRace::Undead:
        return "undead";
    case SlotRace::NightElf:
        return "nightelf";
    case SlotRace::Picked:
        break;
    }
    return "picked";
}

// The lobby's facts (the players, the layout, the least version...) with the catalogue's keys,
// and its slots and forces; null for each when the lobby could not be read.
nlohmann::json lobbyJson(const std::optional<MapLobby>& lobby) {
    CatalogueFacts facts;
    if (lobby) {
        putLobbyFacts(*lobby, facts);
    }
    nlohmann::json json;
    for (const FactColumn& column : FactColumns) {
        if (column.fromLobby) {
            json[key(column.jsonKey)] = lobbyFactJson(column, facts);
        }
    }
    json["customForces"] = lobby ? nlohmann::json(lobby->customForces()) : nullptr;
    json["fixedPlayerSettings"] = lobby ? nlohmann::json(lobby->fixedPlayerSettings()) : nullptr;
    if (!lobby) {
        json["slots"] = nullptr;
        json["forces"] = nullptr;
        return json;
    }
    nlohmann::json slots = nlohmann::json::array();
    for (const PlayerSlot& slot : lobby->playerSlots) {
        const std::string_view controller = controllerKey(slot.controller);
        const std::optional<size_t> force = lobby->forceOf(slot);
        slots.push_back({{"player", slot.player},
                         {"colour", colourHex(playerColour(slot.player))},
                         {"controller", controller.empty()
                                            ? nlohmann::json(static_cast<uint32_t>(slot.controller))
                                            : nlohmann::json(controller)},
                         {"race", raceKey(slot.race)},
                         {"fixedStart", slot.fixedStart},
                         {"name", toWellFormedUtf8(slot.name)},
                         {"force", force ? nlohmann::json(*force) : nlohmann::json(nullptr)}});
    }
    nlohmann::json forces = nlohmann::json::array();
    for (const Force& force : lobby->forces) {
        nlohmann::json players = nlohmann::json::array();
        for (uint32_t player = 0; player < 32; ++player) {
            if ((force.playerMask >> player & 1) != 0) {
                players.push_back(player);
            }
        }
        forces.push_back(
            {{"name", toWellFormedUtf8(force.name)},
             {"flags", force.flags},
             {"allied", (force.flags & ForceAllied) != 0},
             {"alliedVictory", (force.flags & ForceAlliedVictory) != 0},
             {"sharedVision", (force.flags & ForceSharedVision) != 0},
             {"sharedUnitControl", (force.flags & ForceSharedUnitControl) != 0},
             {"sharedAdvancedUnitControl", (force.flags & ForceSharedAdvancedUnitControl) != 0},
             {"players", players}});
    }
    json["slots"] = slots;
    json["forces"] = forces;
    return json;
}

nlohmann::json toJson(const MapInfo& info) {
    nlohmann::json json;
    putPath(json, "file", info.path);
    json["form"] = info.summary.form == MapForm::Folder ? "folder" : "archive";
    for (const InfoTextLabel& place : InfoTextLabels) {
        json[std::string(textColumn(place.text).jsonKey)] = info.summary.texts[place.text];
    }
    json["comment"] = toWellFormedUtf8(info.comment);
    json.update(factsJson(info.summary.facts));
    json.update(lobbyJson(info.summary.lobby));
    nlohmann::json locations = nlohmann::json::array();
    for (const StartLocation& location : info.summary.startLocations) {
        locations.push_back({{"x", location.x},
                             {"y", location.y},
                             {"colour", colourHex(location)},
                             {"drawn", location.drawn}});
    }
    json["startLocations"] = locations;
    nlohmann::json problems = nlohmann::json::array();
    for (const MemberProblem& problem : info.summary.problems) {
        problems.push_back({{"member", problem.member},
                            {"problem", problemValue(problem.fault)},
                            {"detail", toWellFormedUtf8(problem.detail)}});
    }
    json[key(factJsonKey("problems"))] = problems;
    return json;
}

// Reports each member of problems that the command shows something of (all when members is
// empty), and every member of a file cut short, naming the map: 4 for a missing member, 5 for
// one that is empty, does not decode, cannot be read whole or is cut.
void reportProblems(const std::string& path, const std::vector<MemberProblem>& problems,
                    std::span<const std::string_view> members, Report& report) {
    for (const MemberProblem& problem : problems) {
        if (!members.empty() && problem.fault != MemberFault::Cut &&
            std::find(members.begin(), members.end(), problem.member) == members.end()) {
            continue;
        }
        switch (problem.fault) {
        case MemberFault::Missing:
            report.fail(ExitMemberNotFound,
                        translateFormat("'%1$s' n'a pas de membre '%2$s'", path, problem.member));
            break;
        case MemberFault::Empty:
            report.fail(ExitReadFailed, translateFormat("'%1$s' : le membre '%2$s' est vide (0 "
                                                        "octet)",
                                                        path, problem.member));
            break;
        case MemberFault::Undecodable:
            report.fail(ExitReadFailed,
                        translateFormat("'%1$s' : le membre '%2$s' n'est pas une image qui se "
                                        "décode (%3$s)",
                                        path, problem.member, shownProblemDetail(problem.detail)));
            break;
        case MemberFault::Unreadable:
            report.fail(ExitReadFailed,
                        translateFormat("'%1$s' : le membre '%2$s' ne peut pas être lu en entier "
                                        "(il est endommagé)",
                                        path, problem.member));
            break;
        case MemberFault::Cut:
            report.fail(ExitReadFailed,
                        translateFormat("'%1$s' est coupé : le membre '%2$s' ne peut pas être lu "
                                        "(%3$s)",
                                        path, problem.member, shownProblemDetail(problem.detail)));
            break;
        }
    }
}

// Reads the map at path into summary; false, reported, when it is neither a regular file nor a
// folder map, or no archive.
bool readMap(const std::string& path, MinimapImage& image, MapSummary& summary, Report& report) {
    if (!isMapFileOrFolder(path, report)) {
        return false;
    }
    summary = readMapSummary(path.c_str(), image, windowTextPrefixes());
    if (!summary.opened) {
        report.fail(ExitNotAnArchive,
                    translateFormat(
                        "'%1$s' ne peut pas être lu comme une carte (pas d'archive MPQ)", path));
        return false;
    }
    return true;
}

// Writes the PNG file of picture to out, made from map; reports why when it cannot.
void writePicture(const PreviewImage& picture, const std::string& map, const std::string& out,
                  Report& report) {
    const tl::expected<std::string, std::string> png = encodePng(picture, {PngAlpha::Drop, false});
    if (!png) {
        report.fail(
            ExitCannotWrite,
            translateFormat("impossible de coder l'image de « %1$s » : %2$s", map, png.error()));
        return;
    }
    switch (writeOutputFile(out, *png, map, ExistingOutput::Replace)) {
    case OutputWrite::Written:
        return;
    case OutputWrite::NotARegularFile:
        report.fail(ExitCannotWrite,
                    errno == EISDIR
                        ? translateFormat("« %1$s » n'est pas un fichier ordinaire (un dossier) : "
                                          "rien n'est écrit",
                                          out)
                        : translateFormat("« %1$s » n'est pas un fichier ordinaire (un FIFO, une "
                                          "socket ou un périphérique) : rien n'est écrit",
                                          out));
        return;
    case OutputWrite::IsTheInput:
        report.fail(ExitCannotWrite,
                    translateFormat("« %1$s » est la carte elle-même : rien n'est écrit", out));
        return;
    case OutputWrite::Failed:
        report.fail(ExitCannotWrite, translateFormat("impossible d'écrire « %1$s » : %2$s", out,
                                                     errorReason(errno)));
        return;
    }
}

} // namespace

int run(const InfoOptions& options, std::ostream& out, std::ostream& err) {
    Report report(err);
    nlohmann::json all = nlohmann::json::array();
    auto image = std::make_unique<MinimapImage>();
    for (const std::string& path : options.maps) {
        MapInfo info{path, {}, ""};
        if (!readMap(path, *image, info.summary, report)) {
            continue;
        }
        info.comment = readMapComment(options.settingsFile, folderSection(path),
                                      fs::path(path).filename().c_str());
        if (options.json) {
            all.push_back(toJson(info));
        } else {
            printPlain(out, info);
        }
        out.flush();
        reportProblems(path, info.summary.problems, {}, report);
    }
    if (options.json) {
        out << all.dump(2) << '\n';
    }
    return report.exitCode();
}

int run(const PreviewOptions& options, std::ostream&, std::ostream& err) {
    Report report(err);
    auto image = std::make_unique<MinimapImage>();
    MapSummary summary;
    if (!readMap(options.map, *image, summary, report)) {
        return report.exitCode();
    }
    // A file cut short before its picture has none to show: no picture is made up for it. (A
    // custom preview known to be absent is said so below.)
    const bool noPicture = options.custom ? summary.custom == PictureState::Unreadable
                                          : summary.minimap != PictureState::Shown;
    if (summary.cut() && noPicture) {
        report.fail(ExitReadFailed,
                    translateFormat("'%1$s' est coupé et son image ne peut pas être lue : rien "
                                    "n'est écrit",
                                    options.map));
    } else if (!options.custom) {
        writePicture(toPreviewImage(*image), options.map, options.out, report);
    } else if (summary.customPreview) {
        // Opaque, as the game shows it: many previews carry an alpha of 0 throughout.
        writePicture(*summary.customPreview, options.map, options.out, report);
    } else if (!summary.facts.customPreview) {
        report.fail(ExitMemberNotFound,
                    translateFormat("'%1$s' n'a pas d'aperçu personnalisé (pas de membre '%2$s')",
                                    options.map, CustomPreviewMember));
    }
    reportProblems(options.map, summary.problems,
                   options.custom ? std::span<const std::string_view>(CustomPreviewMembers)
                                  : std::span<const std::string_view>(MinimapMembers),
                   report);
    return report.exitCode();
}

// The texts search --field looks in: the option's check, its help and the lookup all read this.
constexpr std::array<NamedValue<SearchField>, 5> FieldNames = {{
    {"title", SearchField::Title},
    {"author", SearchField::Author},
    {"description", SearchField::Description},
    {"players", SearchField::Players},
    {"comment", SearchField::Comment},
}};

int run(const SearchOptions& options, std::ostream& out, std::ostream& err) {
    Report report(err);
    const std::optional<SearchField> field = valueNamed<SearchField>(FieldNames, options.field);
    if (!field) {
        report.fail(ExitUsage,
                    "--field: " + notOneOfText(options.field, namesOf<SearchField>(FieldNames)));
        return report.exitCode();
    }
    const std::optional<FolderLocation> location = locateFolder(options.directory);
    if (!location) {
        report.fail(
            ExitFolderUnreadable,
            translateFormat("impossible d'entrer dans le dossier '%1$s'", options.directory));
        return report.exitCode();
    }
    const std::string& folder = location->path;
    const std::string upperText =
        upperCaseAscii(std::string_view(options.text).substr(0, SearchTextLimit));
    bool found = false;
    for (const FolderEntry& entry : folderListing(folder, true)) {
        // A FIFO or device is never opened as a map: nothing may wait on it.
        std::error_code error;
        if (*field != SearchField::Comment && !entry.isFolder &&
            !fs::is_regular_file(pathInFolder(folder, entry.name), error)) {
            continue;
        }
        if (entryMatches(entry, upperText, *field, folder, options.settingsFile)) {
            out << visibleText(pathInFolder(folder, entry.name)) << '\n';
            found = true;
        }
    }
    if (!found) {
        report.fail(ExitNoMatch,
                    translateFormat("Carte non trouvée ! (aucune carte de '%1$s' ne correspond)",
                                    options.directory));
    }
    return report.exitCode();
}

void addMapCommands(CommandLine& line) {
    auto info = std::make_shared<InfoOptions>();
    CLI::App* infoCommand = addCommand(
        line, "info",
        translate("Montrer des cartes comme la fenêtre : les sept textes, le décor, la taille "
                  "jouable, le maximum de joueurs, le format et l'aperçu personnalisé, le "
                  "commentaire du fichier de réglages de la fenêtre, les emplacements de départ"),
        info);
    infoCommand->add_option("MAP", info->maps, translate("Fichiers de cartes"))->required();
    infoCommand->add_flag("--json", info->json, translate("Écrire du JSON"));
    addSettingsOption(line, infoCommand, info->settingsFile);

    auto preview = std::make_shared<PreviewOptions>();
    CLI::App* previewCommand =
        addCommand(line, "preview",
                   translate("Écrire la minicarte 256 x 256 d'une carte, avec ses positions de "
                             "départ, dans un fichier PNG"),
                   preview);
    previewCommand->add_option("MAP", preview->map, translate("Fichier de la carte"))->required();
    previewCommand->add_option("OUT", preview->out, translate("Fichier PNG à écrire"))->required();
    previewCommand->add_flag("--custom", preview->custom,
                             translate("Écrire plutôt l'aperçu personnalisé de la carte "
                                       "(war3mapPreview.tga) à sa propre taille ; code 4 quand la "
                                       "carte n'en a pas"));

    auto search = std::make_shared<SearchOptions>();
    CLI::App* searchCommand = addCommand(
        line, "search",
        translate("Lister les cartes d'un dossier dont le texte contient TEXT (casse ASCII "
                  "ignorée), dans l'ordre où la fenêtre les liste"),
        search);
    searchCommand->add_option("DIR", search->directory, translate("Dossier"))->required();
    searchCommand->add_option("TEXT", search->text, translate("Texte à trouver"))->required();
    acceptOneOf(*searchCommand->add_option("--field", search->field,
                                           translate("Où chercher (par défaut : title)")),
                namesOf<SearchField>(FieldNames));
    addSettingsOption(line, searchCommand, search->settingsFile);
}

} // namespace tolvane::cli

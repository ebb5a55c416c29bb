#include "catalogue/catalogue_facts.h"

#include "catalogue/minimap_thumbnail.h"
#include "mapinfo/lobby_facts.h"
#include "mapinfo/summary.h"
#include "platform/i18n.h"

#include <array>
#include <memory>

namespace tolvane {
namespace {

// The words of each fault in a problem line.
struct FaultWord {
    MemberFault fault;
    std::string_view word;
};
constexpr std::array<FaultWord, 5> FaultWords = {{{MemberFault::Missing, "missing"},
                                                  {MemberFault::Empty, "empty"},
                                                  {MemberFault::Undecodable, "undecodable"},
                                                  {MemberFault::Unreadable, "unreadable"},
                                                  {MemberFault::Cut, "cut"}}};

} // namespace

void putLobbyFacts(const MapLobby& lobby, CatalogueFacts& facts) {
    facts.lobby = true;
    const TeamLayout layout = teamLayout(lobby);
    facts.maxPlayers = layout.users;
    facts.computerSlots = layout.computers;
    facts.layout = layoutKey(layout);
    if (const std::optional<LeastVersion> least = leastGameVersion(lobby)) {
        facts.leastVersion = gameVersionKey(least->version);
        facts.leastVersionCause = std::string(leastVersionCauseKey(least->cause));
    }
    if (lobby.script) {
        facts.script = std::string(scriptKey(*lobby.script));
    }
    if (lobby.savedWith) {
        facts.savedWith = gameVersionText(*lobby.savedWith);
    }
}

std::string_view scriptKey(ScriptLanguage script) {
    return script == ScriptLanguage::Lua ? "lua" : "jass";
}

// The parser splits at the first ": " and then the first ", ", so a detail may contain either
// separator, but a member name holding ": " would not come back whole.
std::string problemLine(const MemberProblem& problem) {
    std::string line = problem.member + ": ";
    for (const FaultWord& word : FaultWords) {
        if (word.fault == problem.fault) {
            line += word.word;
        }
    }
    if (!problem.detail.empty()) {
        line += ", " + problem.detail;
    }
    return line;
}

MemberProblem problemOfLine(std::string_view line) {
    const size_t colon = line.find(": ");
    if (colon == std::string_view::npos) {
        return {{}, MemberFault::Unreadable, std::string(line)};
    }
    MemberProblem problem{std::string(line.substr(0, colon)), MemberFault::Unreadable, {}};
    const std::string_view rest = line.substr(colon + 2);
    const size_t comma = rest.find(", ");
    // Without a comma the count is npos, which takes all of rest. For "war3map.w3i: missing,
    // absent", colon is 11, rest is "missing, absent", comma is 7, and the detail becomes
    // "absent".
    const std::string_view word = rest.substr(0, comma);
    if (comma != std::string_view::npos) {
        problem.detail = std::string(rest.substr(comma + 2));
    }
    for (const FaultWord& known : FaultWords) {
        if (known.word == word) {
            problem.fault = known.fault;
            return problem;
        }
    }
    // "damaged", from earlier versions.
    problem.fault = problem.detail.starts_with(UnreadableMemberDetail) ? MemberFault::Unreadable
                                                                       : MemberFault::Undecodable;
    return problem;
}

std::string_view problemValue(MemberFault fault) {
    switch (fault) {
    case MemberFault::Missing:
        return "missing";
    case MemberFault::Empty:
        return "empty";
    case MemberFault::Cut:
        return "cut";
    case MemberFault::Undecodable:
    case MemberFault::Unreadable:
        break;
    }
    return "damaged";
}

std::string shownCatalogueProblem(std::string_view line) {
    if (line == NotAnArchiveProblem) {
        return translate("ce n'est pas une archive MPQ lisible");
    }
    if (line == UnreadableFileProblem) {
        return translate("le fichier ne peut pas être lu");
    }
    const MemberProblem problem = problemOfLine(line);
    switch (problem.fault) {
    case MemberFault::Missing:
        return translateFormat("%1$s : absent", problem.member);
    case MemberFault::Empty:
        return translateFormat("%1$s : vide (0 octet)", problem.member);
    case MemberFault::Undecodable:
        return translateFormat("%1$s : n'est pas une image qui se décode (%2$s)", problem.member,
                               shownProblemDetail(problem.detail));
    case MemberFault::Cut:
        return translateFormat("%1$s : le fichier est coupé (%2$s)", problem.member,
                               shownProblemDetail(problem.detail));
    case MemberFault::Unreadable:
        break;
    }
    return translateFormat("%1$s : ne peut pas être lu en entier (endommagé)", problem.member);
}

CatalogueFacts readCatalogueFacts(const std::string& path) {
    // One minimap for each reading thread, used again for every map it reads (readMapSummary
    // clears it): a fresh 256 KB image a map cost page faults and clearing new pages.
    thread_local const std::unique_ptr<MinimapImage> image =
        std::make_unique_for_overwrite<MinimapImage>();
    const MapSummary summary = readMapSummary(path.c_str(), *image);
    CatalogueFacts facts;
    facts.opened = summary.opened;
    if (!summary.opened) {
        facts.problems.emplace_back(NotAnArchiveProblem);
        return facts;
    }
    facts.texts = summary.texts;
    const InfoFacts& info = summary.facts.info;
    if (info.tileset) {
        facts.tileset = std::string(1, *info.tileset);
    }
    facts.playableWidth = info.playableWidth.value_or(0);
    facts.playableHeight = info.playableHeight.value_or(0);
    facts.formatVersion = info.formatVersion.value_or(0);
    facts.headerPlayers = summary.facts.maxPlayers.value_or(0);
    if (summary.lobby) {
        putLobbyFacts(*summary.lobby, facts);
    }
    facts.customPreview = summary.facts.customPreview;
    facts.startLocations = static_cast<uint32_t>(summary.startLocations.size());
    for (const MemberProblem& problem : summary.problems) {
        facts.problems.push_back(problemLine(problem));
    }
    facts.thumbnail = thumbnailJpeg(*image);
    return facts;
}

} // namespace tolvane

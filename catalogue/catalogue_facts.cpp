#include "catalogue/catalogue_facts.h"

#include "catalogue/thumbnail.h"
#include "mapinfo/summary.h"
#include "platform/i18n.h"

#include <memory>

namespace tolvane {
namespace {

constexpr std::string_view NotAnArchiveLine = "not a readable MPQ archive";
constexpr std::string_view MissingSuffix = ": missing";
constexpr std::string_view DamagedInfix = ": damaged, ";

std::string problemLine(const MemberProblem& problem) {
    return problem.member + (problem.missing ? std::string(MissingSuffix)
                                             : std::string(DamagedInfix) + problem.detail);
}

} // namespace

std::string shownCatalogueProblem(std::string_view line) {
    if (line == NotAnArchiveLine) {
        return translate("ce n'est pas une archive MPQ lisible");
    }
    if (line == UnreadableFileProblem) {
        return translate("le fichier ne peut pas être lu");
    }
    if (line.ends_with(MissingSuffix)) {
        return translateFormat("%1$s : absent", line.substr(0, line.size() - MissingSuffix.size()));
    }
    if (const size_t infix = line.find(DamagedInfix); infix != std::string_view::npos) {
        return translateFormat("%1$s : endommagé, %2$s", line.substr(0, infix),
                               shownProblemDetail(line.substr(infix + DamagedInfix.size())));
    }
    return std::string(line);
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
        facts.problems.emplace_back(NotAnArchiveLine);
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
    facts.maxPlayers = summary.facts.maxPlayers.value_or(0);
    facts.customPreview = summary.facts.customPreview;
    facts.startLocations = static_cast<uint32_t>(summary.startLocations.size());
    for (const MemberProblem& problem : summary.problems) {
        facts.problems.push_back(problemLine(problem));
    }
    facts.thumbnail = thumbnailJpeg(*image);
    return facts;
}

} // namespace tolvane

#include "catalogue/catalogue_facts.h"

#include "catalogue/thumbnail.h"
#include "mapinfo/summary.h"

#include <memory>

namespace tolvane {
namespace {

std::string problemLine(const MemberProblem& problem) {
    return problem.member + (problem.missing ? ": missing" : ": damaged, " + problem.detail);
}

} // namespace

CatalogueFacts readCatalogueFacts(const std::string& path) {
    // One minimap for each reading thread, used again for every map it reads (readMapSummary
    // clears it): a fresh 256 KB image a map cost page faults and clearing new pages.
    thread_local const std::unique_ptr<MinimapImage> image =
        std::make_unique_for_overwrite<MinimapImage>();
    const MapSummary summary = readMapSummary(path.c_str(), *image);
    CatalogueFacts facts;
    facts.opened = summary.opened;
    if (!summary.opened) {
        facts.problems.push_back("not a readable MPQ archive");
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

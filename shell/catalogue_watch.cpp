#include "shell/catalogue_watch.h"

#include "catalogue/indexer.h"
#include "platform/i18n.h"
#include "shell/catalogue_upkeep.h"

namespace tolvane {

FolderWatchOptions collectionWatchOptions() {
    FolderWatchOptions options;
    options.recursive = true;
    options.fileContents = true;
    options.quiet = std::chrono::seconds(1);
    options.longest = std::chrono::seconds(5);
    options.pollPeriod = std::chrono::seconds(30);
    options.concerns = [](std::string_view name, bool isFolder) {
        return isFolder || isMapFileName(name);
    };
    return options;
}

std::string coverageText(const WatchCoverage& coverage, const FolderWatchOptions& options) {
    if (coverage.polled.empty()) {
        return {};
    }
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(options.pollPeriod);
    return translatePluralFormat(
        "Le système refuse de surveiller %1$s dossier : il est relu toutes les %2$s s",
        "Le système refuse de surveiller %1$s dossiers : ils sont relus toutes les %2$s s",
        coverage.polled.size(), coverage.polled.size(), seconds.count());
}

CatalogueWatch::CatalogueWatch(CatalogueUpkeep& upkeep, FolderWatchOptions options)
    : upkeep_(upkeep), options_(options),
      watch_(std::move(options), [this](const std::vector<std::string>& folders) {
          upkeep_.changedOnDisk(folders);
          tellCoverage();
      }) {}

void CatalogueWatch::followCollection() {
    upkeep_.readCollection([this](const std::vector<std::string>& roots) {
        watch_.watch(roots);
        tellCoverage();
    });
}

void CatalogueWatch::tellCoverage() {
    const WatchCoverage coverage = watch_.coverage();
    {
        const std::lock_guard lock(toldMutex_);
        if (coverage.polled == told_.polled) {
            return;
        }
        told_ = coverage;
    }
    if (coverageChanged) {
        coverageChanged(coverage);
    }
}

} // namespace tolvane

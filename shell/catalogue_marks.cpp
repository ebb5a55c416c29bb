#include "shell/catalogue_marks.h"

#include "catalogue/catalogue.h"
#include "presentation/catalogue_view.h"

#include <chrono>
#include <exception>

namespace tolvane {

std::string catalogueMarksOf(const std::string& cataloguePath, const std::string& mapPath) {
    if (cataloguePath.empty()) {
        return {};
    }
    DatabaseOptions options;
    options.busyTimeout = std::chrono::milliseconds(50);
    try {
        Catalogue catalogue(cataloguePath, DatabaseAccess::Read, options);
        const std::optional<CatalogueRow> row = catalogue.mapAt(mapPath);
        return row ? catalogueMarksText(*row) : std::string();
    } catch (const std::exception&) {
        // Shown again with the next map the user selects.
        return {};
    }
}

} // namespace tolvane

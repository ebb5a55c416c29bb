#pragma once

#include "catalogue/catalogue.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tolvane {

class Trash;

// Sending to the trash every copy of a map's content but the one the user keeps, from the
// catalogue window.

// The copies of one content that would go: the one kept, and every other catalogued map of its
// content.
struct OtherCopies {
    CatalogueRow kept;
    std::vector<CatalogueRow> others; // by path
    int64_t spareBytes = 0;           // the space the others take
};

// The other copies of the map of kept, as the catalogue holds them now; none when it has no
// content identity or no copy.
OtherCopies otherCopiesOf(Catalogue& catalogue, const CatalogueRow& kept);

// What trashOtherCopies did.
struct TrashedCopies {
    std::vector<std::string> trashed;  // the paths that went to the trash, and left the catalogue
    std::vector<std::string> problems; // one message a copy that stayed, or why none went
};

// Sends each of copies.others to the trash and takes it out of the catalogue at once. The kept
// file must still be there as it was catalogued (its size and time), so that the last copy
// never goes: otherwise nothing goes. A copy whose file changed since it was catalogued, or is
// gone, stays; so does one that no trash takes (nothing is ever deleted for good here). The
// maps' comments stay in the settings file, so that a copy restored from the trash has its
// comment again. Throws CatalogueError when the catalogue refuses the change (the files that
// went are in the trash then, and the next update takes them out).
TrashedCopies trashOtherCopies(Catalogue& catalogue, Trash& trash, const OtherCopies& copies);

} // namespace tolvane

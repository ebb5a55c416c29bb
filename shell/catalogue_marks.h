#pragma once

#include <string>

namespace tolvane {

// The tags and the rating the catalogue at cataloguePath keeps for the map at mapPath (a full
// path), as catalogueMarksText shows them beside the map's comment. Empty when the map is not
// catalogued or has neither, when there is no catalogue, and when the catalogue cannot be read
// at once (another program holding it while it brings its schema up to date): the window
// never waits for it.
std::string catalogueMarksOf(const std::string& cataloguePath, const std::string& mapPath);

} // namespace tolvane

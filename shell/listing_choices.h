#pragma once

#include "presentation/folder_listing.h"

#include <string>
#include <string_view>

namespace tolvane {

// The panes' listing choices, kept in the settings file (section "_Prefs_"): "SortNumbers" and
// "HideDotEntries", each "1" or "0". A missing key, or any other value, is "0": every entry
// listed, in the order of compareNames.
inline constexpr std::string_view SortNumbersKey = "SortNumbers";
inline constexpr std::string_view HideDotEntriesKey = "HideDotEntries";

ListingChoices loadListingChoices(const std::string& settingsPath);
// Nothing is said of a settings file that cannot be written: the choices hold for this run.
void storeListingChoices(const std::string& settingsPath, const ListingChoices& choices);

} // namespace tolvane

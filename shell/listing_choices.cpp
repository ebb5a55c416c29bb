#include "shell/listing_choices.h"

#include "platform/profile.h"
#include "platform/settings_file.h"

namespace tolvane {
namespace {

bool choiceOn(const std::string& settingsPath, std::string_view key) {
    return getProfileString(SettingsSection, key, "0", 8, settingsPath) == "1";
}

} // namespace

ListingChoices loadListingChoices(const std::string& settingsPath) {
    return ListingChoices{choiceOn(settingsPath, SortNumbersKey),
                          choiceOn(settingsPath, HideDotEntriesKey)};
}

void storeListingChoices(const std::string& settingsPath, const ListingChoices& choices) {
    writeProfileString(SettingsSection, SortNumbersKey, choices.numbersByValue ? "1" : "0",
                       settingsPath);
    writeProfileString(SettingsSection, HideDotEntriesKey, choices.hideDotEntries ? "1" : "0",
                       settingsPath);
}

} // namespace tolvane

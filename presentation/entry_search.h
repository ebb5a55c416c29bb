#pragma once

#include "mapinfo/search.h"
#include "platform/folder_entry.h"

#include <string>
#include <string_view>

namespace tolvane {

// The search's test of one folder entry, shared by the window's search dialog and the CLI.

// The dialog's test of one entry of folder (a full path): folders never pass but folder maps
// (isFolderMap); files and folder maps pass by commentContains for Comment, else by
// mapTextContains on the entry in folder. upperText is a searchKey of the same letters.
bool entryMatches(const FolderEntry& entry, std::string_view upperText, SearchField field,
                  const std::string& folder, const std::string& settingsPath,
                  LetterCase letters = LetterCase::Ascii);

// Whether the stored comment of name in the section folder of the settings file (both matched
// byte for byte), upper-cased (or folded) in its stored form ("||" for line breaks), holds
// upperText.
bool commentContains(const std::string& settingsPath, const std::string& folder,
                     const std::string& name, std::string_view upperText,
                     LetterCase letters = LetterCase::Ascii);

} // namespace tolvane

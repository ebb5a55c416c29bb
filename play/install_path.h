#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tolvane {

// The game runs here under Wine, whose registry of the current user is the text file user.reg
// at the top of a Wine prefix. These read the value "InstallPath" of the key
// "Software\Blizzard Entertainment\Warcraft III" from it and turn that Windows path (such as
// "C:\Games\Warcraft III") into the prefix's own path: the drive's link in the prefix's
// "dosdevices" folder ("dosdevices/c:"), or, for drive C without one, the prefix's "drive_c"
// folder. The result has "/" separators and no trailing "/". Any failure (no prefix, no user.reg,
// no key, no value, a value that is no text or no drive path, a drive the prefix does not map)
// gives the empty text. Only the first 16 MiB of user.reg are read: a value past them counts
// as missing.

// The Wine prefix in use: WINEPREFIX from the environment, else ".wine" in the user's home
// folder (userHomeFolder); empty when neither can be told.
std::string winePrefix();

// The install folder as read from the prefix's user.reg.
std::string gameInstallPath(const std::string& prefix);

// The install folder of the game in the Wine prefix in use (winePrefix); empty when there is
// none.
std::string installedGameFolder();

// The text of the value "InstallPath" under the game's key in userReg, the content of a
// user.reg; nothing when it holds none.
std::optional<std::string> installPathValue(std::string_view userReg);

// The prefix's own path of windowsPath, resolved as Windows resolves it before any link is
// followed: "." steps and empty ones go, ".." takes back the step before it and stops at the
// drive's root ("C:\..\..\Games" is "C:\Games"), and the drive is the folder the prefix maps
// it to. Empty when windowsPath starts with no drive letter or the prefix maps none.
std::string prefixPathOf(const std::string& prefix, std::string_view windowsPath);

} // namespace tolvane

#pragma once

#include <string>

namespace tolvane {

// The user's own folders, found as the desktop's base-directory rules say: $XDG_CONFIG_HOME or
// $XDG_DATA_HOME names its folder when it holds an absolute path; unset, empty or relative, it
// is ignored and the folder is the usual one under $HOME. A $HOME that is unset, empty or
// relative gives no usual folder at all, so that nothing of the user's is ever kept under the
// folder a program happens to be started in. Every location of the user's files (the settings
// file, the catalogue, the trash, the Wine prefix) is worked out from these.

// A folder of the user's, or why there is none.
struct UserLocation {
    std::string path;    // absolute; empty when it cannot be worked out
    std::string missing; // when path is empty: what is missing, in the user's language
};

// $HOME.
UserLocation userHomeFolder();
// $XDG_CONFIG_HOME, else ~/.config.
UserLocation userConfigFolder();
// $XDG_DATA_HOME, else ~/.local/share.
UserLocation userDataFolder();

} // namespace tolvane

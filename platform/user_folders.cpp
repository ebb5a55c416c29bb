#include "platform/user_folders.h"

#include "platform/i18n.h"

#include <cstdlib>
#include <optional>
#include <string_view>

namespace tolvane {
namespace {

// What an environment variable holds, as the base-directory rules take it.
struct Variable {
    const char* name;
    std::optional<std::string> absolute; // the value, when it is an absolute path
    std::optional<std::string> relative; // the value, when it is set but not absolute
};

Variable variable(const char* name) {
    Variable found{name, std::nullopt, std::nullopt};
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return found;
    }
    if (*value == '/') {
        found.absolute = value;
    } else {
        found.relative = value;
    }
    return found;
}

// sub in folder, with no doubled "/" when folder ends with one.
std::string inFolder(const std::string& folder, std::string_view sub) {
    return folder.ends_with('/') ? folder + std::string(sub) : folder + "/" + std::string(sub);
}

// Why home gives no folder; only called when it does not.
std::string homeMissing(const Variable& home) {
    return home.relative
               ? translateFormat("$HOME n'est pas un chemin absolu (« %1$s »)", *home.relative)
               : std::string(translate("$HOME n'est pas défini"));
}

// The folder that own names, else sub under $HOME.
UserLocation baseFolder(const char* own, std::string_view sub) {
    const Variable base = variable(own);
    if (base.absolute) {
        return {*base.absolute, {}};
    }
    const Variable home = variable("HOME");
    if (home.absolute) {
        return {inFolder(*home.absolute, sub), {}};
    }
    const std::string shown = std::string("$") + own;
    if (!base.relative) {
        return {{},
                home.relative
                    ? translateFormat("%1$s n'est pas défini et $HOME n'est pas un chemin absolu "
                                      "(« %2$s »)",
                                      shown, *home.relative)
                    : translateFormat("ni %1$s ni $HOME n'est défini", shown)};
    }
    return {{},
            home.relative ? translateFormat("ni %1$s (« %2$s ») ni $HOME (« %3$s ») n'est un "
                                            "chemin absolu",
                                            shown, *base.relative, *home.relative)
                          : translateFormat("%1$s n'est pas un chemin absolu (« %2$s ») et $HOME "
                                            "n'est pas défini",
                                            shown, *base.relative)};
}

} // namespace

UserLocation userHomeFolder() {
    const Variable home = variable("HOME");
    if (home.absolute) {
        return {*home.absolute, {}};
    }
    return {{}, homeMissing(home)};
}

UserLocation userConfigFolder() {
    return baseFolder("XDG_CONFIG_HOME", ".config");
}

UserLocation userDataFolder() {
    return baseFolder("XDG_DATA_HOME", ".local/share");
}

} // namespace tolvane

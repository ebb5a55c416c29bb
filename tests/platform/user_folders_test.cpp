/*
 * Checks how the home, configuration and data folders are worked out from environment variables. A
 * UserLocation carries either a path or, in missing, a French message for the user, and the tests
 * check both sides. The variables are read again at each call, so one test can go through many
 * environments by resetting its guards between calls.
 */
#include "platform/user_folders.h"
#include "tests/support/environment_guard.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace tolvane {
namespace {

using ::testing::HasSubstr;

// Each folder follows its own absolute variable, else $HOME when that is absolute, else is
// missing with a message that names every variable that failed and how.
TEST(UserFolders, AbsoluteVariablesOnlyAndTheMessageNamesWhatIsMissing) {
    test::EnvironmentGuard home("HOME", std::nullopt);
    test::EnvironmentGuard config("XDG_CONFIG_HOME", std::nullopt);
    test::EnvironmentGuard data("XDG_DATA_HOME", std::nullopt);
    struct Case {
        std::optional<std::string> home;
        std::optional<std::string> own; // XDG_CONFIG_HOME and XDG_DATA_HOME alike
        std::string configPath;
        std::string dataPath;
        std::vector<std::string> missingSays; // in every message of a missing folder
    };
    // An own variable that is absolute is taken as it stands, with nothing appended, so both
    // folders become /etc/own whatever $HOME holds. Under $HOME the usual subfolders are added,
    // and "/home/ann/" gives /home/ann/.config without a doubled slash. An empty value counts as
    // not set, while a relative one is quoted in the message.
    const std::vector<Case> cases = {
        {"/home/ann", std::nullopt, "/home/ann/.config", "/home/ann/.local/share", {}},
        {"/home/ann/", "", "/home/ann/.config", "/home/ann/.local/share", {}},
        {"/home/ann", "rel/dir", "/home/ann/.config", "/home/ann/.local/share", {}},
        {"relative", "/etc/own", "/etc/own", "/etc/own", {}},
        {std::nullopt, "/etc/own", "/etc/own", "/etc/own", {}},
        {"relative", std::nullopt, "", "", {"n'est pas défini", "$HOME", "« relative »"}},
        {"relative", "rel/dir", "", "", {"« rel/dir »", "« relative »", "absolu"}},
        {std::nullopt, "rel/dir", "", "", {"« rel/dir »", "$HOME n'est pas défini"}},
        {"", std::nullopt, "", "", {"ni $XDG_", "ni $HOME n'est défini"}},
    };
    for (const Case& c : cases) {
        home.set(c.home);
        config.set(c.own);
        data.set(c.own);
        const std::string label = c.home.value_or("(unset)") + " / " + c.own.value_or("(unset)");
        const UserLocation configFolder = userConfigFolder();
        const UserLocation dataFolder = userDataFolder();
        EXPECT_EQ(configFolder.path, c.configPath) << label;
        EXPECT_EQ(dataFolder.path, c.dataPath) << label;
        // Exactly one of path and missing is filled: a folder that was found must not carry a
        // message as well.
        EXPECT_EQ(configFolder.missing.empty(), !c.configPath.empty()) << label;
        for (const std::string& said : c.missingSays) {
            EXPECT_THAT(configFolder.missing, HasSubstr(said)) << label;
            EXPECT_THAT(dataFolder.missing, HasSubstr(said)) << label;
        }
    }
}

TEST(UserFolders, HomeIsAnAbsoluteHomeOrMissing) {
    test::EnvironmentGuard home("HOME", "/home/ann");
    EXPECT_EQ(userHomeFolder().path, "/home/ann");
    // $HOME has no fallback, so a relative value leaves the path empty and is quoted in the
    // message.
    home.set("somewhere");
    EXPECT_EQ(userHomeFolder().path, "");
    EXPECT_THAT(userHomeFolder().missing, HasSubstr("« somewhere »"));
    home.set(std::nullopt);
    EXPECT_EQ(userHomeFolder().path, "");
    EXPECT_THAT(userHomeFolder().missing, HasSubstr("$HOME n'est pas défini"));
}

} // namespace
} // namespace tolvane

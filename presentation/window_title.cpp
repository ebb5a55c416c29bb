#include "presentation/window_title.h"

#include "platform/path_steps.h"
#include "presentation/display_name.h"

namespace tolvane {
namespace {

constexpr std::string_view ProgramName = "Tolvane";

// text on one line: each run of blanks and line breaks one space, none at either end.
std::string oneLine(std::string_view text) {
    constexpr std::string_view Blanks = " \t\r\n";
    std::string line;
    bool blank = false;
    for (const char c : text) {
        if (Blanks.find(c) != std::string_view::npos) {
            blank = true;
            continue;
        }
        if (blank && !line.empty()) {
            line += ' ';
        }
        blank = false;
        line += c;
    }
    return line;
}

} // namespace

std::string windowTitle(std::string_view subject) {
    if (subject.empty()) {
        return std::string(ProgramName);
    }
    return std::string(subject).append(" \u2014 ").append(ProgramName);
}

std::string mainWindowTitle(std::string_view folder, const char* mapFile,
                            std::string_view mapName) {
    if (mapFile == nullptr) {
        const std::string name = lastPathStep(folder);
        return windowTitle(displayName(name.empty() ? folder : name));
    }
    const std::string name = oneLine(mapName);
    return windowTitle(name.empty() || name == "?" ? displayName(mapFile) : name);
}

} // namespace tolvane

#include "play/install_path.h"

#include "platform/ascii_case.h"
#include "platform/filesystem.h"
#include "platform/hex_digits.h"
#include "platform/user_folders.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <glib.h>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tolvane {

// user.reg, as far as it is read here:
//
//   [Software\\Blizzard Entertainment\\Warcraft III] 1690000000
//   #time=1d9c0a1b2c3d4e5
//   "InstallPath"="C:\\Program Files\\Warcraft III"
//
// A line "[key path] timestamp" opens a key (paths relative to the current user's root); the
// lines after it up to the next key hold its values as "name"=data. Text data is a quoted string,
// optionally typed as str(2) (expandable) or str(7) (several strings, the first one counts).
// Inside quotes a backslash escapes: \\ \" \[ \], \a \b \e \f \n \r \t \v, \x and up to four hex
// digits or \ and up to three octal digits for a UTF-16 code unit. Names of keys and values
// match without regard to ASCII case.

namespace {

constexpr std::string_view GameKey = "Software\\Blizzard Entertainment\\Warcraft III";
constexpr std::string_view InstallPathValue = "InstallPath";
// How much of user.reg is read, at every start. Wine writes the keys in the order of their
// names, so the game's key ("Software\Blizzard...") comes before most of those that make the
// file grow (the other programs' keys under "Software\"): what precedes it in a real prefix
// is a small part of this bound. A value past it counts as missing, and a file of any size
// costs at most this one read.
constexpr size_t MostUserRegBytes = size_t{16} << 20;

int digitValue(char c, int base) {
    const int value = hexDigitValue(c);
    return value < base ? value : -1;
}

void appendUtf8(std::string& out, uint32_t codePoint) {
    char bytes[6];
    out.append(bytes, static_cast<size_t>(g_unichar_to_utf8(codePoint, bytes)));
}

// Reads an escaped text from the start of `text` up to the unescaped `terminator`, which is
// consumed; nothing when the terminator never comes. UTF-16 code units written as escapes are
// turned into UTF-8, a surrogate pair into one character.
std::optional<std::string> readEscaped(std::string_view& text, char terminator) {
    std::string out;
    uint32_t pendingHighSurrogate = 0; // the first half of a pair, or 0
    const auto appendUnit = [&](uint32_t unit) {
        if (unit >= 0xD800 && unit < 0xDC00) {
            pendingHighSurrogate = unit;
            return;
        }
        if (unit >= 0xDC00 && unit < 0xE000 && pendingHighSurrogate != 0) {
            appendUtf8(out, 0x10000 + ((pendingHighSurrogate - 0xD800) << 10) + (unit - 0xDC00));
        } else {
            appendUtf8(out, unit);
        }
        pendingHighSurrogate = 0;
    };
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i++];
        if (c == terminator) {
            text.remove_prefix(i);
            return out;
        }
        if (c != '\\' || i == text.size()) {
            out += c;
            continue;
        }
        const char escaped = text[i++];
        const int base = escaped == 'x' ? 16 : (escaped >= '0' && escaped <= '7' ? 8 : 0);
        if (base != 0) {
            uint32_t unit = 0;
            size_t digits = 0;
            if (base == 8) {
                --i; // the first octal digit is part of the number
            }
            const size_t maxDigits = base == 16 ? 4 : 3;
            while (digits < maxDigits && i < text.size() && digitValue(text[i], base) >= 0) {
                unit = unit * static_cast<uint32_t>(base) +
                       static_cast<uint32_t>(digitValue(text[i], base));
                ++i;
                ++digits;
            }
            appendUnit(unit);
            continue;
        }
        switch (escaped) {
        case 'a':
            out += '\a';
            break;
        case 'b':
            out += '\b';
            break;
        case 'e':
            out += '\x1b';
            break;
        case 'f':
            out += '\f';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        case 'v':
            out += '\v';
            break;
        default:
            out += escaped;
            break;
        }
    }
    return std::nullopt;
}

// The text data of a value line `"name"=data` when its name is `name`.
std::optional<std::string> textValue(std::string_view line, std::string_view name) {
    if (!line.starts_with('"')) {
        return std::nullopt;
    }
    line.remove_prefix(1);
    const std::optional<std::string> lineName = readEscaped(line, '"');
    if (!lineName || !equalIgnoringAsciiCase(*lineName, name) || !line.starts_with('=')) {
        return std::nullopt;
    }
    line.remove_prefix(1);
    for (const std::string_view type : {"str(2):", "str(7):", "str:"}) {
        if (line.starts_with(type)) {
            line.remove_prefix(type.size());
            break;
        }
    }
    if (!line.starts_with('"')) {
        return std::nullopt;
    }
    line.remove_prefix(1);
    std::optional<std::string> data = readEscaped(line, '"');
    if (data) {
        // A multi-string holds its strings separated by zeros; the first one is the value.
        data->resize(std::char_traits<char>::length(data->c_str()));
    }
    return data;
}

// The key path of a line "[key path] timestamp", or nothing when the line opens no key.
std::optional<std::string> keyPath(std::string_view line) {
    if (!line.starts_with('[')) {
        return std::nullopt;
    }
    line.remove_prefix(1);
    return readEscaped(line, ']');
}

// Up to MostUserRegBytes of the file at path; nothing when it cannot be read. A line cut by the
// bound holds an unclosed key or text, which reads as no value.
std::optional<std::string> readUserRegStart(const std::string& path) {
    const Descriptor file(openRegularFile(path.c_str(), O_RDONLY));
    struct stat status {};
    if (!file.valid() || ::fstat(file.get(), &status) != 0) {
        return std::nullopt;
    }
    std::string content(
        std::min(static_cast<size_t>(std::max<off_t>(status.st_size, 0)), MostUserRegBytes), '\0');
    size_t got = 0;
    if (!readAll(file.get(), content.data(), content.size(), got)) {
        return std::nullopt;
    }
    content.resize(got);
    return content;
}

bool isDirectory(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The prefix folder that stands for drive `letter`, or "" when the prefix maps none.
std::string driveFolder(const std::string& prefix, char letter) {
    const char lower = lowerAscii(letter);
    const std::string link = prefix + "/dosdevices/" + lower + ":";
    if (isDirectory(link)) {
        return realPath(link);
    }
    if (lower == 'c' && isDirectory(prefix + "/drive_c")) {
        return realPath(prefix + "/drive_c");
    }
    return {};
}

} // namespace

std::string winePrefix() {
    if (const char* prefix = std::getenv("WINEPREFIX"); prefix != nullptr && *prefix != '\0') {
        return prefix;
    }
    if (const UserLocation home = userHomeFolder(); !home.path.empty()) {
        return (std::filesystem::path(home.path) / ".wine").string();
    }
    return {};
}

std::string gameInstallPath(const std::string& prefix) {
    if (prefix.empty()) {
        return {};
    }
    const std::optional<std::string> userReg = readUserRegStart(prefix + "/user.reg");
    if (!userReg) {
        return {};
    }
    const std::optional<std::string> windowsPath = installPathValue(*userReg);
    return windowsPath ? prefixPathOf(prefix, *windowsPath) : std::string();
}

std::string installedGameFolder() {
    return gameInstallPath(winePrefix());
}

std::optional<std::string> installPathValue(std::string_view userReg) {
    bool inGameKey = false;
    size_t start = 0;
    while (start < userReg.size()) {
        size_t end = userReg.find('\n', start);
        if (end == std::string_view::npos) {
            end = userReg.size();
        }
        std::string_view line = userReg.substr(start, end - start);
        start = end + 1;
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (const std::optional<std::string> key = keyPath(line)) {
            inGameKey = equalIgnoringAsciiCase(*key, GameKey);
        } else if (inGameKey) {
            if (std::optional<std::string> value = textValue(line, InstallPathValue)) {
                return value;
            }
        }
    }
    return std::nullopt;
}

std::string prefixPathOf(const std::string& prefix, std::string_view windowsPath) {
    if (windowsPath.size() < 2 || windowsPath[1] != ':') {
        return {};
    }
    const char letter = windowsPath[0];
    if (!((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z'))) {
        return {};
    }
    std::string path = driveFolder(prefix, letter);
    if (path.empty()) {
        return {};
    }
    // The rest of the Windows path, one step at a time, folded as Windows folds it before any
    // link is followed: empty steps (doubled or trailing separators) and "." go, ".." takes
    // back the step before it and stays at the drive's root when there is none.
    std::vector<std::string_view> steps;
    const std::string_view rest = windowsPath.substr(2);
    size_t start = 0;
    while (start <= rest.size()) {
        size_t end = rest.find_first_of("\\/", start);
        if (end == std::string_view::npos) {
            end = rest.size();
        }
        const std::string_view step = rest.substr(start, end - start);
        start = end + 1;
        if (step == "..") {
            if (!steps.empty()) {
                steps.pop_back();
            }
        } else if (!step.empty() && step != ".") {
            steps.push_back(step);
        }
    }
    for (const std::string_view step : steps) {
        if (path.back() != '/') {
            path += '/';
        }
        path.append(step);
    }
    return path;
}

} // namespace tolvane

#include "platform/profile.h"

#include "platform/ascii_case.h"
#include "platform/filesystem.h"
#include "platform/hex_digits.h"
#include "platform/utf8.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <vector>

namespace tolvane {

// File layout
//
// A line "[name]" opens a section; a line "key=value" holds a value; a line starting with ";"
// is a remark; any other line is kept as it is and otherwise ignored. Blanks (spaces and tabs)
// around a section name, a key and a value are not part of them. Lines end with LF, or CR LF
// when the file's first line does; lines the writer does not change are kept byte for byte.
//
// Stored forms. A name or a value that this syntax cannot carry as it is is written in an
// escaped form: the mark "%%" followed by the text with "%", CR, LF, NUL, "=", "[", "]", ";"
// and every leading or trailing blank written as "%" and two upper-case hex digits. A text
// needs the escaped form when it
//   - holds a CR, LF or NUL byte, or starts or ends with a blank;
//   - is a section name holding "]";
//   - is a key holding "=" or starting with "[" or ";";
//   - starts with the mark itself, so that no text stored as it is can be read as escaped.
// Every other text is stored as it is, so ordinary files stay readable by any INI reader.
// Names are compared after decoding, so the escaped form does not change how they match.

namespace {

constexpr std::string_view EscapeMark = "%%";

enum class TextRole { Section, Key, Value };

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trimBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

bool needsEscapedForm(std::string_view text, TextRole role) {
    if (text.starts_with(EscapeMark)) {
        return true;
    }
    if (!text.empty() && (isBlank(text.front()) || isBlank(text.back()))) {
        return true;
    }
    if (text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
        return true;
    }
    switch (role) {
    case TextRole::Section:
        return text.find(']') != std::string_view::npos;
    case TextRole::Key:
        return text.find('=') != std::string_view::npos || text.starts_with('[') ||
               text.starts_with(';');
    case TextRole::Value:
        return false;
    }
    return false;
}

bool escapedByte(char c) {
    switch (c) {
    case '%':
    case '\r':
    case '\n':
    case '\0':
    case '=':
    case '[':
    case ']':
    case ';':
        return true;
    default:
        return false;
    }
}

std::string storedForm(std::string_view text, TextRole role) {
    if (!needsEscapedForm(text, role)) {
        return std::string(text);
    }
    std::string stored(EscapeMark);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool atEdge = i == 0 || i + 1 == text.size();
        if (escapedByte(c) || (atEdge && isBlank(c))) {
            const auto byte = static_cast<unsigned char>(c);
            stored += '%';
            stored += UpperHexDigits[byte >> 4];
            stored += UpperHexDigits[byte & 0x0F];
        } else {
            stored += c;
        }
    }
    return stored;
}

// The text a stored form stands for. A "%" not followed by two hex digits stays as it is.
std::string textOf(std::string_view stored) {
    if (!stored.starts_with(EscapeMark)) {
        return std::string(stored);
    }
    stored.remove_prefix(EscapeMark.size());
    std::string text;
    text.reserve(stored.size());
    for (size_t i = 0; i < stored.size(); ++i) {
        if (stored[i] == '%' && i + 2 < stored.size()) {
            const int high = hexDigitValue(stored[i + 1]);
            const int low = hexDigitValue(stored[i + 2]);
            if (high >= 0 && low >= 0) {
                text += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        text += stored[i];
    }
    return text;
}

// One line of the file, as far as the profile functions care.
struct ParsedLine {
    enum class Kind { Other, Section, Key } kind = Kind::Other;
    std::string name;       // the section's or key's text, decoded
    std::string_view value; // a key's value in stored form
};

ParsedLine parseLine(std::string_view line) {
    if (line.ends_with('\r')) {
        line.remove_suffix(1);
    }
    line = trimBlanks(line);
    ParsedLine parsed;
    if (line.starts_with('[')) {
        line.remove_prefix(1);
        const size_t close = line.find(']');
        parsed.kind = ParsedLine::Kind::Section;
        parsed.name = textOf(trimBlanks(line.substr(0, close)));
        return parsed;
    }
    if (line.starts_with(';')) {
        return parsed;
    }
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
        return parsed;
    }
    parsed.kind = ParsedLine::Kind::Key;
    parsed.name = textOf(trimBlanks(line.substr(0, equals)));
    parsed.value = trimBlanks(line.substr(equals + 1));
    return parsed;
}

bool isBlankLine(std::string_view line) {
    if (line.ends_with('\r')) {
        line.remove_suffix(1);
    }
    return trimBlanks(line).empty();
}

// The file's lines without their line ends; a final line end does not start another line.
std::vector<std::string> splitLines(std::string_view content) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string_view::npos) {
            end = content.size();
        }
        lines.emplace_back(content.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

bool namesMatch(std::string_view a, std::string_view b, NameMatch match) {
    return match == NameMatch::Exact ? a == b : equalIgnoringAsciiCase(a, b);
}

} // namespace

bool ProfileEdit::load(const std::string& path) {
    path_ = path;
    lines_.clear();
    changed_ = false;
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    std::string content;
    if (readWholeFile(path, content) == FileRead::Failed) {
        return false;
    }
    loadText(content, path);
    return true;
}

void ProfileEdit::loadText(std::string_view content, const std::string& path) {
    path_ = path;
    changed_ = false;
    lines_ = splitLines(content);
    // New lines end the way the file's first line does.
    lineEnd_ = !lines_.empty() && lines_.front().ends_with('\r') ? "\r" : "";
}

std::string ProfileEdit::text() const {
    std::string content;
    for (const std::string& line : lines_) {
        content.append(line).append("\n");
    }
    return content;
}

std::optional<std::string> ProfileEdit::value(std::string_view section, std::string_view key,
                                              NameMatch match) const {
    bool inSection = false;
    for (const std::string& line : lines_) {
        const ParsedLine parsed = parseLine(line);
        if (parsed.kind == ParsedLine::Kind::Section) {
            inSection = namesMatch(parsed.name, section, match);
        } else if (parsed.kind == ParsedLine::Kind::Key && inSection &&
                   namesMatch(parsed.name, key, match)) {
            return textOf(parsed.value);
        }
    }
    return std::nullopt;
}

void ProfileEdit::forEachValue(
    const std::function<void(const std::string& section, const std::string& key,
                             std::string value)>& visit) const {
    std::string section;
    for (const std::string& line : lines_) {
        ParsedLine parsed = parseLine(line);
        if (parsed.kind == ParsedLine::Kind::Section) {
            section = std::move(parsed.name);
        } else if (parsed.kind == ParsedLine::Kind::Key) {
            visit(section, parsed.name, textOf(parsed.value));
        }
    }
}

void ProfileEdit::setValue(std::string_view section, std::string_view key,
                           std::optional<std::string_view> value, NameMatch match) {
    // The lines of the key in every matching section, and the last non-blank line of the first
    // matching section (its header when it has nothing else).
    std::vector<size_t> keyLines;
    std::optional<size_t> firstSectionEnd;
    bool inSection = false;
    bool inFirstSection = false;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const ParsedLine parsed = parseLine(lines_[i]);
        if (parsed.kind == ParsedLine::Kind::Section) {
            inSection = namesMatch(parsed.name, section, match);
            inFirstSection = inSection && !firstSectionEnd.has_value();
        } else if (parsed.kind == ParsedLine::Kind::Key && inSection &&
                   namesMatch(parsed.name, key, match)) {
            keyLines.push_back(i);
        }
        if (inFirstSection && !isBlankLine(lines_[i])) {
            firstSectionEnd = i;
        }
    }
    if (!value && keyLines.empty()) {
        return;
    }
    changed_ = true;
    const std::string keyLine = value ? storedForm(key, TextRole::Key) + "=" +
                                            storedForm(*value, TextRole::Value) + lineEnd_
                                      : std::string();
    if (!keyLines.empty()) {
        // The first line of the key takes the new value; the others go.
        for (size_t i = keyLines.size(); i-- > 0;) {
            if (value && i == 0) {
                lines_[keyLines[i]] = keyLine;
            } else {
                lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(keyLines[i]));
            }
        }
    } else if (firstSectionEnd) {
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(*firstSectionEnd + 1), keyLine);
    } else {
        lines_.push_back("[" + storedForm(section, TextRole::Section) + "]" + lineEnd_);
        lines_.push_back(keyLine);
    }
}

void ProfileEdit::renameSections(
    const std::function<std::optional<std::string>(const std::string& name)>& newName) {
    // The new name of each renamed section's header line, and the keys the renamed sections
    // hold, as (new section name, key).
    std::vector<std::optional<std::string>> renamedAt(lines_.size());
    std::vector<std::pair<std::string, std::string>> movedKeys;
    std::optional<std::string> current;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const ParsedLine parsed = parseLine(lines_[i]);
        if (parsed.kind == ParsedLine::Kind::Section) {
            current = newName(parsed.name);
            if (current) {
                renamedAt[i] = current;
                lines_[i] = "[" + storedForm(*current, TextRole::Section) + "]" + lineEnd_;
                changed_ = true;
            }
        } else if (parsed.kind == ParsedLine::Kind::Key && current) {
            movedKeys.emplace_back(*current, parsed.name);
        }
    }
    if (movedKeys.empty()) {
        return;
    }
    // A key that a section of the new name held already is an older value: the moved one
    // takes its place.
    std::vector<bool> drop(lines_.size(), false);
    std::optional<std::string> earlier; // the name of a section that was not renamed
    for (size_t i = 0; i < lines_.size(); ++i) {
        const ParsedLine parsed = parseLine(lines_[i]);
        if (parsed.kind == ParsedLine::Kind::Section) {
            earlier = renamedAt[i] ? std::nullopt : std::optional<std::string>(parsed.name);
        } else if (parsed.kind == ParsedLine::Kind::Key && earlier) {
            drop[i] = std::find(movedKeys.begin(), movedKeys.end(),
                                std::pair(*earlier, parsed.name)) != movedKeys.end();
        }
    }
    std::vector<std::string> kept;
    kept.reserve(lines_.size());
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (!drop[i]) {
            kept.push_back(std::move(lines_[i]));
        }
    }
    lines_ = std::move(kept);
}

void ProfileEdit::removeSections(const std::function<bool(const std::string& name)>& removes) {
    std::vector<std::string> kept;
    kept.reserve(lines_.size());
    bool dropping = false;
    for (std::string& line : lines_) {
        const ParsedLine parsed = parseLine(line);
        if (parsed.kind == ParsedLine::Kind::Section) {
            dropping = removes(parsed.name);
        }
        if (dropping) {
            changed_ = true;
        } else {
            kept.push_back(std::move(line));
        }
    }
    lines_ = std::move(kept);
}

void ProfileEdit::keepValues(
    const std::function<bool(const std::string& section, const std::string& key)>& keeps) {
    std::vector<std::string> kept;
    kept.reserve(lines_.size());
    std::optional<std::string> section; // none before the first header
    std::optional<size_t> header;       // in kept, the current section's header while it has no key
    for (std::string& line : lines_) {
        ParsedLine parsed = parseLine(line);
        if (parsed.kind == ParsedLine::Kind::Section) {
            if (header) {
                kept.pop_back(); // the previous section kept no key
            }
            section = std::move(parsed.name);
            header = kept.size();
            kept.push_back(std::move(line));
        } else if (parsed.kind == ParsedLine::Kind::Key && section &&
                   keeps(*section, parsed.name)) {
            header.reset();
            kept.push_back(std::move(line));
        }
    }
    if (header) {
        kept.pop_back();
    }
    changed_ = changed_ || kept.size() != lines_.size();
    lines_ = std::move(kept);
}

bool ProfileEdit::save() const {
    if (!changed_) {
        return true;
    }
    return writeFileAtomically(path_, text());
}

std::string getProfileString(std::string_view section, std::string_view key,
                             std::string_view defaultValue, size_t capacity,
                             const std::string& path, NameMatch match) {
    ProfileEdit file;
    std::optional<std::string> value;
    if (file.load(path)) {
        value = file.value(section, key, match);
    }
    return cutToCapacity(value ? std::move(*value) : std::string(defaultValue), capacity);
}

bool writeProfileString(std::string_view section, std::string_view key,
                        std::optional<std::string_view> value, const std::string& path,
                        NameMatch match) {
    ProfileEdit file;
    if (!file.load(path)) {
        return false;
    }
    file.setValue(section, key, value, match);
    return file.save();
}

} // namespace tolvane

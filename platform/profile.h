#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane {

// The settings (INI) file: "[section]" lines open sections, "key=value" lines hold values.

// How section and key names are matched: without regard to ASCII letter case (the settings'
// own keys), or byte for byte (names of files, which differ by case alone on this system).
enum class NameMatch { IgnoreAsciiCase, Exact };

// The value of key in section, or defaultValue when the file, the section or the key is
// missing; the result is cut to capacity - 1 bytes, never inside a UTF-8 character.
std::string getProfileString(std::string_view section, std::string_view key,
                             std::string_view defaultValue, size_t capacity,
                             const std::string& path, NameMatch match = NameMatch::IgnoreAsciiCase);

// Writes value under key in section, creating the file, the section and the key as needed and
// replacing an earlier value; no value (std::nullopt) removes the key. The file is replaced
// atomically. Returns false, errno telling why, when the file cannot be written (it is then
// left as it was).
bool writeProfileString(std::string_view section, std::string_view key,
                        std::optional<std::string_view> value, const std::string& path,
                        NameMatch match = NameMatch::IgnoreAsciiCase);

// The settings file held in memory for several changes that reach the disk together, in one
// atomic replace. Lines that no change touches are written back byte for byte.
class ProfileEdit {
  public:
    // Reads the file at path; a missing file reads as empty. False, errno telling why, when it
    // exists but cannot be read (or path is empty).
    bool load(const std::string& path);
    // Takes content as the file's text, to be written at path by save.
    void loadText(std::string_view content, const std::string& path);
    // The file's text as save writes it.
    std::string text() const;

    // The value of key in section, or nothing.
    std::optional<std::string> value(std::string_view section, std::string_view key,
                                     NameMatch match) const;
    // Calls visit with every key of every section and its value, in the file's order.
    void forEachValue(const std::function<void(const std::string& section, const std::string& key,
                                               std::string value)>& visit) const;
    // As writeProfileString, in memory.
    void setValue(std::string_view section, std::string_view key,
                  std::optional<std::string_view> value, NameMatch match);
    // Gives each section for which newName answers a name that name. A key of a renamed
    // section takes the place of the same key in a section that had the new name already.
    void renameSections(
        const std::function<std::optional<std::string>(const std::string& name)>& newName);
    // Drops each section for which removes answers true: its header and every line up to the
    // next section's header.
    void removeSections(const std::function<bool(const std::string& name)>& removes);
    // Keeps the values for which keeps answers true and nothing else: the line of every other
    // key goes, with remarks, lines of no meaning, and the header of each section left without
    // a kept key.
    void keepValues(
        const std::function<bool(const std::string& section, const std::string& key)>& keeps);

    // Writes the changes (nothing when there are none). False, errno telling why, when the file
    // cannot be replaced; it is then left as it was.
    bool save() const;

  private:
    std::string path_;
    std::vector<std::string> lines_; // without their "\n"; a CR before it stays in the line
    std::string lineEnd_;            // "\r" when the file's lines end with CR LF, else ""
    bool changed_ = false;
};

} // namespace tolvane

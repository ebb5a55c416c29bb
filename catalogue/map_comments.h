#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <unordered_map>

namespace tolvane {

// A map's comment lives in the settings file the window uses, in the section named by the full
// path of the folder that holds the map, under the map's file name; both are matched byte for
// byte, as file names are. Its stored form is one line of at most CommentCapacity - 1 bytes
// (never cut inside a UTF-8 character), each CR LF of the comment as "||"; the settings file
// escapes whatever else a line cannot hold.

// Capacity of a comment, terminator included.
inline constexpr size_t CommentCapacity = 1024;

// The stored form of a comment as typed: its first CommentCapacity - 1 bytes, CR LF as "||".
std::string storedComment(std::string comment);

// A comment as shown, from its stored form: "||" turned back into CR LF.
std::string shownComment(std::string stored);

// The comment of the map mapName in folder, as shown; empty when none.
std::string readMapComment(const std::string& settingsPath, const std::string& folder,
                           const std::string& mapName);

// The comments of a settings file, read once for the maps of many folders. Safe to read from
// several threads once built.
class MapComments {
  public:
    // Reads the file at settingsPath; no file (or an empty path) gives no comments.
    explicit MapComments(const std::string& settingsPath);

    // The comment of the map at path (a full path), as shown; empty when none.
    std::string of(const std::string& path) const;

  private:
    // By folder, then by file name: each folder's comments in their stored form.
    std::unordered_map<std::string, std::map<std::string, std::string>> byFolder_;
};

} // namespace tolvane

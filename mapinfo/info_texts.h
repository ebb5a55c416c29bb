#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <tuple>

namespace tolvane {

// The seven texts of a map that the main window shows, in the order they are stored in
// "war3map.w3i".
enum InfoText : size_t {
    InfoMapName = 0,
    InfoAuthor,
    InfoDescription,
    InfoPlayers,
    InfoLoadingText,
    InfoLoadingTitle,
    InfoLoadingSubtitle,
    InfoTextCount,
};

// A version of the game, "1.31.1" or "2.0.2"; versions compare part by part.
struct GameVersion {
    uint32_t major = 0;
    uint32_t minor = 0;
    uint32_t patch = 0;
    uint32_t build = 0;

    // Written out rather than defaulted with <=>: Qt's moc, which reads the window's headers that
    // include this one, cannot parse the standard library's <compare>.
    friend bool operator==(const GameVersion& a, const GameVersion& b) {
        return a.tied() == b.tied();
    }
    friend bool operator<(const GameVersion& a, const GameVersion& b) {
        return a.tied() < b.tied();
    }
    friend bool operator>(const GameVersion& a, const GameVersion& b) { return b < a; }
    friend bool operator<=(const GameVersion& a, const GameVersion& b) { return !(b < a); }
    friend bool operator>=(const GameVersion& a, const GameVersion& b) { return !(a < b); }

  private:
    std::tuple<uint32_t, uint32_t, uint32_t, uint32_t> tied() const {
        return {major, minor, patch, build};
    }
};

// What "war3map.w3i" says of the map besides its texts; a fact the member ends before is none.
struct InfoFacts {
    std::optional<uint32_t> formatVersion; // 18 original game, 25 expansion, 28 and up later
    std::optional<char> tileset;           // the tileset's letter, 'L' for Lordaeron (summer)...
    std::optional<uint32_t> playableWidth; // the playable area, in map cells
    std::optional<uint32_t> playableHeight;
    std::optional<uint32_t> mapFlags;     // the map's flags word (see mapinfo/lobby.h)
    std::optional<GameVersion> savedWith; // the game that saved the map; format 27 and later
};

// The seven texts, each a view into the "war3map.w3i" block (UTF-8 as stored, without its
// terminator), and the facts. A text the walk did not reach is "?" when no member was read,
// empty when the member ended before it.
struct InfoTexts {
    std::array<std::string_view, InfoTextCount> texts;
    InfoFacts facts;
    // Where the record goes on after the loading-screen subtitle's terminator; none when the
    // member ended inside a field of the walk (a string without terminator, a fixed-size field
    // not all there).
    std::optional<size_t> textsEnd;

    // Seven "?" texts: what a map without a readable "war3map.w3i" shows.
    static InfoTexts unknown();
    std::string_view operator[](InfoText which) const { return texts[which]; }
};

// Walks a "war3map.w3i" member, points the seven texts into it and reads its facts.
//
// Format notes. The member starts with its format version (32-bit), the save count and the
// editor version. From version 27 on, four 32-bit words of the game's version follow (major,
// minor, patch, build of the game that saved the map), so the map name starts at byte 28
// instead of 12. Name, author, description and recommended players
// follow one after the other, each zero-terminated. After the players' terminator come 65 bytes
// of camera bounds (8 floats, 4 integers), the playable width and height (32-bit, at offsets 48
// and 52 of the 65), flags (56), the tileset's letter (60) and the loading-screen number. From
// version 20 on one more string follows them (the loading-screen model path, usually empty);
// then the loading-screen text, title and subtitle. No length fields are read: strings are measured
// by their terminators.
//
// The walk never looks at a byte outside member: a string without terminator ends with the
// member, and a text that would start past its end is empty. It reads through InfoReader.
InfoTexts walkInfoTexts(std::span<const uint8_t> member);

} // namespace tolvane

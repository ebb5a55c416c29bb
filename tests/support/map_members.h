#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tolvane::test {

// Builders of the map member files the map readers take, laid out as the game's editor writes
// them.

// One player slot of "war3map.w3i"; the codes as stored.
struct W3iSlot {
    uint32_t player = 0;
    uint32_t controller = 1; // 1 user, 2 computer, 3 neutral, 4 rescuable
    uint32_t race = 0;       // 1 to 4 a race, others picked by the player
    uint32_t fixedStart = 1;
    std::string name = "Player";
    float startX = -256.5f;
    float startY = 1024.0f;
};

// One force of "war3map.w3i".
struct W3iForce {
    uint32_t flags = 0x0B;
    uint32_t playerMask = 0xFFFFFFFF;
    std::string name = "Force";
};

// The fields of "war3map.w3i" that tests choose: the facts among the 65 bytes after the
// players' text, the game version that saved the map (format 27 and later), the script
// language (28 and later), the slots and the forces.
struct W3iFields {
    char tileset = 'L';
    uint32_t playableWidth = 116;
    uint32_t playableHeight = 84;
    uint32_t mapFlags = 0x0000DC50;
    std::array<uint32_t, 4> gameVersion = {1, 31, 1, 12173};
    uint32_t scriptLanguage = 0;
    std::vector<W3iSlot> playerSlots = {W3iSlot{}};
    std::vector<W3iForce> forces = {W3iForce{}};
};

// Where buildW3i put the places at which the record may end early.
struct W3iPlaces {
    size_t prologueEnd = 0; // just after the prologue subtitle's terminator
    size_t slotCount = 0;   // the count of slots
    size_t forceCount = 0;  // the count of forces
    size_t forcesEnd = 0;   // just after the last force, where the tables follow
};

// "war3map.w3i" of a format version (18 and 25 to 33 as the format describes them): the header
// words, then name, author, description and players, the 65 bytes of camera bounds, playable
// width and height, flags, tileset and loading-screen number, from version 20 on the
// loading-screen model path, then loading text, title and subtitle, the prologue and
// environment fields of the version, the slots and forces, and four empty tables. texts are
// in the order of InfoText; *places, when given, receives where the record may end early.
std::vector<uint8_t> buildW3i(uint32_t version, const std::array<std::string, 7>& texts,
                              const std::string& loadingModel = "", const W3iFields& fields = {},
                              W3iPlaces* places = nullptr);

// The 512-byte header in front of a map's archive: "HM3W", a zero word, the name and its
// terminator, the flags and the maximum number of players, zero-filled.
std::vector<uint8_t> buildMapHeader(const std::string& name, uint32_t flags, uint32_t maxPlayers);

// How buildTga stores its picture.
struct TgaLayout {
    int bitsPerPixel = 32;  // 24 or 32
    bool runLength = false; // image type 10 instead of 2
    bool topFirst = false;  // rows stored from the top (descriptor bit 5)
};

// A TGA file of a width x height picture given as red, green, blue, alpha, top row first (the
// alpha is dropped at 24 bits). Run-length coding packs runs of equal pixels and writes the
// rest as raw packets.
std::vector<uint8_t> buildTga(const std::vector<uint8_t>& rgba, uint16_t width, uint16_t height,
                              const TgaLayout& layout = {});

// How buildWts writes "war3map.wts".
struct WtsLayout {
    const char* lineEnd = "\r\n";
    bool byteOrderMark = false; // EF BB BF in front of the first label
    bool commentLines = false;  // a "// comment" line and a blank line between label and "{"
};

// "war3map.wts" with one entry per (number, text), in the order given.
std::string buildWts(const std::vector<std::pair<long, std::string>>& entries,
                     const WtsLayout& layout = {});

// A known 256 x 256 picture of 4 bytes a pixel: smooth gradients in each component, so that a
// JPEG round trip stays close to it.
std::vector<uint8_t> knownPicture();

// A baseline JPEG stream of a four-component picture, made by libjpeg's own compressor.
std::vector<uint8_t> encodeJpeg4(const std::vector<uint8_t>& pixels, int width, int height,
                                 int quality = 90);

// "war3mapMap.blp" holding stream as its first mipmap: the stream's first headerLength bytes at
// offset 160 as the shared header (its length stated at bytes 156-159), the rest at the first
// mipmap's offset, 160 + headerLength + gap (the gap filled with 0xEE), its size at byte 92.
std::vector<uint8_t> buildBlp(const std::vector<uint8_t>& stream, uint32_t gap = 0,
                              uint32_t headerLength = 624);

// One icon record of "war3map.mmp".
struct MmpIcon {
    uint32_t type = 2; // written as 4 bytes, the first being the type byte
    uint32_t x = 0;
    uint32_t y = 0;
    std::array<uint8_t, 4> colour{};
};

// "war3map.mmp" with its icons; count overrides the stored record count when given.
std::vector<uint8_t> buildMmp(const std::vector<MmpIcon>& icons, int64_t count = -1);

} // namespace tolvane::test

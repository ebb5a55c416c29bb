#include "mapinfo/info_texts.h"

#include "mapinfo/info_reader.h"
#include "platform/little_endian.h"

#include <optional>

namespace tolvane {
namespace {

constexpr size_t VersionPos = 0;
constexpr size_t GameVersionPos = 12;
constexpr size_t FirstStringPos = 12;
// Format versions from which the layout grows (see the format notes in the header).
constexpr uint32_t GameVersionFromVersion = 27;
constexpr size_t GameVersionSize = 16;
constexpr uint32_t LoadingModelFromVersion = 20;
// Bytes between the players' terminator and the next string, and the facts among them.
constexpr size_t SkippedAfterPlayers = 65;
constexpr size_t PlayableWidthPos = 48;
constexpr size_t PlayableHeightPos = 52;
constexpr size_t MapFlagsPos = 56;
constexpr size_t TilesetPos = 60;

uint32_t readVersion(std::span<const uint8_t> member) {
    return member.size() < VersionPos + 4 ? 0 : readLE32(member.data() + VersionPos);
}

std::optional<GameVersion> readGameVersion(std::span<const uint8_t> member) {
    InfoReader reader(member, GameVersionPos);
    const auto major = reader.le32();
    const auto minor = reader.le32();
    const auto patch = reader.le32();
    const auto build = reader.le32();
    if (reader.cutShort()) {
        return std::nullopt;
    }
    return GameVersion{*major, *minor, *patch, *build};
}

void readFacts(std::span<const uint8_t> skipped, InfoFacts& facts) {
    facts.playableWidth = readLE32(skipped.data() + PlayableWidthPos);
    facts.playableHeight = readLE32(skipped.data() + PlayableHeightPos);
    facts.mapFlags = readLE32(skipped.data() + MapFlagsPos);
    facts.tileset = static_cast<char>(skipped[TilesetPos]);
}

} // namespace

InfoTexts InfoTexts::unknown() {
    InfoTexts result;
    result.texts.fill("?");
    return result;
}

InfoTexts walkInfoTexts(std::span<const uint8_t> member) {
    const uint32_t version = readVersion(member);
    size_t start = FirstStringPos;
    InfoTexts result;
    if (member.size() >= VersionPos + 4) {
        result.facts.formatVersion = version;
    }
    if (version >= GameVersionFromVersion) {
        start += GameVersionSize;
        result.facts.savedWith = readGameVersion(member);
    }
    InfoReader reader(member, start);
    for (size_t i = InfoMapName; i <= InfoPlayers; ++i) {
        result.texts[i] = reader.string();
    }
    if (const auto skipped = reader.bytes(SkippedAfterPlayers)) {
        readFacts(*skipped, result.facts);
    }
    if (version >= LoadingModelFromVersion) {
        reader.string();
    }
    for (size_t i = InfoLoadingText; i < InfoTextCount; ++i) {
        result.texts[i] = reader.string();
    }
    if (!reader.cutShort()) {
        result.textsEnd = reader.position();
    }
    return result;
}

} // namespace tolvane

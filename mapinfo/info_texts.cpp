#include "mapinfo/info_texts.h"

#include "platform/little_endian.h"

#include <algorithm>
#include <optional>

namespace tolvane {
namespace {

constexpr size_t VersionPos = 0;
constexpr size_t FirstStringPos = 12;
// Format versions from which the layout grows (see the format notes in the header).
constexpr uint32_t GameVersionFromVersion = 27;
constexpr size_t GameVersionSize = 16;
constexpr uint32_t LoadingModelFromVersion = 20;
// Bytes between the players' terminator and the next string, and the facts among them.
constexpr size_t SkippedAfterPlayers = 65;
constexpr size_t PlayableWidthPos = 48;
constexpr size_t PlayableHeightPos = 52;
constexpr size_t TilesetPos = 60;

// Reads zero-terminated strings from a member; never touches a byte at or past its end.
class StringWalker {
  public:
    StringWalker(std::span<const uint8_t> member, size_t position)
        : member_(member), position_(std::min(position, member.size())) {}

    // The string at the cursor, which then moves past its terminator (or to the end).
    std::string_view next() {
        const auto begin = member_.begin() + static_cast<std::ptrdiff_t>(position_);
        const auto end = std::find(begin, member_.end(), uint8_t{0});
        const size_t length = static_cast<size_t>(end - begin);
        std::string_view text(reinterpret_cast<const char*>(member_.data()) + position_, length);
        position_ = std::min(position_ + length + 1, member_.size());
        return text;
    }

    void skip(size_t count) { position_ = std::min(position_ + count, member_.size()); }

    // The next count bytes, which the cursor does not pass; none when the member ends first.
    std::optional<std::span<const uint8_t>> peek(size_t count) const {
        if (member_.size() - position_ < count) {
            return std::nullopt;
        }
        return member_.subspan(position_, count);
    }

  private:
    std::span<const uint8_t> member_;
    size_t position_; // next byte to read; at most member_.size()
};

uint32_t readVersion(std::span<const uint8_t> member) {
    return member.size() < VersionPos + 4 ? 0 : readLE32(member.data() + VersionPos);
}

void readFacts(std::span<const uint8_t> skipped, InfoFacts& facts) {
    facts.playableWidth = readLE32(skipped.data() + PlayableWidthPos);
    facts.playableHeight = readLE32(skipped.data() + PlayableHeightPos);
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
    if (version >= GameVersionFromVersion) {
        start += GameVersionSize;
    }
    StringWalker walker(member, start);
    InfoTexts result;
    if (member.size() >= VersionPos + 4) {
        result.facts.formatVersion = version;
    }
    for (size_t i = InfoMapName; i <= InfoPlayers; ++i) {
        result.texts[i] = walker.next();
    }
    if (const auto skipped = walker.peek(SkippedAfterPlayers)) {
        readFacts(*skipped, result.facts);
    }
    walker.skip(SkippedAfterPlayers);
    if (version >= LoadingModelFromVersion) {
        walker.next();
    }
    for (size_t i = InfoLoadingText; i < InfoTextCount; ++i) {
        result.texts[i] = walker.next();
    }
    return result;
}

} // namespace tolvane

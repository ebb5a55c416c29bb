#include "mapinfo/info_texts.h"

#include <algorithm>

namespace tolvane {
namespace {

constexpr size_t VersionPos = 0;
constexpr size_t FirstStringPos = 12;
// Format versions from which the layout grows (see the format notes in the header).
constexpr uint32_t GameVersionFromVersion = 27;
constexpr size_t GameVersionSize = 16;
constexpr uint32_t LoadingModelFromVersion = 20;
// Bytes between the players' terminator and the next string.
constexpr size_t SkippedAfterPlayers = 65;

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

  private:
    std::span<const uint8_t> member_;
    size_t position_; // next byte to read; at most member_.size()
};

uint32_t readVersion(std::span<const uint8_t> member) {
    if (member.size() < VersionPos + 4) {
        return 0;
    }
    const uint8_t* p = member.data() + VersionPos;
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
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
    for (size_t i = InfoMapName; i <= InfoPlayers; ++i) {
        result.texts[i] = walker.next();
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

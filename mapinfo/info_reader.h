#pragma once

#include "platform/little_endian.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tolvane {

// Reads the fields of a "war3map.w3i" member one after the other, for the walk of its texts and
// for its lobby. Invariant: position_ <= member_.size(), and no byte at or past member_.size()
// is ever read. A field that the member ends inside is not read whole: a string then runs to
// the end of the member, a fixed-size field gives none; either way the reader is left at the
// end and cutShort() is true from then on.
class InfoReader {
  public:
    InfoReader(std::span<const uint8_t> member, size_t position)
        : member_(member), position_(std::min(position, member.size())),
          cutShort_(position > member.size()) {}

    // The zero-terminated string at the cursor, without its terminator; the cursor moves past
    // the terminator, or to the end when there is none.
    std::string_view string() {
        const auto begin = member_.begin() + static_cast<std::ptrdiff_t>(position_);
        const auto end = std::find(begin, member_.end(), uint8_t{0});
        const size_t length = static_cast<size_t>(end - begin);
        const std::string_view text(reinterpret_cast<const char*>(member_.data()) + position_,
                                    length);
        if (end == member_.end()) {
            cutShort_ = true;
            position_ = member_.size();
        } else {
            position_ += length + 1;
        }
        return text;
    }

    // The next count bytes; none when the member ends first.
    std::optional<std::span<const uint8_t>> bytes(size_t count) {
        if (member_.size() - position_ < count) {
            cutShort_ = true;
            position_ = member_.size();
            return std::nullopt;
        }
        const std::span<const uint8_t> field = member_.subspan(position_, count);
        position_ += count;
        return field;
    }

    // A little-endian 32-bit word.
    std::optional<uint32_t> le32() {
        const auto field = bytes(4);
        return field ? std::optional<uint32_t>(readLE32(field->data())) : std::nullopt;
    }

    // A little-endian IEEE single.
    std::optional<float> f32() {
        const auto word = le32();
        return word ? std::optional<float>(std::bit_cast<float>(*word)) : std::nullopt;
    }

    size_t position() const { return position_; }
    bool atEnd() const { return position_ == member_.size(); }
    bool cutShort() const { return cutShort_; }

  private:
    std::span<const uint8_t> member_;
    size_t position_; // next byte to read; at most member_.size()
    bool cutShort_;   // a field was not there whole
};

} // namespace tolvane

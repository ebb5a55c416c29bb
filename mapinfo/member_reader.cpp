#include "mapinfo/member_reader.h"

#include "archive/archive.h"
#include "platform/lasterror.h"

namespace tolvane {

std::optional<MemberBlock> readMember(Archive& archive, const char* name, size_t spareZeros,
                                      MemberState* state) {
    MemberState ignored = MemberState::Absent;
    MemberState& fared = state != nullptr ? *state : ignored;
    const OpenedMember file(archive, name);
    if (!file) {
        const CutFailure cut = lastCutFailure();
        fared = cut == CutFailure::HashTable         ? MemberState::Unreached
                : cut == CutFailure::Member          ? MemberState::Cut
                : getLastError() == ErrorFileInvalid ? MemberState::Damaged
                                                     : MemberState::Absent;
        return std::nullopt;
    }
    const uint32_t size = getFileSize(file.get(), nullptr);
    if (size > MaxMemberSize) {
        fared = blockEntryPastEnd(file.get()) ? MemberState::Cut : MemberState::Damaged;
        return std::nullopt;
    }
    MemberBlock block;
    block.spareZeros = spareZeros;
    block.bytes.resize(size_t{size} + spareZeros);
    // An empty member is read whole without a read: there may be no buffer to read into.
    block.readSucceeded =
        size == 0 || readFile(file.get(), block.bytes.data(), 0xFFFFFFFF, &block.count, nullptr);
    const bool cut = !block.readSucceeded && lastCutFailure() == CutFailure::Member;
    fared = block.whole() ? MemberState::Whole : cut ? MemberState::Cut : MemberState::Damaged;
    return block;
}

} // namespace tolvane

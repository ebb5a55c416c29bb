#include "mapinfo/member_reader.h"

#include "archive/archive.h"
#include "platform/lasterror.h"

namespace tolvane {

std::optional<MemberBlock> readMember(Archive& archive, const char* name, size_t spareZeros,
                                      MemberState* state) {
    MemberState ignored = MemberState::Absent;
    MemberState& fared = state != nullptr ? *state : ignored;
    ArchiveFile* file = nullptr;
    if (!openFileInArchive(&archive, name, &file)) {
        const CutFailure cut = lastCutFailure();
        fared = cut == CutFailure::HashTable         ? MemberState::Unreached
                : cut == CutFailure::Member          ? MemberState::Cut
                : getLastError() == ErrorFileInvalid ? MemberState::Damaged
                                                     : MemberState::Absent;
        return std::nullopt;
    }
    const uint32_t size = getFileSize(file, nullptr);
    if (size > MaxMemberSize) {
        fared = blockEntryPastEnd(file) ? MemberState::Cut : MemberState::Damaged;
        closeFile(file);
        return std::nullopt;
    }
    MemberBlock block;
    block.spareZeros = spareZeros;
    block.bytes.resize(size_t{size} + spareZeros);
    // An empty member is read whole without a read: there may be no buffer to read into.
    block.readSucceeded =
        size == 0 || readFile(file, block.bytes.data(), 0xFFFFFFFF, &block.count, nullptr);
    const bool cut = !block.readSucceeded && lastCutFailure() == CutFailure::Member;
    closeFile(file);
    fared = block.whole() ? MemberState::Whole : cut ? MemberState::Cut : MemberState::Damaged;
    return block;
}

} // namespace tolvane

#include "mapinfo/member_reader.h"

#include "archive/archive.h"

namespace tolvane {

std::optional<MemberBlock> readMember(Archive& archive, const char* name, size_t spareZeros) {
    ArchiveFile* file = nullptr;
    if (!openFileInArchive(&archive, name, &file)) {
        return std::nullopt;
    }
    const uint32_t size = getFileSize(file, nullptr);
    if (size > MaxMemberSize) {
        closeFile(file);
        return std::nullopt;
    }
    MemberBlock block;
    block.bytes.resize(size_t{size} + spareZeros);
    block.readSucceeded = readFile(file, block.bytes.data(), 0xFFFFFFFF, &block.count, nullptr);
    closeFile(file);
    return block;
}

} // namespace tolvane

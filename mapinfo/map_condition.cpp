#include "mapinfo/map_condition.h"

#include "archive/archive.h"
#include "mapinfo/member_names.h"
#include "mapinfo/member_reader.h"

#include <optional>
#include <sys/stat.h>

namespace tolvane {
namespace {

// The length of the file at path; none when it cannot be examined.
std::optional<uint64_t> fileSizeOf(const char* path) {
    struct stat status {};
    if (path == nullptr || stat(path, &status) != 0) {
        return std::nullopt;
    }
    return static_cast<uint64_t>(status.st_size);
}

} // namespace

MapFileCondition mapFileCondition(const char* path, Archive* archive, bool cut) {
    MapFileCondition condition;
    if (archive == nullptr) {
        const std::optional<uint64_t> size = fileSizeOf(path);
        condition.size = size.value_or(0);
        condition.state = size == uint64_t{0} ? MapFileState::Empty : MapFileState::NotArchive;
        condition.refusal = lastOpenRefusal();
        return condition;
    }
    const ArchiveLength length = archiveLength(archive);
    condition.size = length.fileSize;
    if (cut) {
        condition.state = MapFileState::Cut;
        condition.expectedSize = length.extent > length.fileSize ? length.extent : 0;
    }
    return condition;
}

MapFileCondition inspectMapFile(const char* path) {
    const OpenedArchive archive(path);
    if (!archive) {
        return mapFileCondition(path, nullptr, false);
    }
    MemberState state = MemberState::Absent;
    readMember(*archive, InfoMember, 0, &state);
    return mapFileCondition(path, archive.get(),
                            state == MemberState::Cut || state == MemberState::Unreached);
}

} // namespace tolvane

#include "tests/support/fake_trash.h"

#include "platform/error_reason.h"
#include "platform/filesystem.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>

namespace tolvane::test {

TrashResult FakeTrash::moveToTrash(const std::string& path) {
    if (!available) {
        return TrashResult{TrashOutcome::NoTrash, "no trash in this test", {}};
    }
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        return TrashResult{TrashOutcome::Missing, errorReason(errno), {}};
    }
    const std::string trashed = pathOf(taken.size()).string();
    if (std::rename(path.c_str(), trashed.c_str()) != 0) {
        return TrashResult{TrashOutcome::NoTrash, errorReason(errno), {}};
    }
    taken.push_back(path);
    return TrashResult{TrashOutcome::Moved, {}, trashed};
}

bool FakeTrash::restore(const std::string& trashedPath, const std::string& originalPath) {
    return moveEntry(trashedPath, originalPath);
}

std::filesystem::path FakeTrash::pathOf(size_t order) const {
    return folder_.path() / std::to_string(order);
}

} // namespace tolvane::test

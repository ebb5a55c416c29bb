#pragma once

#include "platform/trash.h"
#include "tests/support/test_paths.h"

#include <filesystem>
#include <string>
#include <vector>

namespace tolvane::test {

// A trash for the tests: a temporary folder of its own that takes each entry under a number,
// or, with `available` off, no trash at all. A restore moves an entry back as the desktop's
// trash does, never over another.
class FakeTrash : public Trash {
  public:
    bool available = true;
    std::vector<std::string> taken; // the paths it took, in order

    TrashResult moveToTrash(const std::string& path) override;
    bool restore(const std::string& trashedPath, const std::string& originalPath) override;

    // Where the entry taken in the given order lies now.
    std::filesystem::path pathOf(size_t order) const;

  private:
    TempDir folder_;
};

} // namespace tolvane::test

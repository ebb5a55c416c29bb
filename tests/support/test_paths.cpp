/*
 * Finds the real map files the tests may use and gives tests a temporary folder of their own. A
 * missing map folder is reported as an empty path and an empty list, while a temporary folder that
 * cannot be made throws.
 */
#include "tests/support/test_paths.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace tolvane::test {

namespace fs = std::filesystem;

fs::path sharedMapsDir() {
    std::error_code error;
    if (const char* fromEnvironment = std::getenv("TOLVANE_MAPS_DIR")) {
        if (fs::is_directory(fromEnvironment, error)) {
            return fromEnvironment;
        }
        // A variable that is set but names no folder yields nothing; the build-time folder is not
        // tried in its place.
        return {};
    }
    if (fs::is_directory(TOLVANE_SHARED_MAPS_DIR, error)) {
        return fs::path(TOLVANE_SHARED_MAPS_DIR).lexically_normal();
    }
    return {};
}

std::vector<fs::path> sharedMapFiles() {
    std::vector<fs::path> files;
    const fs::path folder = sharedMapsDir();
    if (folder.empty()) {
        return files;
    }
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        if (entry.is_regular_file(error)) {
            files.push_back(entry.path());
        }
    }
    // Directory iteration has no defined order; sorting makes runs comparable.
    std::sort(files.begin(), files.end());
    return files;
}

TempDir::TempDir() {
    // mkdtemp writes the chosen name over the X's, so it needs this modifiable string, which then
    // holds the real path.
    std::string pattern = (fs::temp_directory_path() / "tolvane-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code error;
    // The error_code overload reports a failed removal without throwing, which a destructor must
    // not do.
    fs::remove_all(path_, error);
}

} // namespace tolvane::test

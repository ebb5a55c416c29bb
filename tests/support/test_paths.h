#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tolvane::test {

// The folder of real map files, from TOLVANE_MAPS_DIR in the environment or the folder
// configured at build time; empty when neither exists. Tests that need real maps skip
// themselves when this is empty.
std::filesystem::path sharedMapsDir();

// Every regular file of sharedMapsDir(), sorted by name; empty when there is no folder.
std::vector<std::filesystem::path> sharedMapFiles();

// A fresh, empty folder under the system's temporary folder, removed with everything in it
// when the object goes out of scope.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

} // namespace tolvane::test

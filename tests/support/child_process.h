#pragma once

#include "tests/support/test_paths.h"

#include <filesystem>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <vector>

namespace tolvane::test {

// What a program run as a child process left behind.
struct ProgramRun {
    int exitCode = -1; // -1 when the program did not exit normally (a signal ended it)
    std::string out;
    std::string err;
};

// A program started in folder with arguments, its standard output and error captured in files,
// with a memory limit (address space, in bytes) when one is given.
class ChildProcess {
  public:
    ChildProcess(const std::string& program, const std::filesystem::path& folder,
                 const std::vector<std::string>& arguments, rlim_t memoryLimit = 0);
    ~ChildProcess(); // kills the child if it still runs
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Ends the child at once with SIGKILL.
    void kill();
    // Waits for the child to end and collects what it wrote.
    ProgramRun wait();

  private:
    TempDir capture_; // holds the captured output
    pid_t pid_ = -1;
};

// Runs program with arguments in folder to its end, as a user would from a shell there.
ProgramRun runProgram(const std::string& program, const std::filesystem::path& folder,
                      const std::vector<std::string>& arguments, rlim_t memoryLimit = 0);

// How the process that runs a check is limited.
struct ChildLimits {
    bool unprivileged = false; // as the user nobody when this process is root, whose rights
                               // pass over every file permission
    rlim_t fileSizeLimit = 0;  // the largest file it may write, in bytes (0: none); a write
                               // past it fails (EFBIG) instead of ending the process
};

// Runs check in a child process of this one under limits, and gives what check returned: ""
// when everything went as it expected, else what did not (the message of an exception that
// left check, too). Folders check uses must let that user in.
std::string runInChildProcess(const std::function<std::string()>& check, ChildLimits limits);

} // namespace tolvane::test

#include "tests/support/child_process.h"

#include "tests/support/file_contents.h"

#include <csignal>
#include <exception>
#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tolvane::test {

ChildProcess::ChildProcess(const std::string& program, const std::filesystem::path& folder,
                           const std::vector<std::string>& arguments, rlim_t memoryLimit) {
    const std::filesystem::path outPath = capture_.path() / "out";
    const std::filesystem::path errPath = capture_.path() / "err";
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Exit code 126 tells that the setup failed, 127 below that execv did.
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
            chdir(folder.c_str()) != 0) {
            _exit(126);
        }
        const rlimit limit{memoryLimit, memoryLimit};
        if (memoryLimit != 0 && setrlimit(RLIMIT_AS, &limit) != 0) {
            _exit(126);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0) {
        kill();
        wait();
    }
}

void ChildProcess::kill() {
    // Passing -1 to ::kill would signal every process the caller may signal, so the check matters
    // after a failed fork or a finished wait().
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
    }
}

ProgramRun ChildProcess::wait() {
    ProgramRun run;
    int status = 0;
    if (pid_ > 0 && waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status)) {
        run.exitCode = WEXITSTATUS(status);
    }
    // Once reaped, the number may be reused by another process; clearing it keeps kill() and the
    // destructor away from that one.
    pid_ = -1;
    run.out = readFile(capture_.path() / "out");
    run.err = readFile(capture_.path() / "err");
    return run;
}

ProgramRun runProgram(const std::string& program, const std::filesystem::path& folder,
                      const std::vector<std::string>& arguments, rlim_t memoryLimit) {
    return ChildProcess(program, folder, arguments, memoryLimit).wait();
}

std::string runInChildProcess(const std::function<std::string()>& check, ChildLimits limits) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return "no pipe to the child process";
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeEnds[0]);
        std::string result;
        constexpr uid_t Nobody = 65534;
        const rlimit fileSize{limits.fileSizeLimit, limits.fileSizeLimit};
        if (limits.unprivileged && geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(Nobody) != 0 || setuid(Nobody) != 0)) {
            result = "cannot become the user nobody";
        } else if (limits.fileSizeLimit != 0 && (std::signal(SIGXFSZ, SIG_IGN) == SIG_ERR ||
                                                 setrlimit(RLIMIT_FSIZE, &fileSize) != 0)) {
            result = "cannot limit the size of files";
        } else {
            try {
                result = check();
            } catch (const std::exception& error) {
                result = std::string("exception: ") + error.what();
            }
        }
        for (size_t written = 0; written < result.size();) {
            const ssize_t n = write(pipeEnds[1], result.data() + written, result.size() - written);
            if (n <= 0) {
                break;
            }
            written += static_cast<size_t>(n);
        }
        _exit(0);
    }
    close(pipeEnds[1]);
    std::string result;
    char buffer[4096];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) {
        result.append(buffer, static_cast<size_t>(n));
    }
    close(pipeEnds[0]);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return "the child process did not end normally";
    }
    return result;
}

} // namespace tolvane::test

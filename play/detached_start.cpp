#include "play/detached_start.h"

#include "platform/filesystem.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <glib.h>
#include <memory>
#include <string_view>
#include <unistd.h>
#include <utility>

namespace tolvane {
namespace {

bool isExecutableFile(const std::string& path) {
    return examinePath(path).kind == PathKind::File && ::access(path.c_str(), X_OK) == 0;
}

// The environment the program gets: the caller's, each NAME of changes set to its value; the
// caller frees it with g_strfreev. Null, errno EINVAL, when a change is no "NAME=value".
gchar** mergedEnvironment(const std::vector<std::string>& changes) {
    gchar** merged = g_get_environ();
    for (const std::string& change : changes) {
        const size_t equals = change.find('=');
        if (equals == 0 || equals == std::string::npos) {
            g_strfreev(merged);
            errno = EINVAL;
            return nullptr;
        }
        merged = g_environ_setenv(merged, change.substr(0, equals).c_str(),
                                  change.c_str() + equals + 1, TRUE);
    }
    return merged;
}

// In the program's process, between fork and exec: only async-signal-safe calls. It leaves the
// caller's session, and gets no blocked or ignored signal from it.
void detachFromCaller(gpointer) {
    ::setsid();
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal) {
        sigaction(signal, &byDefault, nullptr); // fails harmlessly for SIGKILL and SIGSTOP
    }
}

// GLib's reasons for a failed start and the error numbers they stand for. A failure to enter
// the working folder is looked at again (GLib keeps no number for it); GLib's message, in the
// system's language rather than Tolvane's, is never shown.
constexpr std::array<std::pair<int, int>, 19> SpawnErrorNumbers = {{
    {G_SPAWN_ERROR_FORK, EAGAIN},
    {G_SPAWN_ERROR_READ, EIO},
    {G_SPAWN_ERROR_ACCES, EACCES},
    {G_SPAWN_ERROR_PERM, EPERM},
    {G_SPAWN_ERROR_TOO_BIG, E2BIG},
    {G_SPAWN_ERROR_NOEXEC, ENOEXEC},
    {G_SPAWN_ERROR_NAMETOOLONG, ENAMETOOLONG},
    {G_SPAWN_ERROR_NOENT, ENOENT},
    {G_SPAWN_ERROR_NOMEM, ENOMEM},
    {G_SPAWN_ERROR_NOTDIR, ENOTDIR},
    {G_SPAWN_ERROR_LOOP, ELOOP},
    {G_SPAWN_ERROR_TXTBUSY, ETXTBSY},
    {G_SPAWN_ERROR_IO, EIO},
    {G_SPAWN_ERROR_NFILE, ENFILE},
    {G_SPAWN_ERROR_MFILE, EMFILE},
    {G_SPAWN_ERROR_INVAL, EINVAL},
    {G_SPAWN_ERROR_ISDIR, EISDIR},
    {G_SPAWN_ERROR_LIBBAD, ELIBBAD},
    {G_SPAWN_ERROR_FAILED, EIO}, // a reason GLib gives no code of its own
}};

int errorNumberOf(const GError& error, const std::string& workingFolder) {
    if (error.domain == G_SPAWN_ERROR && error.code == G_SPAWN_ERROR_CHDIR) {
        // Why the folder cannot be entered, as it is now; gone meanwhile when it can.
        return locateFolder(workingFolder) ? ENOENT : errno;
    }
    if (error.domain == G_SPAWN_ERROR) {
        for (const auto& [code, number] : SpawnErrorNumbers) {
            if (code == error.code) {
                return number;
            }
        }
    }
    return EIO;
}

} // namespace

std::string findProgram(const std::string& name) {
    if (name.empty()) {
        return {};
    }
    if (name.find('/') != std::string::npos) {
        return isExecutableFile(name) ? name : std::string();
    }
    const char* path = std::getenv("PATH");
    const std::string_view folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string_view::npos) {
            end = folders.size();
        }
        const std::string_view folder = folders.substr(start, end - start);
        start = end + 1;
        // An empty entry is the current folder, which a command found here never depends on.
        if (folder.empty()) {
            continue;
        }
        const std::string candidate = pathInFolder(std::string(folder), name);
        if (isExecutableFile(candidate)) {
            return candidate;
        }
    }
    return {};
}

bool startDetached(const std::vector<std::string>& arguments,
                   const std::vector<std::string>& environment, const std::string& workingFolder) {
    if (arguments.empty()) {
        errno = EINVAL;
        return false;
    }
    const std::unique_ptr<gchar*, decltype(&g_strfreev)> envp(mergedEnvironment(environment),
                                                              &g_strfreev);
    if (envp == nullptr) {
        return false;
    }
    std::vector<std::string> argumentTexts = arguments;
    std::vector<gchar*> argv;
    for (std::string& argument : argumentTexts) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    // Without G_SPAWN_DO_NOT_REAP_CHILD, GLib starts the program from a child that ends at
    // once, so the program is the system's to reap, never ours. Standard input is /dev/null
    // unless asked otherwise, and every descriptor past the standard streams is closed.
    const auto flags =
        static_cast<GSpawnFlags>(G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL);
    GError* error = nullptr;
    if (g_spawn_async(workingFolder.c_str(), argv.data(), envp.get(), flags, detachFromCaller,
                      nullptr, nullptr, &error)) {
        return true;
    }
    const int number = errorNumberOf(*error, workingFolder);
    g_error_free(error);
    errno = number;
    return false;
}

} // namespace tolvane

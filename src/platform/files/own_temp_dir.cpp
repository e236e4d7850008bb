/*
 * Creates temporary directories named after the process id and clears those whose process is dead.
 * makeOwnTempDir sweeps before it creates, once per temporary directory in a process. The id in
 * the name is what lets a later run tell leftovers from directories still in use.
 */
#include "platform/files/own_temp_dir.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace rr::platform {

namespace {

constexpr std::string_view kPrefix = "ramprider-";

// Signal 0 only tests for existence; a process of another user fails with EPERM and so counts as
// alive.
bool processIsGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// A process sweeps each temporary directory once: what a process that died since left is the next
// run's to clear, and a full /tmp costs a scan at every session of a headless run otherwise.
bool firstSweepOf(const fs::path& tmp) {
    static std::mutex m;
    static std::set<fs::path> swept;
    std::lock_guard lock(m);
    return swept.insert(tmp).second;
}

}  // namespace

int removeStaleTempDirs() {
    std::error_code ec;
    const fs::path tmp = fs::temp_directory_path(ec);
    if (ec) return 0;
    int removed = 0;
    for (fs::directory_iterator it(tmp, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(kPrefix)) continue;
        std::string_view rest = std::string_view(name).substr(kPrefix.size());
        pid_t pid = 0;
        // For `ramprider-123-shots-Ab12Cd` the number is 123 and `after` points at the dash; a
        // name without a number, or without a dash after it, is skipped.
        auto [after, bad] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
        if (bad != std::errc() || pid <= 0 || after == rest.data() + rest.size() || *after != '-') continue;
        struct stat st {};
        // `lstat` does not follow a symbolic link, so a link with such a name is left alone.
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) continue;
        if (!processIsGone(pid)) continue;
        // Kept apart from `ec`, which would end the loop: one failed removal must not stop the
        // sweep.
        std::error_code removeEc;
        if (fs::remove_all(it->path(), removeEc) > 0 && !removeEc) ++removed;
    }
    return removed;
}

fs::path makeOwnTempDir(std::string_view purpose) {
    std::error_code ec;
    if (firstSweepOf(fs::temp_directory_path(ec))) removeStaleTempDirs();
    const std::string name =
        std::string(kPrefix) + std::to_string(::getpid()) + "-" + std::string(purpose) + "-XXXXXX";
    std::string pattern = (fs::temp_directory_path() / name).string();
    // `mkdtemp` replaces the X's within the string itself, so `pattern` must be writable and then
    // holds the real path.
    if (!::mkdtemp(pattern.data()))
        throw std::system_error(errno, std::generic_category(), "cannot create a temporary directory");
    return pattern;
}

}  // namespace rr::platform

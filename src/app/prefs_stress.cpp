/*
 * Checks that preference writes survive a sudden kill. Each trial forks a writer that keeps
 * raising one counter and reports each finished write through a pipe; the parent kills it after a
 * random delay, reads the reports, then reopens the store and compares. The value found becomes
 * the next trial's baseline, so all trials build on one directory.
 */
#include "app/prefs_stress.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "platform/files/own_temp_dir.h"
#include "platform/prefs/sqlite_store.h"

namespace fs = std::filesystem;

namespace rr::app {

namespace {

constexpr std::string_view kCoins = "Coins";

// Runs in the child until it is killed. If the pipe fills, the write blocks, and the counter stops
// until the kill.
[[noreturn]] void writer(const fs::path& dir, int reportFd) {
    platform::SqlitePreferenceStore store(dir, [](std::string line) { std::fprintf(stderr, "writer: %s\n", line.c_str()); });
    for (int32_t coins = store.getInt(kCoins);;) {
        store.setInt(kCoins, ++coins);
        // Reported only once the write has returned: the parent must find at least this value.
        if (write(reportFd, &coins, sizeof coins) != sizeof coins) _exit(3);
    }
}

/// The last complete value the writer reported, or `fallback` when it reported none.
int32_t lastReported(int fd, int32_t fallback) {
    std::vector<char> bytes;
    char buf[65536];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) bytes.insert(bytes.end(), buf, buf + n);
    // Integer division drops a partial value at the end: 10 bytes hold two whole values, and the
    // second is returned.
    size_t whole = bytes.size() / sizeof(int32_t);
    if (whole == 0) return fallback;
    int32_t v;
    std::memcpy(&v, bytes.data() + (whole - 1) * sizeof v, sizeof v);
    return v;
}

}  // namespace

int runPrefsStress(int trials, const std::string& dirArg) {
    fs::path dir = dirArg;
    bool temporary = false;
    if (dir.empty()) {
        try {
            dir = platform::makeOwnTempDir("stress");
        } catch (const std::system_error&) {
            std::fprintf(stderr, "prefs-stress: cannot make a temporary directory\n");
            return 1;
        }
        temporary = true;
    }
    const unsigned seed = std::random_device{}();
    std::mt19937 rng(seed);
    // Most kills land among the writes; a few land while the writer is still opening the store.
    std::uniform_int_distribution<int> delayUs(0, 20000);

    int failures = 0;
    // The temporary store is destroyed at the end of this statement, so the parent holds no store
    // of its own open across the fork.
    int32_t expected = platform::SqlitePreferenceStore(dir, [](std::string) {}).getInt(kCoins);
    const int32_t start = expected;
    auto began = std::chrono::steady_clock::now();
    for (int t = 0; t < trials; ++t) {
        int fds[2];
        if (pipe(fds) != 0) {
            std::perror("prefs-stress: pipe");
            return 1;
        }
        // Pending stdio output would otherwise be copied into the child and could be printed
        // twice.
        std::fflush(nullptr);
        pid_t pid = fork();
        if (pid < 0) {
            std::perror("prefs-stress: fork");
            return 1;
        }
        if (pid == 0) {
            close(fds[0]);
            writer(dir, fds[1]);
        }
        // While the parent kept this write end open, lastReported would never see end of file and
        // would hang.
        close(fds[1]);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        // The writer must be gone before the store is reopened, or the counter could still move.
        waitpid(pid, &status, 0);
        const int32_t reported = lastReported(fds[0], expected);
        close(fds[0]);

        std::vector<std::string> errors;
        // With a baseline of 40 and a last report of 57, finding 57 or 58 passes, while 56 is a
        // lost write. With no report, the baseline stands in for it.
        int32_t found = platform::SqlitePreferenceStore(dir, [&](std::string e) { errors.push_back(e); }).getInt(kCoins);
        // One more than reported is allowed: that write had committed and was about to report.
        bool held = errors.empty() && found >= reported && found <= reported + 1 && found >= expected;
        if (!held) {
            ++failures;
            std::fprintf(stderr, "prefs-stress: trial %d: reported %d, found %d%s%s\n", t + 1, reported, found,
                         errors.empty() ? "" : ", open failed: ", errors.empty() ? "" : errors.front().c_str());
        }
        // Counted apart from the value check, so one trial can add two failures.
        if (!WIFSIGNALED(status)) {
            ++failures;
            std::fprintf(stderr, "prefs-stress: trial %d: the writer ended before it was killed\n", t + 1);
        }
        expected = found;
    }
    double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    std::printf("prefs-stress: %d trials, %d failed; coins went from %d to %d; %.1f s (seed %u)\n", trials, failures,
                start, expected, secs, seed);
    // Only a directory made by this run is deleted; one named by the caller stays.
    if (temporary) {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace rr::app

/*
 * Checks which leftovers `makeOwnTempDir` removes, by pointing `TMPDIR` at a scratch directory and
 * filling it with one stale directory and three that must survive. The process id inside a
 * directory's name decides its fate, so the test needs one id that is dead and one that is alive.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/files/own_temp_dir.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;

namespace rr::platform {
namespace {

pid_t aProcessThatIsGone() {
    pid_t pid = fork();
    if (pid == 0) _exit(0);
    // Until it is reaped, an exited child keeps its id as a zombie and would still count as
    // existing.
    waitpid(pid, nullptr, 0);
    return pid;
}

// A run killed or crashed leaves its directory behind; the next one clears those of processes that are
// gone, and nothing else.
TEST(OwnTempDir, ANewDirectoryClearsTheOnesLeftByProcessesThatAreGone) {
    test::ScratchDir scratch;
    const char* old = std::getenv("TMPDIR");
    const std::string saved = old ? old : "";
    setenv("TMPDIR", scratch.path().c_str(), 1);

    const std::string gone = std::to_string(aProcessThatIsGone()), alive = std::to_string(getppid());
    const fs::path stale = scratch.path() / ("ramprider-" + gone + "-session-a1b2c3");
    // Three reasons to be kept: a living owner, a name without a process id, and another program's
    // prefix.
    const fs::path kept[] = {scratch.path() / ("ramprider-" + alive + "-check-d4e5f6"),
                             scratch.path() / "ramprider-g7h8i9", scratch.path() / ("other-" + gone + "-x")};
    fs::create_directories(stale / "sub");
    std::ofstream(stale / "sub" / "prefs.db") << "x";
    for (const auto& k : kept) fs::create_directory(k);

    const fs::path made = makeOwnTempDir("session");
    if (old) setenv("TMPDIR", saved.c_str(), 1);
    else unsetenv("TMPDIR");

    EXPECT_FALSE(fs::exists(stale));
    for (const auto& k : kept) EXPECT_TRUE(fs::is_directory(k)) << k;
    EXPECT_TRUE(fs::is_directory(made));
    EXPECT_EQ(made.parent_path(), scratch.path());
    EXPECT_TRUE(made.filename().string().starts_with("ramprider-" + std::to_string(getpid()) + "-session-"))
        << made;
}

}  // namespace
}  // namespace rr::platform

#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>

#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "app/session.h"
#include "../platform/scratch_dir.h"
#include "../platform/spawn_self.h"

namespace rr::app {
namespace {

/// Runs frames until the log holds `text` or `seconds` of game time have gone.
bool runUntilLogged(GameSession& s, std::string_view text, double seconds) {
    for (int i = 0, n = s.framesFor(seconds); i < n; ++i) {
        if (s.runtime().log().contains(text)) return true;
        s.frame();
    }
    return s.runtime().log().contains(text);
}

// The child: the game starts its crash reporting, then fails as it is told to.
TEST(CrashReportChild, StartsAndCrashes) {
    const char* dir = std::getenv("RR_CRASH_DIR");
    if (!dir) GTEST_SKIP() << "started by the crash tests only";
    SessionOptions opts;
    opts.dataDir = dir;
    opts.catchCrashes = true;
    GameSession game(opts);
    game.load(0);
    ASSERT_TRUE(runUntilLogged(game, "Firebase Crashlytics initialized successfully.", 5));
    const std::string how = std::getenv("RR_CRASH_HOW");
    if (how == "segv") {
        // A page the process may not touch: a real fault, which no sanitizer check stops first.
        auto* page = static_cast<volatile int*>(mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        *page = 1;
    } else if (how == "abort") {
        std::abort();
    } else {
        // Off the test's own thread, where the test framework would catch it.
        std::thread([] { throw std::runtime_error("the bike left the world"); }).join();
    }
}

TEST(CrashReports, AGameThatCrashedLeavesAReportTheNextStartFinds) {
    const std::pair<const char*, const char*> cases[] = {
        {"segv", "fatal: SIGSEGV (segmentation fault)"},
        {"abort", "fatal: SIGABRT (abort)"},
        {"throw", "fatal: uncaught exception: the bike left the world"},
    };
    for (const auto& [how, report] : cases) {
        SCOPED_TRACE(how);
        test::ScratchDir dir;
        pid_t pid = test::spawnSelf("CrashReportChild.*",
                                    {"RR_CRASH_DIR=" + dir.path().string(), std::string("RR_CRASH_HOW=") + how});
        ASSERT_GT(pid, 0);
        int status = 0;
        waitpid(pid, &status, 0);
        // Under a sanitizer its own report ends the process with an exit code instead of the signal.
        EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0));

        SessionOptions opts;
        opts.dataDir = dir.path();
        GameSession next(opts);
        next.load(0);
        EXPECT_TRUE(runUntilLogged(next, std::string("crashed in an earlier run and reports it: ") + report, 5));
        next.frames(2);
        EXPECT_EQ(next.runtime().log().count("crashed in an earlier run"), 1u);
    }
    test::ScratchDir clean;
    SessionOptions opts;
    opts.dataDir = clean.path();
    GameSession calm(opts);
    calm.load(0);
    EXPECT_TRUE(runUntilLogged(calm, "Firebase Crashlytics initialized successfully.", 5));
    EXPECT_FALSE(calm.runtime().log().contains("crashed in an earlier run"));
    EXPECT_EQ(calm.crashReporter().logLines(), std::vector<std::string>{"Firebase Crashlytics initialized successfully."});
    EXPECT_TRUE(calm.crashReporter().reportingFatal());
}

}  // namespace
}  // namespace rr::app

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "run_binary.h"

namespace rr::app::test {
namespace {

// Every bad number or path on the command line stops the command before it does anything, with
// exit 2 and one line saying why.
TEST(CommandLine, BadNumbersAndPathsAreExit2WithAOneLineReason) {
    rr::test::ScratchDir dir;
    const std::string script = (dir.path() / "p.rrs").string();
    std::ofstream(script) << "load 0\nframes 3\n";
    const std::string data = (dir.path() / "data").string();
    const char* sim = "sim --mode 1 --level 1 ";
    const std::string cases[] = {
        "script " + script + " --frame-rate nan",
        "script " + script + " --frame-rate 0",
        "script " + script + " --seed -1",
        "script " + dir.path().string(),  // a directory is no script
        std::string(sim) + "--timeout nan",
        std::string(sim) + "--pace nan",
        std::string(sim) + "--frame-rate nan",
        std::string(sim) + "--seed 18446744073709551616",
        std::string(sim) + "--trace /proc/no/such/dir/trace.txt",
        "demo --seconds 1e300",
        "demo --seconds nan",
        "demo --seconds inf",
        "play --mode 3 --level 4 --data-dir " + data,  // three tournaments
        "play --mode 4 --level 21 --data-dir " + data,
    };
    for (const std::string& args : cases) {
        BinaryRun r = runBinary(args);
        EXPECT_EQ(r.code, 2) << args << "\n" << r.out << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << args << ": " << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(data)) << "a refused level is never stored";
}

// A courses folder named with a trailing slash still has its ghosts beside it.
TEST(CommandLine, ACoursesFolderWithATrailingSlashKeepsItsGhosts) {
    BinaryRun r = runBinary(std::string("sim --mode 3 --level 1 --timeout 0.5 --courses-dir ") + RAMPRIDER_DATA_DIR_DEFAULT +
                            "/courses/");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.errLinesWith("stays out of the race"), 0) << r.err;
}

}  // namespace
}  // namespace rr::app::test

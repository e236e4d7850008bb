// A script shown in the front end's window: the run is the same, and screenshots show its state.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#ifdef RAMPRIDER_HAS_FRONTEND
#include "frontend/png_file.h"

namespace {

namespace fs = std::filesystem;

TEST(ScriptWindow, ShowsTheRunAndPicturesItsState) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no DISPLAY: run the tests through scripts/test.sh (xvfb-run)";
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    // The GL driver leaves a few allocations at exit that no suppression can name.
    const char* asan = std::getenv("ASAN_OPTIONS");
    setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);

    fs::path dir = fs::temp_directory_path() / ("rr_script_window_" + std::to_string(getpid()));
    fs::create_directories(dir);
    fs::path before = dir / "before.png", after = dir / "after.png", script = dir / "run.rrs";
    std::ofstream(script) << "load 99\n"
                             "screenshot " << before << "\n"
                             "call CheckController Begin\n"
                             "until visible Canvas/ResultPanel timeout 3\n"
                             "screenshot " << after << "\n"
                             "expect field CheckController running == true\n";
    int status = std::system((std::string(RAMPRIDER_BINARY) + " script " + script.string() + " --window").c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    // The result panel (green, at the top middle of the screen) shows only once the routine is done.
    auto greenAt = [](const rr::frontend::RgbImage& img, int x, int y) {
        const uint8_t* p = &img.rgb[(size_t(y) * size_t(img.width) + size_t(x)) * 3];
        return p[1] > p[0] + 40 && p[1] > p[2] + 40;
    };
    rr::frontend::RgbImage a, b;
    ASSERT_TRUE(rr::frontend::readPng(before.string(), a));
    ASSERT_TRUE(rr::frontend::readPng(after.string(), b));
    EXPECT_EQ(a.width, 1280);
    EXPECT_EQ(a.height, 720);
    EXPECT_FALSE(greenAt(a, 400, 210));
    EXPECT_TRUE(greenAt(b, 400, 210));
    fs::remove_all(dir);
}

}  // namespace
#endif

// A script shown in the front end's window: the run is the same, and screenshots show its state.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#ifdef RAMPRIDER_HAS_FRONTEND
#include "app/ad_overlay.h"
#include "app/script/script_window.h"
#include "app/session.h"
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

// A full-screen ad that is up is drawn over the game as a captioned test ad with its close control.
TEST(ScriptWindow, DrawsTheAdThatIsUpOverTheGame) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no DISPLAY: run the tests through scripts/test.sh (xvfb-run)";
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    fs::path dir = fs::temp_directory_path() / ("rr_ad_overlay_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string unit = "3f1a9c0e5b7d2468";

    // The window is opened in a child that ends without the exit handlers: the GL driver leaves a few
    // allocations behind that a sanitizer build would report as leaks of this test.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        bool ok = false;
        try {
            rr::app::GameSession session;
            rr::app::script::ScriptWindow window(session, 60);
            session.load(rr::app::GameSession::kEngineCheckScene);
            session.max().loadInterstitial(unit);
            session.seconds(1.1);
            std::string error;
            ok = window.screenshot((dir / "game.png").string(), error);
            session.max().showInterstitial(unit, "");
            session.frames(2);
            ok = ok && session.adScreen().showing() && window.screenshot((dir / "ad.png").string(), error);
        } catch (...) {
        }
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    auto at = [](const rr::frontend::RgbImage& img, float x, float y) {  // from the bottom left
        const uint8_t* p = &img.rgb[(size_t(img.height - 1 - int(y)) * size_t(img.width) + size_t(x)) * 3];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    rr::frontend::RgbImage game, ad;
    ASSERT_TRUE(rr::frontend::readPng((dir / "game.png").string(), game));
    ASSERT_TRUE(rr::frontend::readPng((dir / "ad.png").string(), ad));
    ASSERT_EQ(ad.width, 1280);
    // The card's light face fills the middle; the corner outside it is darkened; the close control is light.
    auto card = at(ad, 640, 260);
    EXPECT_GT(card[0] + card[1] + card[2], 3 * 200);
    EXPECT_NE(at(game, 640, 260), card);
    auto corner = at(ad, 20, 20);
    EXPECT_LT(corner[0] + corner[1] + corner[2], 3 * 40);
    rr::ui::ScreenRect close = rr::app::adCloseRect(1280, 720);
    auto button = at(ad, close.x + 3, close.y + 3);
    EXPECT_GT(button[0] + button[1] + button[2], 3 * 180);
    fs::remove_all(dir);
}

}  // namespace
#endif

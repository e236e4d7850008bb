// The game window under conditions a player meets: a slow or hostile remote server, a data directory
// that cannot be made.
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "../platform/one_shot_server.h"
#include "run_binary.h"

namespace rr::app::test {
namespace {

class Play : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display) GTEST_SKIP() << "no DISPLAY: run the tests through scripts/test.sh (xvfb-run)";
        // As the window smoke test runs it: Mesa's software rasteriser, and no leak check of the GL driver.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        const char* asan = std::getenv("ASAN_OPTIONS");
        setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
    }
    BinaryRun play(const std::string& args, const std::string& env = "") {
        return runBinary("play --frames 30 --no-vsync --data-dir '" + (dir.path() / "data").string() + "' " + args,
                         env);
    }
    rr::test::ScratchDir dir;
};

// A server that answers only after 12 s, a while before the game's own 15 s time-out: the window's
// frames run meanwhile, and closing the game hangs up on the server instead of waiting for it. A game
// that waited would get the answer.
TEST_F(Play, ASlowRemoteServerHoldsUpNeitherTheFramesNorTheClose) {
    std::atomic<bool> hungUp = false;
    BinaryRun r;
    {
        rr::test::OneShotServer server([&](int c) {
            pollfd p{c, POLLIN, 0};
            char byte;
            if (::poll(&p, 1, 12000) == 1 && ::recv(c, &byte, 1, 0) == 0) {
                hungUp = true;
                return;
            }
            const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}";
            (void)!::send(c, answer.data(), answer.size(), MSG_NOSIGNAL);
        });
        r = play("--remote-config " + server.url());
    }
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(hungUp) << "the game waited for the server's answer";
}

TEST_F(Play, AHostileRemoteAnswerFailsTheFetchNotTheGame) {
    const auto answer = dir.path() / "remote.json";
    std::ofstream(answer) << R"({"state": 42})";
    BinaryRun r = play("", "env RAMPRIDER_REMOTE_CONFIG='" + answer.string() + "'");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.errLinesWith("\"state\" must be text"), 1) << r.err;
}

TEST_F(Play, ADataDirectoryThatCannotBeMadePlaysOnInMemory) {
    BinaryRun r = runBinary("play --frames 30 --no-vsync --data-dir /proc/no/such/dir");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.errLinesWith("preference store"), 1) << r.err;
    EXPECT_EQ(r.errLinesWith("cannot create the data directory"), 1) << r.err;
}

}  // namespace
}  // namespace rr::app::test

#ifdef RAMPRIDER_HAS_FRONTEND
#include "app/play.h"

namespace rr::app::test {
namespace {

// The window opens where and as the player left it; this run's switches add to that, and a screenshot
// run's hidden window ignores it.
TEST(PlayWindow, OpensAsTheDisplaySettingsLeftItWithThisRunsSwitches) {
    game::Settings stored;
    stored.windowMode = game::WindowMode::FullScreen;
    stored.vsync = false;
    const game::WindowPlace place{40, 60, 1600, 900};
    PlayOptions plain;
    frontend::WindowOptions w = windowOptionsFor(plain, stored, place);
    EXPECT_EQ(w.mode, frontend::DisplayMode::FullScreen);
    EXPECT_FALSE(w.vsync);
    EXPECT_EQ(w.x, 40);
    EXPECT_EQ(w.y, 60);
    EXPECT_EQ(w.width, 1600);
    EXPECT_EQ(w.height, 900);

    game::Settings windowed;
    PlayOptions switches;
    switches.fullscreen = true;
    switches.vsync = false;
    w = windowOptionsFor(switches, windowed, {});
    EXPECT_EQ(w.mode, frontend::DisplayMode::Borderless);
    EXPECT_FALSE(w.vsync);
    EXPECT_FALSE(w.x.has_value()) << "nothing remembered: centred";
    EXPECT_EQ(w.width, 1280);

    PlayOptions shot;
    shot.screenshot = "shot.png";
    w = windowOptionsFor(shot, stored, place);
    EXPECT_TRUE(w.hidden);
    EXPECT_EQ(w.mode, frontend::DisplayMode::Windowed);
    EXPECT_FALSE(w.x.has_value());
    EXPECT_EQ(w.width, 1280);
}

}  // namespace
}  // namespace rr::app::test
#endif

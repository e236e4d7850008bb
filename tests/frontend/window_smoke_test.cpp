// Runs the game binary in a window on the test display and looks at what it drew.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#ifdef RAMPRIDER_HAS_FRONTEND
#include "frontend/png_file.h"

namespace {

namespace fs = std::filesystem;

struct GameRun {
    int code = -1;
    std::string out;
};

GameRun runGame(const std::string& args) {
    std::string cmd = std::string("'") + RAMPRIDER_BINARY + "' " + args + " 2>&1";
    GameRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

class WindowSmoke : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "no DISPLAY: run the tests through scripts/test.sh (xvfb-run) to check the window";
        // Mesa's software rasteriser draws the same on every machine, GPU or not.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        // In a sanitizer build the game still checks every access, but not leaks: the GL driver and D-Bus
        // leave a few allocations at exit from modules already unloaded, which no suppression can name.
        const char* asan = std::getenv("ASAN_OPTIONS");
        setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
        dir_ = fs::temp_directory_path() / ("rr_smoke_" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }
    fs::path dir_;
};

double meanAbsDifference(const rr::frontend::RgbImage& a, const rr::frontend::RgbImage& b) {
    double sum = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i) sum += std::abs(int(a.rgb[i]) - int(b.rgb[i]));
    return sum / double(a.rgb.size());
}

TEST_F(WindowSmoke, EverySceneDrawsAPictureOfItsOwn) {
    GameRun list = runGame("play --list-scenes");
    ASSERT_EQ(list.code, 0) << list.out;
    std::vector<std::string> scenes;
    std::istringstream lines(list.out);
    for (std::string s; std::getline(lines, s);)
        if (!s.empty()) scenes.push_back(s);
    ASSERT_FALSE(scenes.empty());

    std::vector<rr::frontend::RgbImage> shots;
    for (const auto& scene : scenes) {
        SCOPED_TRACE(scene);
        std::string file = (dir_ / (scene + ".png")).string();
        GameRun r = runGame("--scene '" + scene + "' --screenshot '" + file + "' --frames 20");
        ASSERT_EQ(r.code, 0) << r.out;
        rr::frontend::RgbImage img;
        std::string error;
        ASSERT_TRUE(rr::frontend::readPng(file, img, &error)) << error;
        EXPECT_EQ(img.width, 1280);
        EXPECT_EQ(img.height, 720);

        // Not blank: many colours, and brightness that varies across the picture.
        std::set<uint32_t> colours;
        double sum = 0, sumSq = 0;
        size_t n = img.rgb.size() / 3;
        for (size_t i = 0; i < n; ++i) {
            const uint8_t* p = &img.rgb[i * 3];
            colours.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
            double y = 0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2];
            sum += y;
            sumSq += y * y;
        }
        double mean = sum / double(n);
        EXPECT_GT(colours.size(), 100u);  // a grey world has no more than 256, the props scene under 200
        // The middle of the picture must hold detail, not a flat fill.
        std::set<uint32_t> middle;
        for (int y = 200; y < 520; ++y)
            for (int x = 400; x < 880; ++x) {
                const uint8_t* p = &img.rgb[(size_t(y) * size_t(img.width) + size_t(x)) * 3];
                middle.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
            }
        EXPECT_GT(middle.size(), 100u);
        EXPECT_GT(std::sqrt(sumSq / double(n) - mean * mean), 10.0);
        shots.push_back(std::move(img));
    }
    for (size_t i = 0; i < shots.size(); ++i)
        for (size_t j = i + 1; j < shots.size(); ++j)
            EXPECT_GT(meanAbsDifference(shots[i], shots[j]), 3.0) << scenes[i] << " vs " << scenes[j];
}

TEST_F(WindowSmoke, BadScreenshotRequestsFailWithAReason) {
    struct Case {
        std::string args;
        int code;
    };
    const Case cases[] = {
        {"--scene no-such-scene --screenshot '" + (dir_ / "x.png").string() + "' --frames 2", 2},
        {"--screenshot '" + (dir_ / "x.png").string() + "'", 2},  // no frame count
        {"--screenshot '" + (dir_ / "missing-dir" / "x.png").string() + "' --frames 2", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        GameRun r = runGame(c.args);
        EXPECT_EQ(r.code, c.code) << r.out;
        EXPECT_NE(r.out.find("ramprider:"), std::string::npos) << r.out;
    }
}

}  // namespace
#endif

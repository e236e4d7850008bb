#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

namespace {

std::string run(const std::string& args, int& status) {
    std::string out;
    FILE* p = ::popen((std::string("'") + RAMPRIDER_BINARY + "' " + args + " 2>&1").c_str(), "r");
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    status = ::pclose(p);
    return out;
}

// One run of the real command: every figure the tracker asks for is there and plausible, or, for the
// allocation count in a build without the counting allocator, null with the reason.
TEST(BenchCommand, OneRunPrintsEveryFigureAsJson) {
    // The window's figures come from a child with the GL driver loaded: as the window smoke test runs
    // it, every access is still checked in a sanitizer build, but not leaks, which the driver and D-Bus
    // leave at exit from modules already unloaded.
    const char* asan = std::getenv("ASAN_OPTIONS");
    setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
    int status = 0;
    std::string out = run("bench --json --repetitions 1", status);
    ASSERT_TRUE(WIFEXITED(status)) << out;
    EXPECT_EQ(WEXITSTATUS(status), 0) << out;
    nlohmann::json j = nlohmann::json::parse(out, nullptr, false);
    ASSERT_TRUE(j.is_object()) << out;

    EXPECT_EQ(j.value("repetitions", 0), 1);
    for (const char* key :
         {"physics_wrapper_ratio", "frame_vs_physics_ratio", "scene3_build_ms", "ride_speed_x", "peak_rss_mb",
          "start_to_menu_ms", "window_first_frame_ms", "window_fps", "prefs_write_us", "prefs_read_us",
          "frame_pacing_ratio", "replay_verify_x", "replay_seek_ms", "replay_bytes_per_min"}) {
        ASSERT_TRUE(j.contains(key)) << key;
        ASSERT_TRUE(j[key].is_number()) << key << ": " << j[key];
        EXPECT_GT(j[key].get<double>(), 0) << key;
    }
    ASSERT_TRUE(j.contains("allocs_per_frame"));
    if (j.value("allocs_counted", false)) {
        ASSERT_TRUE(j["allocs_per_frame"].is_number()) << j["allocs_per_frame"];
        EXPECT_GE(j["allocs_per_frame"].get<double>(), 0);
    } else {
        EXPECT_TRUE(j["allocs_per_frame"].is_null());
        EXPECT_TRUE(j.contains("allocs_note"));
    }
    // The frame is compared with the physics of riding, which runs at time scale 1.2.
    EXPECT_DOUBLE_EQ(j.value("frame_time_scale", 0.0), 1.2);
    EXPECT_TRUE(j.value("ride_cleared", false));
    EXPECT_EQ(j["problems"], nlohmann::json::array()) << j["problems"];
}

}  // namespace

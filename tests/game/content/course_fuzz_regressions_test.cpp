#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../../../fuzz/course_loader_input.h"

namespace rr::game::test {
namespace {

// Every input the course loader's fuzz target ever crashed on, replayed through the same path.
// Refusals are the expected outcome; the test fails only by crashing or by a sanitizer report.
TEST(CourseFuzzRegressions, EveryKeptInputIsRefusedOrLoadedWithoutACrash) {
    const std::filesystem::path dir = std::filesystem::path(RAMPRIDER_TEST_DIR) / "../fuzz/regressions";
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir;
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (!entry.is_regular_file()) continue;
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        loadCourseInput(text.str());
        ++replayed;
    }
    EXPECT_GT(replayed, 0) << "the folder keeps at least the inputs found so far";
}

}  // namespace
}  // namespace rr::game::test

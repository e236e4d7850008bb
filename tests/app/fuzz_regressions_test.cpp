#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../../fuzz/fuzz_inputs.h"

namespace rr::fuzz {
namespace {

// Every input a fuzz target ever crashed on, replayed through that target's reader. Refusals are the
// expected outcome; the test fails only by crashing or by a sanitizer report.
TEST(FuzzRegressions, EveryKeptInputIsReadWithoutACrash) {
    const std::filesystem::path root = std::filesystem::path(RAMPRIDER_TEST_DIR) / "../fuzz/regressions";
    ASSERT_TRUE(std::filesystem::is_directory(root)) << root;
    int replayed = 0;
    for (const Target& t : kTargets) {
        const std::filesystem::path dir = root / t.name;
        if (!std::filesystem::is_directory(dir)) continue;  // nothing found yet
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            if (!entry.is_regular_file()) continue;
            SCOPED_TRACE(std::string(t.name) + "/" + entry.path().filename().string());
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            t.read(text.str());
            ++replayed;
        }
    }
    EXPECT_GT(replayed, 0) << "the folder keeps at least the inputs found so far";
}

}  // namespace
}  // namespace rr::fuzz

/*
 * Checks which source wins when analytics settings come from flags, a settings file or neither,
 * and what the refusals say. The one test reuses a scratch directory and rewrites its file near
 * the end, so the order of its steps matters.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "app/analytics_settings.h"
#include "../platform/scratch_dir.h"

namespace rr::app {
namespace {

TEST(AnalyticsSettings, TheCommandLineGoesOverTheSettingsFileAndNoMessageNamesAKey) {
    test::ScratchDir config;
    std::ofstream(config.path() / kAnalyticsSettingsFile)
        << R"({"analytics": "gameanalytics", "game_key": "file-key", "secret_key": "file-secret"})";
    std::string error;

    auto fromFile = resolveAnalytics({}, config.path(), error);
    ASSERT_TRUE(fromFile && fromFile->gameAnalytics);
    EXPECT_EQ(fromFile->gameAnalytics->gameKey, "file-key");
    EXPECT_EQ(fromFile->gameAnalytics->baseUrl, "https://api.gameanalytics.com");

    // Only the key and the address are flagged, so the secret must still come from the file:
    // sources merge field by field.
    auto flagged = resolveAnalytics({.gameKey = "flag-key", .baseUrl = "http://127.0.0.1:1"}, config.path(), error);
    ASSERT_TRUE(flagged && flagged->gameAnalytics);
    EXPECT_EQ(flagged->gameAnalytics->gameKey, "flag-key");
    EXPECT_EQ(flagged->gameAnalytics->secretKey, "file-secret");
    EXPECT_EQ(flagged->gameAnalytics->baseUrl, "http://127.0.0.1:1");

    // The flagged service outranks the file, although the file holds complete keys for the other
    // one.
    auto local = resolveAnalytics({.service = "local"}, config.path(), error);
    ASSERT_TRUE(local);
    EXPECT_FALSE(local->gameAnalytics);

    EXPECT_FALSE(resolveAnalytics({.secretKey = ""}, config.path(), error));
    EXPECT_NE(error.find("secret key"), std::string::npos);
    // A refusal may name the setting at fault but must not print the value of the game key.
    EXPECT_EQ(error.find("file-key"), std::string::npos) << error;
    EXPECT_FALSE(resolveAnalytics({.service = "elsewhere"}, std::nullopt, error));

    // Opening the stream again truncates the file. A number where text belongs must be refused,
    // not skipped.
    std::ofstream(config.path() / kAnalyticsSettingsFile) << R"({"game_key": 5})";
    EXPECT_FALSE(resolveAnalytics({}, config.path(), error));
    EXPECT_NE(error.find("game_key"), std::string::npos);
    // With no directory given, the bad file just written plays no part.
    auto none = resolveAnalytics({}, std::nullopt, error);
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->gameAnalytics) << "the local event log is the default";
}

}  // namespace
}  // namespace rr::app

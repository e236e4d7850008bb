/*
 * Tests the remote config from the parsing of an answer up to whole fetches from files, a FIFO and
 * a local HTTP server. A fetch runs on another thread, so the tests wait for it to go idle before
 * they look at its status, and activate the values only after a success. The error handler
 * collects messages, which lets a test check both the reason and that it was reported once. The
 * simulated config at the end covers the cache's expiration.
 */
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/remote/desktop_remote_config.h"
#include "one_shot_server.h"
#include "platform/remote/simulated_remote_config.h"
#include "scratch_dir.h"

namespace rr::platform {
namespace {

using Values = std::map<std::string, std::string>;

// Feeds texts straight to the parser, without a fetch. An answer is either taken, with an empty
// error, or refused, with a message and no values.
TEST(RemoteConfigDocument, ReadsTheFetchAnswerShapes) {
    struct Case {
        const char* name;
        std::string text;
        bool ok;
        // No value at all differs from an empty map: NO_CHANGE succeeds without values, while
        // EMPTY_CONFIG succeeds with a map of none.
        std::optional<Values> values;
    };
    // Brackets that match, 140000 characters in all, so that depth is what the answer is refused
    // for and not a missing end.
    const std::string deep = std::string(70000, '[') + std::string(70000, ']');
    const Case cases[] = {
        {"update", R"({"entries": {"adDelay": "5", "interNetwork": "2"}, "state": "UPDATE"})", true,
         Values{{"adDelay", "5"}, {"interNetwork", "2"}}},
        {"no state with entries", R"({"entries": {"autoad": "0"}})", true, Values{{"autoad", "0"}}},
        {"non-text values keep their spelling", R"({"entries": {"autoad": 60, "x": true}})", true,
         Values{{"autoad", "60"}, {"x", "true"}}},
        {"no change keeps what was fetched", R"({"state": "NO_CHANGE"})", true, std::nullopt},
        {"empty config", R"({"state": "EMPTY_CONFIG"})", true, Values{}},
        {"no template", R"({"state": "NO_TEMPLATE"})", true, Values{}},
        {"not json", "adDelay=5", false, std::nullopt},
        {"not an object", "[1, 2]", false, std::nullopt},
        {"entries not an object", R"({"entries": ["a"], "state": "UPDATE"})", false, std::nullopt},
        {"unknown state", R"({"entries": {}, "state": "MAYBE"})", false, std::nullopt},
        // Hostile answers fail the fetch like any other bad one.
        {"state a number", R"({"state": 42})", false, std::nullopt},
        {"state null", R"({"entries": {}, "state": null})", false, std::nullopt},
        {"state a list", R"({"state": ["UPDATE"]})", false, std::nullopt},
        {"a value nested 70000 deep", R"({"entries": {"autoad": )" + deep + "}}", false, std::nullopt},
        {"a state nested 70000 deep", R"({"state": )" + deep + "}", false, std::nullopt},
    };
    for (const auto& c : cases) {
        std::string error;
        FetchResult r = DesktopRemoteConfig::parseDocument(c.text, error);
        EXPECT_EQ(r.status == LastFetchStatus::Success, c.ok) << c.name;
        EXPECT_EQ(r.values, c.values) << c.name;
        EXPECT_EQ(error.empty(), c.ok) << c.name;
    }
}

/// Fetches, waits for the fetch thread, activates: what the holder does, without a runtime.
void fetchAndActivate(ThreadedRemoteConfig& s) {
    // A zero expiration makes the fetch ask its source even when a cached answer exists, so a
    // second call in the same test really fetches again.
    auto t = s.fetchAsync(std::chrono::seconds(0));
    s.waitIdle();
    ASSERT_TRUE(t->isCompleted());
    // After a failure nothing is activated, and the values of the last good fetch stay readable.
    if (s.info().lastFetchStatus == LastFetchStatus::Success) s.activateAsync();
}

// Runs the same config object twice, with its file present and then removed, to show that a
// failure changes the status and not the active values.
TEST(DesktopRemoteConfig, ReadsAFileAndReportsAMissingOne) {
    test::ScratchDir dir;
    const auto path = dir.path() / "remote.json";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the fetch reads it.
    std::ofstream(path) << R"({"entries": {"adDelay": "3", "versionNumber": "9"}, "state": "UPDATE"})";
    std::vector<std::string> errors;
    DesktopRemoteConfig s(path.string(), [&](std::string e) { errors.push_back(e); });
    EXPECT_EQ(s.info().lastFetchStatus, LastFetchStatus::Pending);
    fetchAndActivate(s);
    EXPECT_EQ(s.info().lastFetchStatus, LastFetchStatus::Success);
    EXPECT_EQ(s.getValue("adDelay"), "3");
    EXPECT_EQ(s.getValue("absent"), "");
    EXPECT_EQ(s.allValues().size(), 2u);

    std::filesystem::remove(path);
    fetchAndActivate(s);
    EXPECT_EQ(s.info().lastFetchStatus, LastFetchStatus::Failure);
    EXPECT_EQ(s.getValue("adDelay"), "3") << "a failed fetch leaves the active values alone";
    // One message for two fetches: the first succeeded and reported nothing. The assertion stops
    // the test before `errors[0]` is read from an empty list.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], ::testing::HasSubstr(path.string()));
}

// Goes through sources that exist but can't be used, one with an unknown scheme and one that is
// absent. Each must fail with one message holding its own reason.
TEST(DesktopRemoteConfig, SourcesThatHoldNoAnswerFailWithTheirReason) {
    test::ScratchDir dir;
    const auto fifo = dir.path() / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const auto big = dir.path() / "big.json";
    // 5 << 20 is 5242880 characters in the value alone, past the 4 MB limit, in a document that is
    // otherwise well formed.
    std::ofstream(big) << R"({"entries": {"adDelay": ")" << std::string(5 << 20, '1') << R"("}})";
    struct Case {
        std::string source;
        const char* reason;
    };
    const Case cases[] = {
        {fifo.string(), "not a regular file"},
        {dir.path().string(), "not a regular file"},
        {big.string(), "larger than 4 MB"},
        {"ftp://127.0.0.1/remote.json", "ftp:// is not a source"},
        {(dir.path() / "absent.json").string(), "cannot read the file"},
    };
    // A reader that opened the FIFO would wait for a writer for ever: this one lets it go at once.
    std::atomic<bool> done = false;
    // A non-blocking open for writing fails while nobody reads the FIFO, so the thread keeps
    // trying until a reader appears or `done` is set. A config that did open the FIFO would then
    // fail an expectation instead of hanging the test.
    std::thread writer([&] {
        while (!done)
            if (int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0) close(fd);
    });
    for (const auto& c : cases) {
        std::vector<std::string> errors;
        DesktopRemoteConfig s(c.source, [&](std::string e) { errors.push_back(e); });
        fetchAndActivate(s);
        EXPECT_EQ(s.info().lastFetchStatus, LastFetchStatus::Failure) << c.source;
        ASSERT_EQ(errors.size(), 1u) << c.source;
        EXPECT_THAT(errors[0], ::testing::HasSubstr(c.reason));
    }
    // Has to come before the join, as the writer's loop ends on nothing else.
    done = true;
    writer.join();
}

TEST(DesktopRemoteConfig, FetchesOverHttp) {
    {
        // A server takes one connection, hence the scope here and a second server for the 503
        // case.
        test::OneShotServer server(200, R"({"entries": {"openAd": "2"}, "state": "UPDATE"})");
        DesktopRemoteConfig s(server.url());
        fetchAndActivate(s);
        EXPECT_EQ(s.info().lastFetchStatus, LastFetchStatus::Success);
        EXPECT_EQ(s.getValue("openAd"), "2");
        // Can be read here without a lock: the server stored the request before it sent the answer
        // that the finished fetch has received.
        EXPECT_THAT(server.request, ::testing::StartsWith("GET /config HTTP/1.1"));
    }
    test::OneShotServer server(503, "busy");
    std::vector<std::string> errors;
    DesktopRemoteConfig s(server.url(), [&](std::string e) { errors.push_back(e); });
    fetchAndActivate(s);
    EXPECT_EQ(s.info().lastFetchStatus, LastFetchStatus::Failure);
    EXPECT_EQ(errors.size(), 1u);
}

// The server sends blanks without end and the client has to hang up by itself. `sent` counts what
// went out, which tells a client that stopped at its cap from one that read on.
TEST(DesktopRemoteConfig, AnAnswerThatNeverEndsIsCutAtItsCap) {
    size_t sent = 0;
    std::vector<std::string> errors;
    {
        test::OneShotServer server([&](int c) {
            // There is no Content-Length, so the size can't be known from the headers and the cap
            // has to work on the bytes received.
            const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n";
            (void)!send(c, head.data(), head.size(), MSG_NOSIGNAL);
            const std::string chunk(64 * 1024, ' ');
            // Until the client hangs up, or far past any cap a game would set.
            for (ssize_t n; sent < (size_t(1) << 30) && (n = send(c, chunk.data(), chunk.size(), MSG_NOSIGNAL)) > 0;)
                sent += size_t(n);
        });
        DesktopRemoteConfig s(server.url(), [&](std::string e) { errors.push_back(e); });
        fetchAndActivate(s);
        EXPECT_EQ(s.info().lastFetchStatus, LastFetchStatus::Failure);
    }
    // The scope above has closed, so the server's thread is joined and `sent` no longer changes.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], ::testing::HasSubstr("larger than 4 MB"));
    // 64 MB leaves ample room over the 4 MB cap for what socket buffers take in before the hang-up
    // is noticed; the server itself would go on to 1 GB.
    EXPECT_LT(sent, size_t(64) << 20) << "the game hung up soon after its cap";
}

TEST(SimulatedRemoteConfig, ACacheYoungerThanTheExpirationIsNotFetchedAgain) {
    SimulatedRemoteConfig s;
    s.setValue("adDelay", "4");
    fetchAndActivate(s);
    s.setValue("adDelay", "8");
    // The first answer is far younger than an hour, so the task is already complete on return and
    // the count stays at one, although the value to be served has changed to 8.
    auto cached = s.fetchAsync(std::chrono::hours(1));
    EXPECT_TRUE(cached->isCompleted());
    EXPECT_EQ(s.fetchCount(), 1);
    fetchAndActivate(s);  // zero expiration: always asks
    EXPECT_EQ(s.fetchCount(), 2);
    EXPECT_EQ(s.getValue("adDelay"), "8");
}

}  // namespace
}  // namespace rr::platform

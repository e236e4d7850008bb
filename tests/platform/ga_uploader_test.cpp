/*
 * Tests the analytics uploader against a loopback stub, from signing and id checks up to recovery
 * after a kill. The wire tests call plain functions; the Uploader tests open an uploader on a
 * scratch folder, add events and wait for the queue to drain. The queue is kept in that folder, so
 * a later uploader opened on it takes over what an earlier one left unsent. The kill trials start
 * a child process that reports each queued id on its output, kill it at random moments, and
 * compare the reported ids with those the stub received.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <set>

#include <gtest/gtest.h>

#include "platform/analytics/ga_uploader.h"
#include "platform/analytics/ga_wire.h"
#include "ga_stub.h"
#include "scratch_dir.h"
#include "spawn_self.h"

namespace rr::platform {
namespace {

using namespace std::chrono_literals;
using test::GameAnalyticsStub;

const std::string kKey = "5c6bcb5402204249437fb5a7a80a4959";
const std::string kSecret = "16cc472e91296c839529e85491535e7e48899a1d";

// The stub checks requests with this same function, so a mistake in it could pass the other tests;
// a fixed expected answer catches it.
TEST(GameAnalyticsWire, SignsTheBytesSentWithTheSecretKey) {
    EXPECT_EQ(hmacSha256Base64("test1", R"([{"v":2,"user_id":"test"},{"v":3,"user_id":"test2"}])"),
              "nibGyLotL7q+YIpUQydHZQsnhRX7RkXgxkJ67hSlDps=");
}

TEST(GameAnalyticsWire, ProgressionAndDesignIdsAreCheckedAsTheServiceChecksThem) {
    const std::string part64(64, 'a');
    // A part may have 64 characters but not 65, and no colon, because the colon joins parts into
    // an id. A design id takes one to five non-empty parts.
    const std::pair<std::string, bool> parts[] = {
        {"InterRequestLoad_V6", true}, {"count_12", true}, {"Level (2) ok!?", true}, {part64, true},
        {"", false}, {part64 + "a", false}, {"a:b", false}, {"caf\xc3\xa9", false}, {"a/b", false}, {"a\tb", false},
    };
    for (const auto& [p, ok] : parts) EXPECT_EQ(validProgressionPart(p), ok) << p;
    const std::pair<std::string, bool> ids[] = {
        {"MainMenu_V6", true}, {"a:b:c:d:e", true}, {"a:b:c:d:e:f", false}, {"a::b", false}, {"a:", false},
        {std::string(65, 'a'), false},
    };
    for (const auto& [id, ok] : ids) EXPECT_EQ(validDesignEventId(id), ok) << id;
    EXPECT_EQ(progressionEventId(ProgressionStatus::Complete, "Splash_V5", "count_1"), "Complete:Splash_V5:count_1");
}

TEST(GameAnalyticsWire, TheInitAnswerSaysWhetherToCollectAndHowFarTheServersClockIsAhead) {
    struct Case {
        const char* body;
        std::optional<InitAnswer> want;
    };
    // The offset is server_ts minus the local time of 1000 passed below: 5000 gives 4000. An
    // unusable field falls back to its default, enabled or offset 0, without spoiling the other;
    // only a body that is not a JSON object gives no answer. 9223372036854775808 is one more than
    // int64_t can hold.
    const Case cases[] = {
        {R"({"enabled": true, "server_ts": 5000, "flags": []})", InitAnswer{true, 4000}},
        {R"({"enabled": false})", InitAnswer{false, 0}},
        // Before these were read with care, the first ended the game with an exception on the uploader's
        // thread, and the second overflowed the offset.
        {R"({"enabled": "no"})", InitAnswer{true, 0}},
        {R"({"server_ts": 9223372036854775808})", InitAnswer{true, 0}},
        {R"({"server_ts": -1})", InitAnswer{true, 0}},
        {R"({"server_ts": 253402300800})", InitAnswer{true, 0}},
        {R"({"server_ts": 253402300799})", InitAnswer{true, 253402299799}},
        {R"({"server_ts": 5000.5})", InitAnswer{true, 0}},
        {"[]", std::nullopt},
        {"{", std::nullopt},
    };
    for (const auto& c : cases) {
        auto got = readInitAnswer(c.body, 1000);
        ASSERT_EQ(got.has_value(), c.want.has_value()) << c.body;
        if (!got) continue;
        EXPECT_EQ(got->enabled, c.want->enabled) << c.body;
        EXPECT_EQ(got->serverOffset, c.want->serverOffset) << c.body;
    }
}

class Uploader : public ::testing::Test {
public:
    GameAnalyticsSettings settings(const std::string& url) {
        // The 150 ms time-out must stay below the 300 ms the silent stub sleeps, or the client
        // would see its 503 instead of no answer.
        return {.gameKey = kKey, .secretKey = kSecret, .baseUrl = url, .build = "test 1", .timeout = 150ms,
                .sendInterval = 1ms, .retryDelay = 20ms};
    }
    std::unique_ptr<GameAnalyticsUploader> open(const std::string& url) {
        // The error callback writes into this fixture, so an uploader must be destroyed before it;
        // the tests keep theirs in local variables. The fixed clock makes client_ts predictable.
        return std::make_unique<GameAnalyticsUploader>(dir.path(), settings(url),
                                                       [this](std::string e) { errors.push_back(std::move(e)); },
                                                       [] { return int64_t(1000); });
    }
    // The game key is part of the request path, so an error message that quoted the URL would
    // reveal it.
    void expectNoSecretInErrors() {
        for (const auto& e : errors) {
            EXPECT_EQ(e.find(kKey), std::string::npos) << e;
            EXPECT_EQ(e.find(kSecret), std::string::npos) << e;
        }
    }

    test::ScratchDir dir;
    std::vector<std::string> errors;
};

TEST_F(Uploader, SendsSignedGzippedEventsWithTheRequiredFieldsAndTheServersTime) {
    GameAnalyticsStub stub(kKey, kSecret, 5000);
    auto ga = open(stub.url());
    ga->initialize();
    ga->addProgressionEvent(ProgressionStatus::Complete, "InterRequestLoad_V5", "count_1");
    ga->addDesignEvent("MainMenu_V5");
    ga->addProgressionEvent(ProgressionStatus::Start, "bad:part", "x");
    ASSERT_TRUE(ga->waitUntilSent(5s));
    EXPECT_EQ(stub.inits, 1);
    EXPECT_EQ(stub.badSignatures, 0);
    EXPECT_EQ(stub.notGzipped, 0);
    auto events = stub.received();
    // The session's start, one progression and one design event; the malformed progression never
    // enters the queue.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0]["category"], "user") << "the session's start";
    for (const auto& e : events) {
        for (const char* f : {"event_uuid", "user_id", "session_id", "platform", "os_version", "sdk_version", "device",
                              "manufacturer", "build", "category"})
            EXPECT_TRUE(e.contains(f) && e[f].is_string() && !e[f].get<std::string>().empty()) << f << " " << e;
        EXPECT_EQ(e["v"], 2);
        EXPECT_EQ(e["session_num"], 1);
        EXPECT_EQ(e["client_ts"], 5000) << "the device's 1000 s moved onto the server's clock";
        EXPECT_EQ(e["platform"], "linux");
    }
    EXPECT_EQ(events[1]["category"], "progression");
    EXPECT_EQ(events[1]["event_id"], "Complete:InterRequestLoad_V5:count_1");
    EXPECT_EQ(events[2]["category"], "design");
    EXPECT_EQ(events[2]["event_id"], "MainMenu_V5");
    EXPECT_NE(events[1]["event_uuid"], events[2]["event_uuid"]);
    ASSERT_EQ(errors.size(), 1u) << "the malformed progression is refused";
    EXPECT_NE(errors[0].find("bad:part"), std::string::npos);
}

TEST_F(Uploader, TheQueueOutlivesARestartAndGoesOutInBatchesOf500) {
    {
        auto ga = open("http://127.0.0.1:9");  // nothing listens there
        ga->initialize();
        for (int i = 0; i < 1200; ++i) ga->addDesignEvent("E" + std::to_string(i));
        EXPECT_EQ(ga->pending(), 1201u) << "the session's start and its events";
    }
    GameAnalyticsStub stub(kKey, kSecret);
    auto ga = open(stub.url());
    // This uploader adds nothing of its own: a session's start is queued by initialize() or the
    // first event, and neither happens here. The 1201 stored events therefore go out as 500 + 500
    // + 201.
    ASSERT_TRUE(ga->waitUntilSent(10s));
    EXPECT_EQ(stub.batches(), (std::vector<size_t>{500, 500, 201}));
    auto counts = stub.idCounts();
    EXPECT_EQ(counts.size(), 1200u);
    EXPECT_EQ(counts["E0"], 1);
    EXPECT_EQ(counts["E1199"], 1);
    expectNoSecretInErrors();
}

TEST_F(Uploader, AStubThatAnswersNothingKeepsTheEventsUntilItAnswers) {
    GameAnalyticsStub stub(kKey, kSecret);
    stub.mode = GameAnalyticsStub::Mode::Silent;
    auto ga = open(stub.url());
    ga->addDesignEvent("Kept");
    // Long enough for several 150 ms time-outs with 20 ms between tries. Both the session's start
    // and "Kept" must still be queued.
    std::this_thread::sleep_for(600ms);
    EXPECT_EQ(ga->pending(), 2u);
    stub.mode = GameAnalyticsStub::Mode::Accept;
    ASSERT_TRUE(ga->waitUntilSent(10s));
    EXPECT_EQ(stub.idCounts()["Kept"], 1);
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].find("did not answer"), std::string::npos) << errors[0];
    expectNoSecretInErrors();
}

TEST_F(Uploader, A400DropsTheBatchAndABadKeyOrDisabledCollectionStopsSending) {
    {
        GameAnalyticsStub stub(kKey, kSecret);
        stub.mode = GameAnalyticsStub::Mode::Reject;
        auto ga = open(stub.url());
        ga->addDesignEvent("Refused");
        // True here means the queue is empty, not that the events were accepted: the refused batch
        // was dropped, and not retried.
        ASSERT_TRUE(ga->waitUntilSent(5s));
        EXPECT_EQ(stub.batches().size(), 1u);
        EXPECT_NE(errors.back().find("HTTP 400"), std::string::npos);
    }
    {
        GameAnalyticsStub stub(kKey, "another secret");  // every signature fails: 401 at init
        auto ga = open(stub.url());
        ga->addDesignEvent("Unsigned");
        EXPECT_FALSE(ga->waitUntilSent(3s));
        EXPECT_TRUE(ga->disabled());
        EXPECT_EQ(ga->pending(), 2u);
    }
    GameAnalyticsStub stub(kKey, kSecret);
    stub.mode = GameAnalyticsStub::Mode::Disabled;
    // No event is added here. The two pending below are the session's start and "Unsigned", left
    // in the shared folder by the block above; the refused batch of the first block is gone.
    auto ga = open(stub.url());
    EXPECT_FALSE(ga->waitUntilSent(3s));
    EXPECT_TRUE(ga->disabled());
    EXPECT_EQ(stub.inits, 1);
    EXPECT_TRUE(stub.batches().empty());
    EXPECT_EQ(ga->pending(), 2u) << "kept for a run in which collection is on";
    expectNoSecretInErrors();
}

// The child of the kill trials: queues its events one by one, saying each once it is committed, then
// sends them. It runs only when the trials start it.
TEST(GameAnalyticsKillTrialChild, QueuesThenSends) {
    const char* dir = std::getenv("RR_GA_TRIAL_DIR");
    if (!dir) GTEST_SKIP() << "started by the kill trials only";
    // A stub slowed by a loaded machine still answers within the time-out: a time-out would send a batch
    // again within one run, which is not what the trials are about.
    GameAnalyticsSettings s{.gameKey = kKey, .secretKey = kSecret, .baseUrl = std::getenv("RR_GA_TRIAL_URL"),
                            .build = "trial", .timeout = 30000ms, .sendInterval = 20ms, .retryDelay = 10ms};
    GameAnalyticsUploader ga(dir, s, [](std::string e) { std::fprintf(stderr, "%s\n", e.c_str()); });
    const std::string trial = std::getenv("RR_GA_TRIAL");
    for (int k = 0; k < std::atoi(std::getenv("RR_GA_TRIAL_EVENTS")); ++k) {
        std::string id = "T" + trial + "_" + std::to_string(k);
        ga.addDesignEvent(id);
        // Printed only after addDesignEvent returns, so a reported id is a committed one. Without
        // the flush the line could sit in stdio's buffer and be lost with the killed process.
        std::printf("queued %s\n", id.c_str());
        std::fflush(stdout);
    }
    EXPECT_TRUE(ga.waitUntilSent(20s));
}

// The variable names must match those the child reads. The read end of the child's output goes to
// out, and the caller has to reap the returned pid.
pid_t startChild(const std::string& dir, const std::string& url, int trial, int events, int& out) {
    return test::spawnSelf("GameAnalyticsKillTrialChild.*",
                           {"RR_GA_TRIAL_DIR=" + dir, "RR_GA_TRIAL_URL=" + url, "RR_GA_TRIAL=" + std::to_string(trial),
                            "RR_GA_TRIAL_EVENTS=" + std::to_string(events)},
                           &out);
}

/// What a child says, read as it comes: the ids it has queued so far.
struct ChildLines {
    int fd = -1;
    std::string all;
    std::vector<std::string> ids;

    /// Reads until `n` ids have come or the child's output ends.
    void readUntil(size_t n) {
        char buf[4096];
        while (ids.size() < n) {
            const ssize_t got = read(fd, buf, sizeof buf);
            // Zero means the child's end of the pipe is closed, so a child that dies early cannot
            // leave the parent waiting.
            if (got <= 0) return;
            // A read may end in the middle of a line, so parsing stops at the last newline and
            // parsed_ marks where the unfinished line starts. For "queued T3_0\n" at position 0
            // the newline is at 11, the id is the 11 - 0 - 7 = 4 characters from 7, and parsed_
            // becomes 12. One read can bring more than n ids.
            all.append(buf, size_t(got));
            // gtest writes its own lines to the same stream.
            for (size_t nl; (nl = all.find('\n', parsed_)) != std::string::npos; parsed_ = nl + 1)
                if (all.compare(parsed_, 7, "queued ") == 0) ids.push_back(all.substr(parsed_ + 7, nl - parsed_ - 7));
        }
    }
    void readAll() {
        // No count reaches SIZE_MAX, so this reads to the end of the output. The descriptor is
        // closed afterwards, so call it once and last.
        readUntil(SIZE_MAX);
        close(fd);
    }

private:
    size_t parsed_ = 0;
};

TEST(GameAnalyticsKillTrials, AKilledUploaderLosesNoEventAndSendsEachAgainAtMostOnce) {
    constexpr int kEvents = 30;
    GameAnalyticsStub stub(kKey, kSecret);
    test::ScratchDir dir;
    std::mt19937 rng(20261225);
    std::set<std::string> committed;
    // One run left alone tells how long sending takes once every event is queued; a kill falls while the
    // events are being queued, or within 1.5 times that after the last one, before, during and after the
    // upload, however slow the machine is.
    std::chrono::microseconds sending{};
    {
        ChildLines child;
        // Trial number 1000 keeps these ids apart from those of trials 0 to 99; a reused id would
        // upset the arrival counts at the end.
        pid_t pid = startChild(dir.path().string(), stub.url(), 1000, kEvents, child.fd);
        ASSERT_GT(pid, 0);
        child.readUntil(kEvents);
        const auto queued = std::chrono::steady_clock::now();
        child.readAll();
        waitpid(pid, nullptr, 0);
        sending = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - queued);
        committed.insert(child.ids.begin(), child.ids.end());
    }
    int killedWhileSending = 0;
    for (int trial = 0; trial < 100; ++trial) {
        ChildLines child;
        pid_t pid = startChild(dir.path().string(), stub.url(), trial, kEvents, child.fd);
        ASSERT_GT(pid, 0);
        // Draws 0 to 45. Below 30 the kill comes after that many ids were read; from 30 up, 16
        // values of 46 or about 35 trials in 100, it waits for all 30 and then pauses.
        const int at = std::uniform_int_distribution<int>(0, kEvents + kEvents / 2)(rng);
        child.readUntil(size_t(std::min(at, kEvents)));
        if (at >= kEvents)
            std::this_thread::sleep_for(
                std::chrono::microseconds(std::uniform_int_distribution<int64_t>(0, sending.count() * 3 / 2)(rng)));
        // The child may already have finished, but until waitpid reaps it its pid cannot be
        // reused, so the signal cannot hit another process.
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        // Lines written before the kill are still in the pipe; these events were committed too and
        // must be counted.
        child.readAll();
        if (WIFSIGNALED(status) && child.ids.size() == size_t(kEvents)) ++killedWhileSending;
        committed.insert(child.ids.begin(), child.ids.end());
    }
    // Adds no events, only sends what the killed runs left behind. Its exit status is 0 only if
    // the child's own waitUntilSent check passed.
    ChildLines last;
    pid_t pid = startChild(dir.path().string(), stub.url(), 100, 0, last.fd);
    last.readAll();
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the last run sends what is left";

    auto counts = stub.idCounts();
    // Indexing the map gives 0 for an id that never arrived, which fails the check.
    for (const auto& id : committed) EXPECT_GE(counts[id], 1) << id << " was committed and never arrived";
    // A second arrival is allowed because a kill can fall after the stub took a batch but before
    // the uploader recorded that. Ids queued but killed before being reported are covered here as
    // well.
    for (const auto& [id, n] : counts) EXPECT_LE(n, 2) << id;
    // Guards against a run that proves little: up to 101 × 30 = 3030 ids can be reported.
    EXPECT_GT(committed.size(), 500u);
    EXPECT_GT(killedWhileSending, 10) << "too few kills fell after the events were queued";
}

}  // namespace
}  // namespace rr::platform

/*
 * Checks the replay format from both ends: what is encoded decodes to an equal value, and damaged
 * bytes are refused with an offset and a reason. It also checks the text that explains why a
 * replay does not fit the current game, and that the file on disk survives a writer being killed.
 * All tests start from sampleReplay(), whose content follows from the step number alone, so
 * expected values can be worked out without a stored file.
 */
#include "game/race/replay.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "../../platform/scratch_dir.h"

namespace rr::game {
namespace {

// Builds a replay whose controls change rarely, as run-length coding needs. Throttle goes on from
// step 151, lean back is on for the first 10 steps of every 97, and jump is pressed on step 400
// alone.
Replay sampleReplay(uint32_t steps = 1000) {
    Replay r;
    r.tuningHash = 0x1111;
    r.courseHash = 0x2222;
    r.seed = 7;
    r.mode = 3;
    r.level = 2;
    r.bike = 4;
    r.recordedAt = 1766620800;  // 2025-12-25
    for (uint32_t i = 0; i < steps; ++i) {
        ControlState c;
        c.throttle = i > 150;
        c.leanBack = i % 97 < 10;
        c.jumpPressed = i == 400;
        r.append(c);
    }
    // Made-up hashes, one per interval. The first belongs to step kReplayHashEvery, not to step 0,
    // and none is stored for the final count itself.
    for (uint32_t i = kReplayHashEvery; i < steps; i += kReplayHashEvery) r.stateHashes.push_back(i * 31);
    r.checkpointTimes = {4.5f, 9.25f};
    // The last field repeats the number of steps appended, so the end record agrees with the runs.
    r.end = {ReplayOutcome::Cleared, 17.5f, 0xabcdef, steps};
    return r;
}

TEST(Replay, RunLengthCodesTheStepsAndReadsBackWhatWasWritten) {
    const Replay r = sampleReplay();
    EXPECT_EQ(r.steps(), 1000u);
    // Over 1000 steps the controls change 24 times: 21 for lean back, 1 for throttle and 2 around
    // the jump. That makes 25 runs if none is split, and the bound leaves some room above it.
    EXPECT_LT(r.runs.size(), 40u);
    ReplayCursor cursor(r);
    for (uint32_t i = 0; i < 1000; ++i) {
        std::optional<ControlState> c = cursor.next();
        ASSERT_TRUE(c);
        ASSERT_EQ(c->throttle, i > 150) << i;
        ASSERT_EQ(c->jumpPressed, i == 400) << i;
    }
    // Once all steps are read the cursor returns nothing, which is how a reader finds the end.
    EXPECT_FALSE(cursor.next());

    ReplayError error;
    std::optional<Replay> back = decodeReplay(encodeReplay(r), "ride.rreplay", error);
    ASSERT_TRUE(back) << error.message();
    EXPECT_EQ(*back, r);
}

// Every way a file can be unusable is refused with the file, the byte where the fault is and why.
TEST(Replay, RefusesABadFileNamingTheByteAndTheReason) {
    const std::string good = encodeReplay(sampleReplay());
    // Overwrites bytes in place and keeps the length, so the offsets of everything after them
    // still hold. Bytes that include a zero are passed with an explicit length, since a plain
    // literal would end at the zero.
    auto with = [&](size_t at, std::string bytes) {
        std::string s = good;
        s.replace(at, bytes.size(), bytes);
        return s;
    };
    // Byte offsets of the header: magic 8, format 2, version 4, three hashes 24, mode at 38.
    struct Case {
        const char* what;
        std::string bytes;
        // Where the fault should be reported; 0 means the row does not check it. For the file cut
        // short this is the place of the checkpoint count, 4 bytes of count and 2 times 4 bytes of
        // times before the original end, not the place where the bytes run out.
        size_t offset;
        const char* reason;
    } cases[] = {
        {"another file", "{\"format\": 1}", 0, "not a replay file"},
        {"a later format", with(8, std::string("\x02\x00", 2)), 8, "replay format 2"},
        {"mode 9", with(38, "\x09"), 38, "mode 9 is not 1 to 4"},
        {"level 0", with(39, std::string(1, '\0')), 39, "level 0"},
        {"trailing bytes", good + "x", good.size(), "bytes follow the end"},
        {"cut short", good.substr(0, good.size() - 3), good.size() - 12, "2 checkpoint times do not fit"},
        {"a run of unknown controls", with(good.size() - 4 * 2 - 4 - 8 * 20 - 4 - 1, "\x40"), 0, "unknown controls"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReplayError error;
        EXPECT_FALSE(decodeReplay(c.bytes, "ride.rreplay", error));
        EXPECT_NE(error.message().find("ride.rreplay: byte "), std::string::npos) << error.message();
        EXPECT_NE(error.reason.find(c.reason), std::string::npos) << error.message();
        if (c.offset) {
            EXPECT_EQ(error.offset, c.offset) << error.message();
        }
    }
    // Whatever byte a file is cut at, it is refused and never read past its end.
    for (size_t n = 0; n < good.size(); ++n) {
        ReplayError error;
        ASSERT_FALSE(decodeReplay(good.substr(0, n), "cut.rreplay", error)) << n;
        ASSERT_LE(error.offset, n);
    }
}

TEST(Replay, RefusesCountsThatTheFileCannotHold) {
    Replay r = sampleReplay(100);
    std::string bytes = encodeReplay(r);
    // The run count sits after the end's 17 bytes; claim four billion runs.
    const size_t runCount = 8 + 2 + 4 + 24 + 3 + 2 + 8 + 1 + 4 + 8 + 4;
    bytes.replace(runCount, 4, "\xff\xff\xff\xff");
    ReplayError error;
    EXPECT_FALSE(decodeReplay(bytes, "ride.rreplay", error));
    // The error points at the count itself, not at the place where reading the runs would have run
    // out.
    EXPECT_EQ(error.offset, runCount) << error.message();
}

// Matching hashes give no text. Otherwise the text names the part that differs, with hashes
// written as 16 hex digits.
TEST(Replay, AMismatchNamesWhatDiffersAndSinceWhen) {
    const Replay r = sampleReplay();
    EXPECT_FALSE(replayMismatch(r, 0x1111, 0x2222));
    auto course = replayMismatch(r, 0x1111, 0x3333);
    ASSERT_TRUE(course);
    EXPECT_NE(course->find("recorded on 2025-12-25 on course hash 0000000000002222; this game's course is "
                           "0000000000003333"),
              std::string::npos)
        << *course;
    auto tuning = replayMismatch(r, 0x9999, 0x2222);
    ASSERT_TRUE(tuning);
    EXPECT_NE(tuning->find("bike tuning 0000000000001111"), std::string::npos) << *tuning;
    Replay old = r;
    // One more than the game's own number, so the test still sees a mismatch after that number is
    // raised.
    old.rideVersion = kRideVersion.number + 1;
    auto version = replayMismatch(old, 0x1111, 0x2222);
    ASSERT_TRUE(version);
    EXPECT_NE(version->find(std::string("(since ") + std::string(kRideVersion.since) + ")"), std::string::npos)
        << *version;
}

// A writer killed with SIGKILL at any moment leaves the file whole: the old replay or the new one.
TEST(Replay, AKillDuringAWriteLeavesTheOldBestOrTheNew) {
    rr::test::ScratchDir dir;
    const auto file = dir.path() / "replays" / "best.rreplay";
    // The long replay takes more work to write, which gives the kill more chance to land in the
    // middle; the short one is easy to tell from it.
    const Replay a = sampleReplay(200000), b = sampleReplay(100);
    std::string why;
    // Puts a whole file in place before the first fork, so every later read must succeed, even if
    // the child never finishes a write.
    ASSERT_TRUE(writeReplayAtomically(file, b, why)) << why;
    for (int trial = 0; trial < 20; ++trial) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            std::string w;
            // Has no exit: the child writes until it is killed and never returns into the test
            // framework.
            for (int i = 0;; ++i) writeReplayAtomically(file, i % 2 ? a : b, w);
        }
        // The delay grows from 0.5 ms to 29 ms over the twenty trials, so the kills fall at
        // different points of the write.
        std::this_thread::sleep_for(std::chrono::microseconds(500 + 1500 * trial));
        kill(child, SIGKILL);
        // Waits until the child is gone, so nothing is still writing when the file is read.
        waitpid(child, nullptr, 0);
        ReplayError error;
        std::optional<Replay> kept = readReplay(file, error);
        ASSERT_TRUE(kept) << "trial " << trial << ": " << error.message();
        EXPECT_TRUE(*kept == a || *kept == b) << trial;
    }
}

}  // namespace
}  // namespace rr::game

#include "app/replay/replay_timeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "game/content/course.h"

namespace rr::app {
namespace {

namespace fs = std::filesystem;

game::Replay committed(const char* name) {
    game::ReplayError error;
    std::optional<game::Replay> r = game::readReplay(fs::path(RAMPRIDER_TEST_DIR) / "replays" / name, error);
    EXPECT_TRUE(r) << error.message();
    return r.value_or(game::Replay{});
}

// Wherever the viewer seeks, back or forth, from a snapshot, the ride it left or a new one, it lands on
// the bike state a straight ride has there, and rides on from it as recorded.
TEST(ReplayTimeline, EverySeekLandsOnTheStraightRide) {
    const game::Replay r = committed("tournament_02.rreplay");
    const fs::path courses = game::courseDataDir();
    std::string error;
    const std::vector<uint32_t> targets = {1500, 300, 900, 301, 1810, 0, 640, 10000};
    std::map<uint32_t, std::pair<uint32_t, uint64_t>> straight;  // target: the step and hash landed on
    {
        std::unique_ptr<ReplaySession> s = ReplaySession::start(r, courses, error);
        ASSERT_TRUE(s) << error;
        std::vector<uint32_t> sorted = targets;
        std::sort(sorted.begin(), sorted.end());
        for (uint32_t t : sorted) {
            ASSERT_TRUE(s->rideTo(std::min(t, r.end.steps)));
            straight[t] = {s->step(), s->stateHash()};
        }
        EXPECT_TRUE(s->ended());
    }

    std::unique_ptr<ReplayTimeline> timeline = ReplayTimeline::open(r, courses, error);
    ASSERT_TRUE(timeline) << error;
    EXPECT_EQ(timeline->spacing(), ReplayTimeline::kLeastSpacing);
    // Seeks before any snapshot is made, then with every one of them made.
    for (bool filled : {false, true}) {
        if (filled) {
            while (timeline->fill(std::chrono::milliseconds(50))) {
            }
            const std::vector<uint32_t> kept = timeline->snapshotSteps();
            EXPECT_EQ(kept.size(), r.end.steps / timeline->spacing() + 1);
            for (size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(kept[i] / timeline->spacing(), i) << kept[i];
        }
        for (uint32_t t : targets) {
            ASSERT_TRUE(timeline->seek(t, error)) << error;
            EXPECT_EQ(timeline->step(), straight[t].first) << "seek to " << t << (filled ? ", filled" : "");
            EXPECT_EQ(timeline->watched().stateHash(), straight[t].second) << "seek to " << t;
        }
    }
    // From the last seek back to the middle, then on to the end: the ride ends as the file says.
    ASSERT_TRUE(timeline->seek(900, error));
    ASSERT_TRUE(timeline->watched().rideTo(r.end.steps));
    ASSERT_TRUE(timeline->watched().ended());
    EXPECT_EQ(*timeline->watched().desk().ended, r.end);
    EXPECT_FALSE(timeline->watched().desk().divergedAt);
}

}  // namespace
}  // namespace rr::app

/*
 * Has the autopilot ride once, reads the recording back through a temporary file, and takes three
 * figures from it: replay bytes per minute, verification speed, and the time and memory of a seek.
 * record fills the replay, the courses folder and the size figure that the const methods then work
 * from, so those can run in either order. A failure gives an empty optional and leaves its reason
 * in problem.
 */
#include "app/bench/replay_figures.h"

#include <chrono>

#include <malloc.h>

#include "app/replay/replay_ride.h"
#include "app/replay/replay_timeline.h"
#include "app/sim.h"
#include "game/race/replay.h"
#include "platform/files/own_temp_dir.h"

namespace rr::bench {

std::optional<ReplayFixture> ReplayFixture::record(const std::filesystem::path& coursesDir, std::string& problem) {
    const std::filesystem::path dir = platform::makeOwnTempDir("bench-replay");
    app::SimOptions o;
    o.autopilot = true;
    o.coursesDir = coursesDir;
    o.timeout = 600;
    o.recordReplay = dir / "classic_01.rreplay";
    std::string error;
    auto result = runSim(o, error);
    game::ReplayError readError;
    std::optional<game::Replay> replay;
    if (result && result->cleared) replay = game::readReplay(*o.recordReplay, readError);
    // The replay is in memory by now, so the directory goes before the outcome is looked at, and a
    // failed ride leaves nothing behind either. With an error_code, a failed removal does not
    // throw.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    if (!replay) {
        problem = "replay_verify_x: the ride to measure was not recorded: " + (error.empty() ? readError.message() : error);
        return std::nullopt;
    }
    ReplayFixture f;
    f.coursesDir_ = coursesDir;
    f.replay_ = std::move(*replay);
    // Frames over frame rate over 60 is minutes: 7200 frames at 60 a second are 2, so 9000 encoded
    // bytes read as 4500.
    f.bytesPerMinute_ = double(game::encodeReplay(f.replay_).size()) / (double(result->frames) / o.frameRate / 60);
    return f;
}

std::optional<double> ReplayFixture::verifySpeedX(std::string& problem) const {
    std::string error;
    const auto t0 = std::chrono::steady_clock::now();
    std::optional<app::ReplayRide> ride = app::rideReplay(replay_, coursesDir_, error);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (!ride || !ride->matches(replay_)) {
        problem = "replay_verify_x: the recorded ride did not verify " + error;
        return std::nullopt;
    }
    return double(ride->frames) / replay_.frameRate / s;
}

namespace {

// The heap in use, which a kept session adds to whatever memory earlier rides freed (the resident
// size would hide a session that reuses it).
double heapInUseMb() { return double(mallinfo2().uordblks) / (1024.0 * 1024.0); }

}  // namespace

std::optional<ReplayFixture::Seek> ReplayFixture::seekToMiddle(std::string& problem) const {
    // Multiplying first keeps this exact in integers: 90 * 50 * 6 / 5 is 5400, where 6 / 5 alone
    // would be 1.
    constexpr uint32_t kMiddle = 90 * 50 * 6 / 5;
    if (replay_.end.steps < 2 * kMiddle) {
        problem = "replay_seek_ms: the ride to seek in is shorter than three minutes";
        return std::nullopt;
    }
    std::string error;
    const double before = heapInUseMb();
    std::unique_ptr<app::ReplayTimeline> timeline = app::ReplayTimeline::open(replay_, coursesDir_, error);
    if (!timeline) {
        problem = "replay_seek_ms: " + error;
        return std::nullopt;
    }
    // The snapshots a viewer has made by the time it is asked for the middle: those up to there.
    auto nearBefore = [&] {
        // With a spacing of 500, a snapshot at 5000 counts because the next would lie past 5400;
        // one at 4900 does not.
        for (uint32_t at : timeline->snapshotSteps())
            if (at <= kMiddle && at + timeline->spacing() > kMiddle) return true;
        return false;
    };
    while (!nearBefore() && timeline->fill(std::chrono::milliseconds(100))) {
    }
    const size_t kept = timeline->snapshotSteps().size();
    Seek seek;
    // The extra one keeps the division defined when no snapshot was made; 9 snapshots and 50 MB of
    // growth read as 5 MB.
    seek.snapshotMb = (heapInUseMb() - before) / double(kept + 1);
    const auto t0 = std::chrono::steady_clock::now();
    const bool moved = timeline->seek(kMiddle, error);
    seek.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (!moved || timeline->watched().desk().divergedAt || timeline->step() < kMiddle) {
        problem = "replay_seek_ms: the seek did not ride as recorded " + error;
        return std::nullopt;
    }
    return seek;
}

}  // namespace rr::bench

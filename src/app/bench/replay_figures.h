#pragma once
// The replays' figures for `ramprider bench`: a recorded ride verified headless, and the size of its
// file per minute of riding.
#include <filesystem>
#include <optional>
#include <string>

#include "game/race/replay.h"

namespace rr::bench {

/// A replay of the autopilot's ride of classic course 1 of `coursesDir`, to measure with.
class ReplayFixture {
public:
    /// Records the ride; empty with `problem` when it cannot.
    static std::optional<ReplayFixture> record(const std::filesystem::path& coursesDir, std::string& problem);

    /// Seconds of the ride over seconds of wall time to verify it on a fresh world; empty with
    /// `problem` when the re-ride did not end as recorded.
    std::optional<double> verifySpeedX(std::string& problem) const;
    /// Bytes of the replay file per minute of the ride (real time, as the player rode it).
    double bytesPerMinute() const { return bytesPerMinute_; }
    struct Seek {
        double ms = 0;          // to the middle from the start
        double snapshotMb = 0;  // heap each kept session takes
    };
    /// A seek to 90 seconds into the ride (riding at time scale 1.2) in the viewer's timeline, from its
    /// start, once the snapshots up to there are made; empty with `problem` when the ride is shorter or
    /// the seek did not land on the recorded ride.
    std::optional<Seek> seekToMiddle(std::string& problem) const;

private:
    std::filesystem::path coursesDir_;
    game::Replay replay_;
    double bytesPerMinute_ = 0;
};

}  // namespace rr::bench

#pragma once
// A replay the viewer can move about in. Physics state cannot be copied, so a point of the ride is a
// whole session ridden there: sessions are kept at points along the ride (about one every `spacing`
// steps, made while the viewer runs) and a seek takes the nearest one before the point asked and rides
// it the rest of the way. The session left behind is kept in its place when that place has none later.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/replay/replay_ride.h"

namespace rr::app {

class ReplayTimeline {
public:
    /// The most sessions kept along a ride; a long ride spaces them wider.
    static constexpr uint32_t kMostSnapshots = 24;
    /// Snapshots at least this many physics steps apart (5 s of riding).
    static constexpr uint32_t kLeastSpacing = 250;

    /// The ride of `r` at its start; null with `error` when it cannot be ridden.
    static std::unique_ptr<ReplayTimeline> open(const game::Replay& r, const std::filesystem::path& coursesDir,
                                                std::string& error);

    /// The session being watched.
    ReplaySession& watched() { return *watched_; }
    uint32_t step() const { return watched_->step(); }
    /// The physics steps the ride takes, as the file says.
    uint32_t length() const { return replay_.end.steps; }
    uint32_t spacing() const { return spacing_; }

    /// One frame of the watched ride.
    void frame() { watched_->frame(); }
    /// Moves the watched ride to the first frame at or after `step` (its end when `step` is beyond it);
    /// false with `error` when no session could be started.
    bool seek(uint32_t step, std::string& error);
    /// Works on the next missing snapshot for about `budget`; false once every one is made.
    bool fill(std::chrono::microseconds budget);
    /// Where sessions are kept, in steps, in order.
    std::vector<uint32_t> snapshotSteps() const;

private:
    ReplayTimeline(const game::Replay& r, std::filesystem::path coursesDir);
    uint32_t slotOf(uint32_t step) const { return step / spacing_; }
    uint32_t slotCount() const { return slotOf(length()) + 1; }
    /// The first slot from `from` on that has no snapshot; slotCount() when none is missing.
    uint32_t firstMissingSlot(uint32_t from) const;
    /// Keeps `s` as the snapshot of its place unless that place has an earlier one.
    void keep(std::unique_ptr<ReplaySession> s);

    game::Replay replay_;
    std::filesystem::path coursesDir_;
    uint32_t spacing_;
    std::unique_ptr<ReplaySession> watched_;
    std::map<uint32_t, std::unique_ptr<ReplaySession>> snapshots_;  // by slot
    /// The session on its way to the first missing slot, and that slot.
    std::unique_ptr<ReplaySession> making_;
    uint32_t makingSlot_ = 0;
    bool unrideable_ = false;  // a session could not be started: stop making them
};

}  // namespace rr::app

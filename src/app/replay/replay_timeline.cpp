#include "app/replay/replay_timeline.h"

#include <algorithm>

namespace rr::app {

ReplayTimeline::ReplayTimeline(const game::Replay& r, std::filesystem::path coursesDir)
    : replay_(r),
      coursesDir_(std::move(coursesDir)),
      spacing_(std::max(kLeastSpacing, (r.end.steps + kMostSnapshots - 1) / kMostSnapshots)) {}

std::unique_ptr<ReplayTimeline> ReplayTimeline::open(const game::Replay& r, const std::filesystem::path& coursesDir,
                                                     std::string& error) {
    std::unique_ptr<ReplayTimeline> t(new ReplayTimeline(r, coursesDir));
    t->watched_ = ReplaySession::start(r, coursesDir, error);
    if (!t->watched_) return nullptr;
    return t;
}

void ReplayTimeline::keep(std::unique_ptr<ReplaySession> s) {
    const uint32_t slot = slotOf(s->step());
    if (slot >= slotCount()) return;
    // The earlier of two serves more of the slot's seeks.
    std::unique_ptr<ReplaySession>& kept = snapshots_[slot];
    if (!kept || s->step() < kept->step()) kept = std::move(s);
}

bool ReplayTimeline::seek(uint32_t target, std::string& error) {
    target = std::min(target, length());
    // The nearest session at or before the target: a snapshot, the watched one, or a new one at the start.
    auto best = snapshots_.end();
    uint32_t bestStep = 0;
    for (auto it = snapshots_.begin(); it != snapshots_.end(); ++it)
        if (const uint32_t at = it->second->step(); at <= target && (best == snapshots_.end() || at > bestStep))
            best = it, bestStep = at;
    const uint32_t watchedAt = watched_->step();
    const bool stayOnWatched = watchedAt <= target && (best == snapshots_.end() || watchedAt >= bestStep);
    if (!stayOnWatched) {
        std::unique_ptr<ReplaySession> next;
        if (best != snapshots_.end()) {
            next = std::move(best->second);
            snapshots_.erase(best);
        } else if (!(next = ReplaySession::start(replay_, coursesDir_, error))) {
            return false;
        }
        std::swap(watched_, next);
        keep(std::move(next));
    }
    watched_->rideTo(target);
    return true;
}

uint32_t ReplayTimeline::firstMissingSlot(uint32_t from) const {
    while (from < slotCount() && snapshots_.contains(from)) ++from;
    return from;
}

bool ReplayTimeline::fill(std::chrono::microseconds budget) {
    if (unrideable_) return false;
    const auto until = std::chrono::steady_clock::now() + budget;
    while (std::chrono::steady_clock::now() < until) {
        if (!making_) {
            makingSlot_ = firstMissingSlot(0);
            if (makingSlot_ == slotCount()) return false;
            std::string error;
            if (!(making_ = ReplaySession::start(replay_, coursesDir_, error))) {
                unrideable_ = true;
                return false;
            }
        }
        // The watched ride may have filled the slot in the meantime (a seek leaves its session behind):
        // ride on to the next missing one instead of starting over.
        if (snapshots_.contains(makingSlot_)) {
            makingSlot_ = firstMissingSlot(makingSlot_);
            if (makingSlot_ == slotCount()) {
                making_.reset();
                return false;
            }
        }
        if (making_->step() < makingSlot_ * spacing_ && !making_->ended()) {
            making_->frame();
            continue;
        }
        // A ride that ended short of its slot (it went otherwise than recorded) can make no more of them.
        if (slotOf(making_->step()) != makingSlot_) unrideable_ = true;
        keep(std::move(making_));
        if (unrideable_) return false;
    }
    return true;
}

std::vector<uint32_t> ReplayTimeline::snapshotSteps() const {
    std::vector<uint32_t> out;
    for (const auto& [slot, s] : snapshots_) out.push_back(s->step());
    return out;
}

}  // namespace rr::app

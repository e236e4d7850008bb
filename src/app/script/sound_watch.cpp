/*
 * Turns each manager's own play counts into totals that outlast it, by adding the growth since the
 * last sample. A mark is a copy of a total, so queries subtract and see only plays already
 * sampled.
 */
#include "app/script/sound_watch.h"

#include <algorithm>

#include "game/core/sound_manager.h"

namespace rr::app::script {

void SoundWatch::sample() {
    game::SoundManager* sm = game::SoundManager::instance.get();
    if (sm != tracked_.get()) {
        tracked_ = sm;
        // Old counts would be subtracted from the new manager's: 5 seen and 2 played would lower
        // the total by 3.
        seen_.clear();
    }
    if (!sm) return;
    size_t n = std::max<size_t>(64, sm->audioClips.size());
    if (seen_.size() < n) seen_.resize(n, 0);
    if (totals_.size() < n) totals_.resize(n, 0);
    for (size_t i = 0; i < n; ++i) {
        int now = sm->timesPlayed(int(i));
        totals_[i] += now - seen_[i];
        seen_[i] = now;
    }
}

int SoundWatch::playedSinceMark(int index) const {
    if (index < 0 || size_t(index) >= totals_.size()) return 0;
    // An index never marked counts from zero.
    return totals_[size_t(index)] - (size_t(index) < marks_.size() ? marks_[size_t(index)] : 0);
}

void SoundWatch::mark(int index) {
    if (index < 0 || size_t(index) >= totals_.size()) return;
    if (marks_.size() < totals_.size()) marks_.resize(totals_.size(), 0);
    marks_[size_t(index)] = totals_[size_t(index)];
}

std::vector<int> SoundWatch::effectsSinceMark() const {
    std::vector<int> out;
    for (size_t i = 0; i < totals_.size(); ++i)
        if (playedSinceMark(int(i)) > 0) out.push_back(int(i));
    return out;
}

}  // namespace rr::app::script

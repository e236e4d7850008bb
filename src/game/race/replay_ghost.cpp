/*
 * Races the player against their own kept best. At start the best replay and its pose list are
 * read from disk and refused through drop() if anything about them does not fit; the course is
 * compared later, in update, once the recorder can name it. From then on each frame takes the
 * recorder's step count to place the ghost bike and its checkpoint times to make splits. best_ is
 * the switch for all of it: while it is empty, update does nothing.
 */
#include "game/race/replay_ghost.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/runtime.h"
#include "engine/ui/graphic.h"
#include "game/content/data_file.h"
#include "game/core/game_platform.h"
#include "game/core/modes.h"
#include "game/core/palette.h"
#include "game/core/player_prefs.h"
#include "game/core/pref_keys.h"
#include "game/race/replay_recorder.h"
#include "game/riding/bike_tuning.h"

namespace rr::game {

RR_DESCRIBE(ReplayGhost, Component) {
    d.ref("GhostBike", &ReplayGhost::GhostBike)
        .ref("SplitText", &ReplayGhost::SplitText)
        .ref("BestTimeText", &ReplayGhost::BestTimeText)
        .field("splitShowTime", &ReplayGhost::splitShowTime)
        .get("racing", [](const ReplayGhost& g) { return g.racing(); })
        .get("bestTime", [](const ReplayGhost& g) { return g.bestTime(); })
        .get("splits", [](const ReplayGhost& g) { return int(g.splits().size()); })
        .get("lastSplit", [](const ReplayGhost& g) { return g.splits().empty() ? 0.f : g.splits().back(); });
}

void ReplayGhost::awake() { instance.set(this); }

void ReplayGhost::onDestroy() { instance.clearIf(this); }

void ReplayGhost::start() {
    auto hide = [this] {
        if (GhostBike) GhostBike->setActive(false);
        if (SplitText) SplitText->gameObject().setActive(false);
        if (BestTimeText) BestTimeText->gameObject().setActive(false);
    };
    // Hidden before any test, so that each early return below leaves a ride without ghost, split
    // or best time.
    hide();
    const int m = PlayerPrefs::GetInt(PrefKeys::_CURRENT_MODE_PP, mode::kClassic);
    const int level = PlayerPrefs::GetInt(mode::currentLevelKey(m), 1);
    const std::filesystem::path& dir = GamePlatform::current().dataDir();
    // The recorder publishes itself and settles playing() in its awake, so that has to come before
    // this. The best is loaded nowhere else: returning here means no ghost for the whole ride.
    const ReplayRecorder* recorder = ReplayRecorder::instance.get();
    // Tournaments race their rivals and level 5 its opponent; a re-ride of a replay races nothing.
    if (PlayerPrefs::GetInt(keys::kOwnBestGhost, 1) == 0 || m == mode::kTournament || level == 5 || dir.empty() ||
        !recorder || recorder->playing())
        return;
    const std::filesystem::path file =
        bestReplayFile(dir, m, level, PlayerPrefs::GetInt(PrefKeys::_CURRENT_BIKE_PP, 1));
    // Having no best yet is ordinary, so it ends without the warning drop() logs.
    if (!std::filesystem::exists(file)) return;
    ReplayError error;
    best_ = readReplay(file, error);
    if (!best_) return drop(error.message());
    if (best_->end.outcome != ReplayOutcome::Cleared) return drop(file.string() + ": not a clear");
    // The course is compared once its slot is built (in update).
    if (auto mismatch = replayMismatch(*best_, fileContentHash(bikeTuningFile()), best_->courseHash))
        return drop(file.string() + ": " + *mismatch);
    GhostPathError pathError;
    const std::filesystem::path posesFile = bestGhostFile(file);
    auto text = readDataFile(posesFile);
    auto poses = text ? parseGhostPath(*text, posesFile.string(), pathError) : std::nullopt;
    // The recorder stores one pose per physics step, so the two counts must agree; otherwise a
    // step number would pick the wrong pose.
    if (!poses || poses->size() != best_->end.steps)
        return drop(posesFile.string() + ": the poses do not fit the best run");
    poses_ = std::move(*poses);
    if (BestTimeText) {
        BestTimeText->text = fmt::format("BEST {:.2f}", best_->end.time);
        BestTimeText->gameObject().setActive(true);
    }
}

// Also called from update, after the best time was put up, which is why it hides what start may
// have shown.
void ReplayGhost::drop(const std::string& why) {
    best_.reset();
    poses_.clear();
    if (GhostBike) GhostBike->setActive(false);
    if (BestTimeText) BestTimeText->gameObject().setActive(false);
    runtime().log().warning("the best run is not raced: " + why);
}

void ReplayGhost::update() {
    const ReplayRecorder* recorder = ReplayRecorder::instance.get();
    if (!best_ || !recorder) return;
    if (!checked_) {
        const uint64_t course = recorder->courseHash();
        if (course == 0) return;  // the course is not built yet
        // Set before the comparison, so the course file is hashed for it only once: courseHash()
        // reads the file on every call.
        checked_ = true;
        if (auto mismatch = replayMismatch(*best_, best_->tuningHash, course)) return drop(*mismatch);
    }
    // The ghost is where the best run was after as many physics steps as this ride has taken.
    const uint32_t steps = recorder->stepsTaken();
    if (GhostBike && steps > 0) {
        // Poses are taken as a step begins, so after 120 steps the ghost stands at poses_[119].
        // When this ride outlasts the best, the ghost stays on its last pose.
        const GhostTransform& pose = poses_[std::min<size_t>(steps - 1, poses_.size() - 1)];
        GhostBike->setActive(true);
        GhostBike->transform().setPositionAndRotation(pose.position, pose.rotation);
    }
    const std::vector<float>& live = recorder->replay().checkpointTimes;
    // The number of splits is also the index of the next checkpoint to compare. Reaching one at
    // 12.30 against the best's 12.72 gives -0.42; checkpoints past the end of the best's list get
    // no split.
    while (splits_.size() < live.size() && splits_.size() < best_->checkpointTimes.size()) {
        const size_t i = splits_.size();
        splits_.push_back(live[i] - best_->checkpointTimes[i]);
        showSplit(splits_.back());
    }
    // Unscaled time, so the split goes away on schedule even while game time is slowed or stopped.
    // A newer split starts the countdown afresh.
    if (splitLeft_ > 0) {
        splitLeft_ -= float(runtime().time().unscaledDeltaTime);
        if (splitLeft_ <= 0 && SplitText) SplitText->gameObject().setActive(false);
    }
}

void ReplayGhost::showSplit(float split) {
    if (!SplitText) return;
    // The sign says ahead or behind without the colour; a split that shows as 0.00 is neither.
    const float hundredths = std::round(split * 100);
    // Text and colour both follow the rounded value, so they cannot disagree: -0.004 rounds to
    // zero and shows a white 0.00, while -0.006 shows a green -0.01.
    SplitText->text = hundredths == 0 ? "0.00"
                                      : fmt::format("{}{:.2f}", hundredths < 0 ? "-" : "+", std::abs(hundredths) / 100);
    SplitText->color = hundredths < 0 ? palette::kAheadGreen : hundredths > 0 ? palette::kFailRed : Color::white();
    SplitText->gameObject().setActive(true);
    splitLeft_ = splitShowTime;
}

}  // namespace rr::game

/*
 * Stands between the player's input and the bike as the control tape: step() receives the live
 * controls, swaps in those of a replay if one is being ridden, records what it returns and hashes
 * the bike's state at intervals. update follows the level for checkpoints and the end of the ride,
 * where finish completes the recording and puts it on the ReplayDesk. The desk is read in awake,
 * so a replay to ride and the seed must lie on it before the scene is built.
 */
#include "game/race/replay_recorder.h"

#include <bit>
#include <chrono>
#include <cmath>

#include "engine/core/runtime.h"
#include "engine/physics/rigidbody.h"
#include "game/core/game_platform.h"
#include "game/core/player_prefs.h"
#include "game/core/pref_keys.h"
#include "game/race/checkpoint_manager.h"
#include "game/race/course_slot.h"
#include "game/race/level_manager.h"
#include "game/riding/bike_tuning.h"

namespace rr::game {

RR_DESCRIBE(ReplayRecorder, Component) {
    d.ref("MainRigidBody", &ReplayRecorder::MainRigidBody)
        .ref("BackWheel", &ReplayRecorder::BackWheel)
        .ref("FrontWheel", &ReplayRecorder::FrontWheel)
        .get("playing", [](const ReplayRecorder& r) { return r.playing(); })
        .get("steps", [](const ReplayRecorder& r) { return int(r.stepsTaken()); })
        .get("watchAsked", [](const ReplayRecorder& r) { return r.runtime().service<ReplayDesk>().watchAsked; })
        .op("WatchReplay", &ReplayRecorder::WatchReplay);
}

namespace {

// Works on the float's bits, not its value, so the smallest drift changes the hash, and 0.0 and
// -0.0 differ. Bytes are taken by shifting, lowest first, which keeps the result independent of
// the machine's byte order.
uint64_t mix(uint64_t h, float v) {
    const uint32_t bits = std::bit_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) {
        h ^= uint8_t(bits >> (8 * i));
        h *= 0x100000001b3ull;
    }
    return h;
}
uint64_t mix(uint64_t h, Vec3 v) { return mix(mix(mix(h, v.x), v.y), v.z); }
uint64_t mix(uint64_t h, Quat q) { return mix(mix(mix(mix(h, q.x), q.y), q.z), q.w); }

uint64_t bodyHash(uint64_t h, const Rigidbody& b) {
    return mix(mix(mix(mix(h, b.position()), b.rotation()), b.velocity()), b.angularVelocity());
}

constexpr uint64_t kHashStart = 0xcbf29ce484222325ull;

}  // namespace

// Each body's hash is the start of the next one's, so the order counts: swapping the wheels would
// make recorded replays appear to diverge.
uint64_t bikeStateHash(const Rigidbody& body, const Rigidbody& back, const Rigidbody& front) {
    return bodyHash(bodyHash(bodyHash(kHashStart, body), back), front);
}

uint64_t bikePoseHash(const Rigidbody& body) { return mix(mix(kHashStart, body.position()), body.rotation()); }

void ReplayRecorder::awake() {
    instance.set(this);
    Runtime& rt = runtime();
    ReplayDesk& desk = rt.service<ReplayDesk>();
    if (desk.toPlay) {
        // The cursor keeps a pointer to the replay it walks, so it is given this component's own
        // copy, which lives as long as the cursor does.
        played_ = *desk.toPlay;
        cursor_.emplace(played_);
    }
    replay_.seed = desk.seed;
    desk.watchAsked = false;  // that was the ride before
    // Room for ten minutes of riding up front: a riding frame allocates nothing.
    constexpr size_t kSteps = 10 * 60 * 50;
    // That is 30000 poses, 7500 control runs and 600 state hashes. A longer ride is still recorded
    // whole; the vectors then grow while riding.
    poses_.reserve(kSteps);
    replay_.runs.reserve(kSteps / 4);
    replay_.stateHashes.reserve(kSteps / kReplayHashEvery);
    rt.service<PlayerControls>().setTape(this);
}

void ReplayRecorder::onDestroy() {
    PlayerControls& controls = runtime().service<PlayerControls>();
    // Another tape may have been set since; only our own is taken out.
    if (controls.tape() == this) controls.setTape(nullptr);
    instance.clearIf(this);
}

ControlState ReplayRecorder::step(const ControlState& live) {
    // The recording stays frozen after the end, so steps and poses keep matching what finish
    // stored. A finished re-ride gets empty controls, which keeps the player's input off its bike.
    if (finished_) return playing() ? ControlState{} : live;
    // Runs before this step is counted: at steps_ 50 the state is that after 50 steps and becomes
    // hash 0, at 100 hash 1.
    if (steps_ > 0 && steps_ % kReplayHashEvery == 0 && MainRigidBody && BackWheel && FrontWheel) {
        const uint64_t h = bikeStateHash(*MainRigidBody, *BackWheel, *FrontWheel);
        replay_.stateHashes.push_back(h);
        ReplayDesk& desk = runtime().service<ReplayDesk>();
        const size_t k = replay_.stateHashes.size() - 1;
        // Only the first difference is kept. It is noticed at a multiple of kReplayHashEvery, so a
        // value of 150 means the rides parted somewhere after step 100. The re-ride goes on
        // regardless.
        if (playing() && !desk.divergedAt && k < played_.stateHashes.size() && played_.stateHashes[k] != h)
            desk.divergedAt = steps_;
    }
    ControlState c = live;
    if (cursor_) {
        std::optional<ControlState> next = cursor_->next();
        // Past the end of the recording the bike rolls on without controls until the level ends
        // the ride.
        if (!next) runtime().service<ReplayDesk>().ranOut = true;
        c = next.value_or(ControlState{});
    }
    // The pause is the player's, not the ride's.
    c.pausePressed = false;
    // One pose for each counted step, taken before the step moves the bike; ReplayGhost refuses a
    // list of any other length. A re-ride is never kept as a best and needs none.
    if (!playing() && MainRigidBody) poses_.push_back(GhostTransform::from(MainRigidBody->transform()));
    replay_.append(c);
    ++steps_;
    return c;
}

void ReplayRecorder::WatchReplay() {
    ReplayDesk& desk = runtime().service<ReplayDesk>();
    if (desk.recorded && !playing()) desk.watchAsked = true;
}

void ReplayRecorder::update() {
    LevelManager* lm = LevelManager::instance.get();
    if (finished_ || !lm) return;
    if (CheckpointManager* cm = CheckpointManager::instance.get()) {
        GameObject* at = cm->RespawnPosition.get();
        // A checkpoint counts as reached when the respawn object changes. This is looked at before
        // the phase, so one reached in the frame of the clear still gets into the recording.
        if (at && at != lastCheckpoint_) {
            lastCheckpoint_ = at;
            replay_.checkpointTimes.push_back(lm->timeTook);
        }
    }
    if (lm->phase() == RunPhase::Cleared) finish(ReplayOutcome::Cleared);
    else if (lm->phase() == RunPhase::Failed) finish(ReplayOutcome::Failed);
}

uint64_t ReplayRecorder::courseHash() const {
    for (const Ref<CourseSlot>& s : slots)
        if (s && s->built) return fileContentHash(s->file);
    return 0;
}

void ReplayRecorder::finish(ReplayOutcome outcome) {
    // update stops here from now on, so a ride is finished only once.
    finished_ = true;
    LevelManager& lm = *LevelManager::instance.get();
    replay_.mode = lm.Current_Mode;
    replay_.level = lm.cl > 0 ? lm.cl : PlayerPrefs::GetInt(PrefKeys::_TOURNAMENT_CURRENT_LEVEL_PP, 1);
    replay_.bike = PlayerPrefs::GetInt(PrefKeys::_CURRENT_BIKE_PP, 1);
    // A frame of 0.0167 s is stored as 60. The floor of 1e-3 prevents a division by zero and caps
    // the rate at 1000.
    replay_.frameRate = uint16_t(std::lround(1.0 / std::max(1e-3, runtime().time().unscaledDeltaTime)));
    replay_.recordedAt = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
    replay_.tuningHash = fileContentHash(bikeTuningFile());
    replay_.courseHash = courseHash();
    replay_.end.outcome = outcome;
    replay_.end.time = lm.timeTook;
    replay_.end.poseHash = MainRigidBody ? bikePoseHash(*MainRigidBody) : 0;
    replay_.end.steps = steps_;
    ReplayDesk& desk = runtime().service<ReplayDesk>();
    desk.ended = replay_.end;
    // Copied only when every field above is filled. It happens before the best is considered, so
    // the ride can be watched whether or not it is kept.
    desk.recorded = replay_;
    if (!playing() && outcome == ReplayOutcome::Cleared && desk.keepBest) keepIfBest();
}

void ReplayRecorder::keepIfBest() {
    const std::filesystem::path& dir = GamePlatform::current().dataDir();
    if (dir.empty()) return;
    const std::filesystem::path file = bestReplayFile(dir, replay_.mode, replay_.level, replay_.bike);
    // The reason is not reported: a best that is missing or unreadable counts as none, and this
    // ride replaces it. An equal time does not, so the older ride stays.
    ReplayError err;
    // A best recorded on another course or by other physics is no best to beat.
    if (auto best = readReplay(file, err); best && !replayMismatch(*best, replay_.tuningHash, replay_.courseHash) &&
                                           best->end.outcome == ReplayOutcome::Cleared &&
                                           best->end.time <= replay_.end.time)
        return;
    // The poses go first: a best whose poses do not fit its steps has no ghost, but is still a best.
    std::string why;
    // When the poses cannot be written, the replay is not tried and the old one stays in place.
    if (!writeFileAtomically(bestGhostFile(file), ghostPathText(poses_), why) ||
        !writeReplayAtomically(file, replay_, why)) {
        runtime().service<ReplayDesk>().keepProblem = why;
        runtime().log().warning("the best run is not kept: " + why);
    }
}

}  // namespace rr::game

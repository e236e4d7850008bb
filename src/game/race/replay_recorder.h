#pragma once
// Every ride of the gameplay scene is recorded as a replay: the controls the bike rides on at each
// physics step, a state hash every kReplayHashEvery steps, the checkpoint times and how the ride
// ended. A clear faster than the kept best of its mode, level and bike becomes the new best. The same
// component rides a replay instead, for checking one or watching it again.
#include <optional>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/statics.h"
#include "game/core/bike_controls.h"
#include "game/race/ghost_manager.h"
#include "game/race/replay.h"

namespace rr {
class Rigidbody;
}

namespace rr::game {

class CourseSlot;

/// What a command hands the gameplay scene's recorder before the scene is built, and what it hands
/// back: a replay to ride instead of the player, and the recording or the re-ride when it ends.
class ReplayDesk : public RuntimeService {
public:
    explicit ReplayDesk(Runtime&) {}
    /// The seed the session started the runtime with, which a replay must be ridden with again.
    uint64_t seed = 1;
    std::optional<Replay> toPlay;
    /// A new best is kept under the game's data directory.
    bool keepBest = true;

    // The outcome of the scene's ride, once it has ended.
    std::optional<Replay> recorded;
    std::optional<ReplayEnd> ended;
    /// The first step whose state hash differs from the played replay's.
    std::optional<uint32_t> divergedAt;
    /// The played replay ran out of steps before the ride ended.
    bool ranOut = false;
    /// Why a best was not kept; empty when it was, or when there was none to keep.
    std::string keepProblem;
    /// The player asked to watch the ride just ended (the level-end screens' WATCH REPLAY); the window
    /// opens the viewer on `recorded` and clears it.
    bool watchAsked = false;
};

/// The hash of the bike's state that replays check every kReplayHashEvery steps: its bodies'
/// positions, rotations and velocities, bit for bit.
uint64_t bikeStateHash(const Rigidbody& body, const Rigidbody& back, const Rigidbody& front);
/// The hash of the bike's final pose: the main body's position and rotation, bit for bit.
uint64_t bikePoseHash(const Rigidbody& body);

class ReplayRecorder : public Component, public ControlTape {
    RR_COMPONENT(ReplayRecorder)
public:
    static inline Published<ReplayRecorder> instance;

    Ref<Rigidbody> MainRigidBody, BackWheel, FrontWheel;
    /// Every course slot of the scene; the one built is the course ridden.
    std::vector<Ref<CourseSlot>> slots;

    ControlState step(const ControlState& live) override;
    /// Asks for the viewer on the ride, once it has ended.
    void WatchReplay();

    bool playing() const { return cursor_.has_value(); }
    uint32_t stepsTaken() const { return steps_; }
    const Replay& replay() const { return replay_; }
    /// The controls of the last step taken.
    ControlState lastControls() const {
        return replay_.runs.empty() ? ControlState{} : controlsOfBits(replay_.runs.back().bits);
    }
    /// The bike's pose at the start of each step taken so far.
    const std::vector<GhostTransform>& poses() const { return poses_; }
    /// The hash of the course being ridden; 0 until its slot is built.
    uint64_t courseHash() const;

protected:
    void awake() override;
    void update() override;
    void onDestroy() override;

private:
    void finish(ReplayOutcome outcome);
    void keepIfBest();

    Replay replay_;
    std::vector<GhostTransform> poses_;
    std::optional<ReplayCursor> cursor_;
    Replay played_;
    uint32_t steps_ = 0;
    bool finished_ = false;
    GameObject* lastCheckpoint_ = nullptr;
};

}  // namespace rr::game

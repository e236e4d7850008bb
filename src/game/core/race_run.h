#pragma once
// The run of the gameplay scene as the floors below the race see it: the bike, the rider and the
// course's props ask it whether a crash counts and tell it what happened to them. The level manager is
// the one run; in a scene without it (the menu, a unit test of a prop) the asks are skipped.
#include "engine/core/object.h"
#include "engine/core/statics.h"

namespace rr {
class Transform;
}

namespace rr::game {

/// Where a run stands. The level manager moves it where it decides those things; the tools, the
/// autopilot and the course slots read it instead of guessing from which panels are up.
enum class RunPhase {
    Loading,     // the scene is being set up; the run has not begun
    Countdown,   // the lights are red
    Riding,      // the race clock runs
    Respawning,  // the rider came off (or lost the ball) and is being put back at the last checkpoint
    Paused,
    Cleared,     // past the finish line
    Failed,      // over for good: out of checkpoints, the last ball lost, or out of time
};

/// The phase's lower-case name, as scripts and the trace print it.
const char* phaseName(RunPhase p);

class RaceRun : public Component {
public:
    static inline Published<RaceRun> current;

    RunPhase phase() const { return phase_; }
    /// Moved by the race's own pieces (the level manager, its checkpoints and course slots) only.
    void setPhase(RunPhase p) { phase_ = p; }

    /// A crash now counts (the rider is on the bike and the run is live).
    virtual bool crashCounts() const = 0;
    /// Stunt meters and the ball count only while the run can still be cleared.
    virtual bool clearable() const = 0;
    /// The rider came off the bike.
    virtual void LevelFailed() = 0;
    /// Clears the level at once (a development key).
    virtual void LevelClear() = 0;
    /// The steel ball fell off its tray.
    virtual void ballLost() = 0;
    /// Seconds of wheelie the bike's meter adds to the run's total.
    virtual void addWheelieTime(float seconds) = 0;
    /// The rider picked up a coin worth `amount`.
    virtual void coinCollected(int amount) = 0;
    /// The ridden body, for props that hold its rotation; null before the rig is set.
    virtual Transform* riddenBody() const = 0;

private:
    RunPhase phase_ = RunPhase::Loading;
};

}  // namespace rr::game

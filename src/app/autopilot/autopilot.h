#pragma once
// A rider for headless runs: it reads the course ahead with ground rays and the bike's own motion, and
// rides through the keys a player would hold and the buttons a player would tap. It never touches a
// body, so a course it clears is a course a careful player can clear.
#include <optional>
#include <vector>

#include "app/autopilot/course_view.h"
#include "engine/core/runtime.h"
#include "game/core/bike_controls.h"

namespace rr::app {

/// How the autopilot rides.
struct RidingStyle {
    /// Fraction of the bike's top speed it rides at (0.5 to 1); rivals of different paces are recorded
    /// with it.
    float pace = 1;
    /// Carrying the steel ball: a lower top speed and gentler leans, so the ball stays on.
    bool gentle = false;
    /// Share of its usual speed the autopilot rides at where it lost the ball before (1: no loss here).
    float caution = 1;
};

/// Where the autopilot is in a back flip: started off a jump that flies long enough, turning with lean
/// back held until the bike comes round past the half turn, then done and levelling for the landing.
enum class FlipStage { None, Turning, Done };

/// What the autopilot decided, from what it saw.
struct RiderDecision {
    game::ControlState controls;
    bool jump = false;
    FlipStage flip = FlipStage::None;
};

/// The decision for one moment of a ride, `flip` being where the last decision left the flip; pure, so
/// it can be tested on made-up readings.
RiderDecision decide(const BikeReading& bike, const CourseAhead& ahead, const RidingStyle& style,
                     FlipStage flip = FlipStage::None);

/// A runtime service: while enabled it looks at the ride after every frame and sets the keys the next
/// frame's physics steps read. Turned off, it lets go of everything it held.
class Autopilot : public RuntimeService {
public:
    explicit Autopilot(Runtime& rt) : rt_(rt) {}

    void setEnabled(bool on);
    bool enabled() const { return enabled_; }
    void setStyle(const RidingStyle& s) { style_ = s; }
    const RidingStyle& style() const { return style_; }
    /// The last reading and decision, for traces and tests; empty while no bike is riding.
    const std::optional<BikeReading>& lastReading() const { return reading_; }
    const RiderDecision& lastDecision() const { return decision_; }
    const CourseAhead& lastView() const { return ahead_; }

    void endOfFrame() override;
    void sceneLoading(int buildIndex) override;

private:
    void apply(const game::ControlState& c);
    void tapPrompt();
    void tapJump();

    Runtime& rt_;
    bool enabled_ = false;
    RidingStyle style_;
    game::ControlState held_;
    std::optional<BikeReading> reading_;
    CourseAhead ahead_;
    RiderDecision decision_;
    int64_t lastJumpFrame_ = -1000;
    // Where the ball left the tray on this run's earlier tries, as a rider remembers a bad spot.
    void watchBall(const BikeReading& bike);
    float cautionAt(float z) const;
    std::vector<float> ballLosses_;
    std::optional<float> ballLeftAt_;
    bool ballWasIn_ = true;
    int failuresSeen_ = 0;
};

}  // namespace rr::app

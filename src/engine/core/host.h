#pragma once
#include "engine/core/runtime.h"

namespace rr {

/// Drives a runtime with a fixed real frame time (1/60 s by default): deterministic frames for tests,
/// scripts and the headless commands.
class HeadlessHost {
public:
    explicit HeadlessHost(Runtime& rt, double frameTime = 1.0 / 60.0) : rt_(rt), frameTime_(frameTime) {}
    void setFrameRate(double hz) { frameTime_ = 1.0 / hz; }
    double frameTime() const { return frameTime_; }
    void frame() { rt_.frame(frameTime_); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    /// Runs as many frames as `seconds` of real time take (rounded up).
    int seconds(double s);
    /// Runs frames until `pred` holds (checked after each frame); false when `maxSeconds` ran out first.
    template <class P>
    bool until(P pred, double maxSeconds) {
        int limit = framesFor(maxSeconds);
        for (int i = 0; i < limit; ++i) {
            frame();
            if (pred()) return true;
        }
        return false;
    }
    int framesFor(double s) const;

private:
    Runtime& rt_;
    double frameTime_;
};

}  // namespace rr

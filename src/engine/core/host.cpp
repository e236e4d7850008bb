/*
 * Turns a span of seconds into a count of fixed-length frames and runs them.
 */
#include "engine/core/host.h"

#include <cmath>

namespace rr {

// The small margin absorbs division error: 60.0000000001 gives 60 frames, not 61.
int HeadlessHost::framesFor(double s) const { return int(std::ceil(s / frameTime_ - 1e-9)); }

int HeadlessHost::seconds(double s) {
    int n = framesFor(s);
    frames(n);
    return n;
}

}  // namespace rr

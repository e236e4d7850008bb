/*
 * Advances animated values over time and runs the callbacks tied to them. A factory fills a core
 * with get and set functions and hands it to the manager; once a frame the manager adds the
 * elapsed time to the core's position and calls goTo, which picks the loop, eases the progress and
 * lets the core write its value. Handles share that core, so options set right after creation are
 * in place before the first step. Sequences are cores too, but they drive child cores on their own
 * clock instead of writing a value. Killing or finishing only sets flags, and the manager's list
 * is swept at the end of an update.
 */
#include "engine/core/tween.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/runtime.h"

namespace rr {

// ---------------------------------------------------------------- eases

namespace {
// Four parabolas of the same steepness, each shifted to its own low point. n1 is d1 squared, so
// the first piece reaches exactly 1 at t = 1 / d1. For t = 0.5 the second piece applies: t becomes
// about -0.0455, and 7.5625 * 0.00207 + 0.75 gives about 0.766.
float bounceOut(float t) {
    const float n1 = 7.5625f, d1 = 2.75f;
    if (t < 1 / d1) return n1 * t * t;
    if (t < 2 / d1) { t -= 1.5f / d1; return n1 * t * t + 0.75f; }
    if (t < 2.5 / d1) { t -= 2.25f / d1; return n1 * t * t + 0.9375f; }
    t -= 2.625f / d1;
    return n1 * t * t + 0.984375f;
}
}  // namespace

// Maps linear progress to eased progress. Only the Back eases read `s`, and the result may leave
// [0, 1] for Back and Elastic, so whatever applies it must cope with values outside that range.
float evaluateEase(Ease e, float t, float s) {
    // Resolved here rather than when the tween is made, so a core can keep Unset until it is
    // evaluated.
    if (e == Ease::Unset) e = kDefaultEase;
    const float pi = kPi;
    switch (e) {
        case Ease::Unset:
        case Ease::Linear: return t;
        case Ease::InSine: return 1 - std::cos(t * pi / 2);
        case Ease::OutSine: return std::sin(t * pi / 2);
        case Ease::InOutSine: return -(std::cos(pi * t) - 1) / 2;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
        case Ease::InOutQuad: return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.f) / 2;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: return 1 - std::pow(1 - t, 3.f);
        case Ease::InOutCubic: return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.f) / 2;
        case Ease::InQuart: return t * t * t * t;
        case Ease::OutQuart: return 1 - std::pow(1 - t, 4.f);
        case Ease::InOutQuart: return t < 0.5f ? 8 * t * t * t * t : 1 - std::pow(-2 * t + 2, 4.f) / 2;
        // The power alone gives 2^-10, about 0.001, at t = 0; the exact test makes the tween begin
        // on its start value. OutExpo needs the same at t = 1 to land on its end value.
        case Ease::InExpo: return t == 0 ? 0 : std::pow(2.f, 10 * t - 10);
        case Ease::OutExpo: return t == 1 ? 1 : 1 - std::pow(2.f, -10 * t);
        case Ease::InOutExpo:
            if (t == 0 || t == 1) return t;
            return t < 0.5f ? std::pow(2.f, 20 * t - 10) / 2 : (2 - std::pow(2.f, -20 * t + 10)) / 2;
        case Ease::InBack: return (s + 1) * t * t * t - s * t * t;
        // Works from the end, with u running from -1 to 0. With s = 1.70158 and t = 0.5, u is -0.5
        // and the result is 1 - 0.338 + 0.425, about 1.088, already past the end before settling
        // back to 1.
        case Ease::OutBack: {
            float u = t - 1;
            return 1 + (s + 1) * u * u * u + s * u * u;
        }
        case Ease::InOutBack: {
            float c2 = s * 1.525f;
            return t < 0.5f ? (std::pow(2 * t, 2.f) * ((c2 + 1) * 2 * t - c2)) / 2
                            : (std::pow(2 * t - 2, 2.f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
        }
        case Ease::InElastic: {
            if (t == 0 || t == 1) return t;
            const float c4 = 2 * pi / 3;
            return -std::pow(2.f, 10 * t - 10) * std::sin((t * 10 - 10.75f) * c4);
        }
        case Ease::OutElastic: {
            if (t == 0 || t == 1) return t;
            const float c4 = 2 * pi / 3;
            return std::pow(2.f, -10 * t) * std::sin((t * 10 - 0.75f) * c4) + 1;
        }
        case Ease::InOutElastic: {
            if (t == 0 || t == 1) return t;
            const float c5 = 2 * pi / 4.5f;
            return t < 0.5f ? -(std::pow(2.f, 20 * t - 10) * std::sin((20 * t - 11.125f) * c5)) / 2
                            : (std::pow(2.f, -20 * t + 10) * std::sin((20 * t - 11.125f) * c5)) / 2 + 1;
        }
        // The In form is the Out form turned around in both time and value; InOut squeezes one of
        // each into half the time and half the range. At t = 0.25 InOutBounce gives (1 -
        // bounceOut(0.5)) / 2, about 0.117.
        case Ease::InBounce: return 1 - bounceOut(1 - t);
        case Ease::OutBounce: return bounceOut(t);
        case Ease::InOutBounce: return t < 0.5f ? (1 - bounceOut(1 - 2 * t)) / 2 : (1 + bounceOut(2 * t - 1)) / 2;
    }
    return t;
}

// ---------------------------------------------------------------- cores

namespace detail {

// Times are sums of float durations; compare them with room for rounding.
constexpr double kTimeEpsilon = 1e-6;

// The delay counts once, ahead of the first loop, not once per loop: delay 1, duration 2 and 3
// loops make 7 seconds. Infinity keeps an endless tween from passing the end test in update, and
// tells complete() there is no end to jump to.
double TweenCore::totalDuration() const {
    if (loops < 0) return std::numeric_limits<double>::infinity();
    return delay + double(duration) * std::max(1, loops);
}

void TweenCore::goTo(double pos) {
    position = pos;
    // The position is stored even while waiting, since update adds the next step to it; nothing is
    // captured or applied yet.
    if (pos < delay) return;
    // Start values are read when the delay has passed, not when the tween is made, so changes to
    // the property in the meantime are picked up. The flag is set first and stays set, so later
    // loops reuse the same start values.
    if (!started) {
        started = true;
        startup();
        if (onStart) onStart();
    }
    double t = pos - delay;
    int loopIndex = 0;
    // Stays at 1 for a zero duration, which has nothing to divide by and goes straight to the end
    // value.
    double frac = 1;
    int n = loops < 0 ? -1 : std::max(1, loops);
    if (duration > 0) {
        // The end belongs to the last loop at full progress. With duration 2 and 3 loops, t = 6
        // would otherwise floor to loop 3 with progress 0 and snap back to the start; t = 5 takes
        // the other branch and gives loop 2, progress 0.5.
        if (n > 0 && t + kTimeEpsilon >= duration * n) {
            loopIndex = n - 1;
        } else {
            loopIndex = int(std::floor(t / duration));
            frac = (t - double(loopIndex) * duration) / duration;
        }
    } else if (n > 0) {
        loopIndex = n - 1;
    }
    // Loops count from 0, so odd ones run backward. Progress is flipped before easing, so the way
    // back retraces the same curve, and an even number of yoyo loops ends on the start value.
    bool reversed = loopType == LoopType::Yoyo && (loopIndex % 2 == 1);
    float lin = float(reversed ? 1 - frac : frac);
    apply(evaluateEase(ease, lin, overshoot), loopIndex);
    if (onUpdate) onUpdate();
}

// Interpolates up to four floats, of which only the first `dims` are used; the caller's get and
// set functions convert to and from the real type.
struct ValueTween : TweenCore {
    int dims = 1;
    bool shortestAngles = false;  // Euler rotation tweens: each angle takes the short way round
    std::function<TweenVec()> get;
    std::function<void(const TweenVec&)> set;
    TweenVec from{}, end{};

    void startup() override {
        from = get();
        // Rewrites the end so that plain interpolation takes the short way: from 350 to 10 the
        // difference is 20, so the end becomes 370 instead of turning back by 340.
        if (shortestAngles)
            for (int i = 0; i < dims; ++i) end[i] = from[i] + deltaAngle(from[i], end[i]);
    }
    void apply(float t, int loopIndex) override {
        TweenVec v{};
        // Incremental loops continue from where the last one ended: from 0 to 5, halfway through
        // loop 2, k is 2.5 and the value is 12.5. No clamp on k, so eases that overshoot carry
        // through.
        float k = t + (loopType == LoopType::Incremental ? float(loopIndex) : 0.f);
        for (int i = 0; i < dims; ++i) v[i] = from[i] + (end[i] - from[i]) * k;
        set(v);
    }
};

// Turns along one arc between two rotations instead of interpolating three angles. The loop index
// is ignored, so Incremental loops repeat like Restart.
struct QuatTween : TweenCore {
    // Not owned. The code that advances a tween checks targetAlive() before goTo, so the pointer
    // is used only while the object's Life says it is alive.
    Transform* target = nullptr;
    Quat from, to;
    void startup() override { from = target->localRotation(); }
    void apply(float t, int) override { target->setLocalRotation(slerpUnclamped(t)); }
    Quat slerpUnclamped(float t) const {
        // Back eases step past 1; extrapolate along the same great circle.
        if (t >= 0 && t <= 1) return slerp(from, to, t);
        float a = angle(from, to);
        // The whole turn from start to end. Applied once more it gives a rotation one full step
        // beyond `to`, so t = 1.1 is a slerp of 0.1 from `to` toward that point; below 0 the
        // inverse does the same behind `from`.
        Quat delta = to * from.inverse();
        (void)a;
        if (t > 1) return slerp(to, delta * to, t - 1);
        return slerp(from, delta.inverse() * from, -t);
    }
};

// Picks all its random offsets once at start, then walks through them in straight segments, so
// looping repeats the same shake.
struct ShakeTween : TweenCore {
    std::function<Vec3()> get;
    std::function<void(const Vec3&)> set;
    Random* random = nullptr;
    Vec3 strength;
    int vibrato = 10;
    float randomness = 90;
    bool snapping = false;
    bool fadeOut = true;
    Vec3 origin;
    std::vector<Vec3> points;  // offsets from the origin; first and last are zero

    void startup() override {
        origin = get();
        // Vibrato is swings per second: 10 over 0.5 seconds makes 5 segments and 6 points. At
        // least two segments are kept, so there is one offset between the zero ends, and apply has
        // a segment to index even with a zero duration.
        int n = std::max(2, int(double(vibrato) * duration));
        points.assign(size_t(n) + 1, Vec3{});
        Vec3 dir = Vec3{random->range(-1.f, 1.f), random->range(-1.f, 1.f), random->range(-1.f, 1.f)}.normalized();
        if (dir.sqrLength() == 0) dir = Vec3::up();
        // Scales the jitter from 0 to 1. Randomness 0 gives pure back-and-forth along one line; 90
        // gives sin(45 degrees), about 0.71.
        float spread = std::sin(std::clamp(randomness, 0.f, 180.f) * kDeg2Rad * 0.5f);
        // Skips the first and last points, which stay zero so the shake starts and ends at the
        // origin.
        for (int i = 1; i < n; ++i) {
            // Each shake swings back across the origin, turned by up to `randomness` degrees.
            Vec3 jitter{random->range(-1.f, 1.f), random->range(-1.f, 1.f), random->range(-1.f, 1.f)};
            dir = (-dir + jitter * spread).normalized();
            // Jitter can cancel the direction; a fallback keeps this point from having no offset.
            if (dir.sqrLength() == 0) dir = Vec3::up();
            // Shrinks linearly toward the end: with 5 segments the offsets are scaled by 0.8, 0.6,
            // 0.4 and 0.2.
            float fade = fadeOut ? float(n - i) / float(n) : 1.f;
            Vec3 p = scale(dir, strength) * fade;
            if (snapping) p = {std::round(p.x), std::round(p.y), std::round(p.z)};
            points[size_t(i)] = p;
        }
    }
    void apply(float t, int) override {
        // Clamped because an overshooting ease would index outside the points.
        float f = std::clamp(t, 0.f, 1.f) * float(points.size() - 1);
        // At t = 1 with 6 points, f is 5 but the last segment starts at 4; the limit leaves a
        // fraction of 1, which lands on the final zero offset.
        size_t i = std::min(size_t(f), points.size() - 2);
        Vec3 p = lerpUnclamped(points[i], points[i + 1], f - float(i));
        Vec3 v = origin + p;
        // Rounded points are not enough: the positions between them, and the origin itself, can
        // still be fractional.
        if (snapping) v = {std::round(v.x), std::round(v.y), std::round(v.z)};
        set(v);
    }
};

// A timeline that overrides goTo completely, so its own ease, startup and apply play no part.
// `duration` is the length of one loop and grows as items are placed.
struct SequenceCore : TweenCore {
    // Holds either a callback or a tween. A non-empty callback is what marks the first kind, and
    // `fired` belongs to it alone.
    struct Item {
        double at = 0;
        std::shared_ptr<TweenCore> tween;
        std::function<void()> callback;
        bool fired = false;
    };
    std::vector<Item> items;  // kept sorted by `at`, insertion order among equals
    // Start time of the last appended tween, where join places the next one.
    double lastStart = 0;
    int currentLoop = 0;

    void place(Item it) {
        // Inserting after equal times keeps the order in which items were added, and with it the
        // order in which they run.
        auto pos = std::upper_bound(items.begin(), items.end(), it.at, [](double a, const Item& b) { return a < b.at; });
        items.insert(pos, std::move(it));
    }
    void extendTo(double end) { duration = std::max(duration, end); }

    // Brings the items to `local` seconds within the current loop, in time order, so when two
    // children write the same property the later one has the last word. Children follow this clock
    // alone; their own pause and time scale flags are not read here.
    void process(double local, bool reversed) {
        for (auto& it : items) {
            if (it.callback) {
                // Callbacks fire once per forward pass and stay silent on backward ones. The test
                // is "reached", not "equal", so a long frame that jumps over several still fires
                // them in order.
                if (!reversed && !it.fired && local + kTimeEpsilon >= it.at) {
                    it.fired = true;
                    it.callback();
                }
                continue;
            }
            TweenCore& c = *it.tween;
            if (c.killed) continue;
            if (!c.targetAlive()) {
                c.killed = true;
                continue;
            }
            // A child not reached yet is left alone, so it reads its start value only when its
            // turn comes. Going backward, a started child is still visited and sent to position 0,
            // otherwise a frame that jumps over its start would leave it partway.
            if (local + kTimeEpsilon < it.at && !(reversed && c.started)) continue;
            double childPos = std::max(0.0, local - it.at);
            double total = c.totalDuration();
            bool atEnd = childPos + kTimeEpsilon >= total;
            // Also runs for children that already finished, holding them at their end. The
            // position is capped at the child's total, so time past its end has no effect.
            c.goTo(std::min(childPos, total));
            // The complete flag makes onComplete fire once per forward pass.
            if (atEnd && !c.complete && !reversed) {
                c.complete = true;
                if (c.onComplete) c.onComplete();
            }
        }
    }
    // Readies the items for another loop. `started` is kept on purpose: children replay from their
    // first captured start values and do not fire onStart again.
    void rewindChildren() {
        for (auto& it : items) {
            it.fired = false;
            if (it.tween) it.tween->complete = false;
        }
    }

    void goTo(double pos) override {
        position = pos;
        if (pos < delay) return;
        if (!started) {
            started = true;
            if (onStart) onStart();
        }
        double t = pos - delay;
        int n = loops < 0 ? -1 : std::max(1, loops);
        int loopIndex = 0;
        double local = t;
        if (duration > 0) {
            if (n > 0 && t + kTimeEpsilon >= duration * n) {
                loopIndex = n - 1;
                local = duration;
            } else {
                loopIndex = int(std::floor(t / duration));
                local = t - double(loopIndex) * duration;
            }
        }
        // A long frame can cross several loops. With duration 1, going from 0.9 to 2.2 finishes
        // loop 0, runs loop 1 to its end, then places loop 2 at 0.2, so no callback is lost.
        while (currentLoop < loopIndex) {
            // Finish the loop we were in before starting the next one.
            bool rev = loopType == LoopType::Yoyo && currentLoop % 2 == 1;
            // A backward loop ends at time 0, a forward one at the full duration.
            process(rev ? 0 : duration, rev);
            rewindChildren();
            ++currentLoop;
        }
        bool reversed = loopType == LoopType::Yoyo && loopIndex % 2 == 1;
        process(reversed ? duration - local : local, reversed);
        if (onUpdate) onUpdate();
    }
};

}  // namespace detail

// ---------------------------------------------------------------- handles

Tween& Tween::setEase(Ease e, float overshoot) {
    if (c_) {
        c_->ease = e;
        c_->overshoot = overshoot;
    }
    return *this;
}
Tween& Tween::setDelay(float s) {
    if (c_) c_->delay = std::max(0.f, s);
    return *this;
}
Tween& Tween::setLoops(int loops, LoopType type) {
    if (c_) {
        // Zero means a single play; a negative count means endless.
        c_->loops = loops == 0 ? 1 : loops;
        c_->loopType = type;
    }
    return *this;
}
Tween& Tween::setIgnoreTimeScale(bool ignore) {
    if (c_) c_->ignoreTimeScale = ignore;
    return *this;
}
Tween& Tween::onComplete(std::function<void()> f) {
    // Replaces the earlier callback rather than adding to it. On a delayedCall handle this is the
    // very function waiting to run.
    if (c_) c_->onComplete = std::move(f);
    return *this;
}
Tween& Tween::onUpdate(std::function<void()> f) {
    if (c_) c_->onUpdate = std::move(f);
    return *this;
}
Tween& Tween::onStart(std::function<void()> f) {
    if (c_) c_->onStart = std::move(f);
    return *this;
}
// Leaves the property where it is and skips onComplete; the manager drops the core in its next
// update.
void Tween::kill() {
    if (c_) c_->killed = true;
}
void Tween::complete() {
    if (!c_ || c_->killed || c_->complete) return;
    double total = c_->totalDuration();
    // An endless tween has no end value, so completing it just stops it, without the callback.
    if (std::isinf(total)) {
        c_->killed = true;
        return;
    }
    if (c_->targetAlive()) c_->goTo(total);
    // Set before the callback, so calling complete() again from inside it returns at once.
    c_->complete = true;
    // Asked again because goTo runs setters and callbacks that may have destroyed the target.
    if (c_->onComplete && c_->targetAlive()) c_->onComplete();
}
void Tween::pause(bool p) {
    if (c_) c_->paused = p;
}

Sequence::Sequence(std::shared_ptr<detail::SequenceCore> c) : Tween(std::move(c)) {}
// Needs a handle that holds a core: unlike the plain tween setters, the building methods do not
// accept a default-constructed handle.
detail::SequenceCore& Sequence::seq() const { return static_cast<detail::SequenceCore&>(*c_); }

Sequence& Sequence::insert(float at, Tween t) {
    auto& s = seq();
    auto core = t.core();
    if (!core) return *this;
    // From here the sequence's item keeps the core alive and advances it; the manager sees the
    // flag, skips the core and drops it from its list.
    core->inSequence = true;
    s.place({at, core, nullptr, false});
    // Measured now, so set the tween's delay and loops before placing it; later changes do not
    // lengthen the timeline.
    s.extendTo(at + core->totalDuration());
    return *this;
}
Sequence& Sequence::append(Tween t) {
    auto& s = seq();
    // Must be taken before insert extends the duration. After appending 2 s and 1 s it is 2, so a
    // joined 3 s tween also starts at 2 and the timeline grows to 5.
    s.lastStart = s.duration;
    return insert(s.duration, std::move(t));
}
Sequence& Sequence::join(Tween t) { return insert(float(seq().lastStart), std::move(t)); }
Sequence& Sequence::appendInterval(float seconds) {
    // Only moves the end. lastStart stays, so a join after an interval still lines up with the
    // last appended tween.
    seq().duration += seconds;
    return *this;
}
Sequence& Sequence::prependInterval(float seconds) {
    auto& s = seq();
    // Shifting all items by the same amount keeps them sorted.
    for (auto& it : s.items) it.at += seconds;
    s.lastStart += seconds;
    s.duration += seconds;
    return *this;
}
Sequence& Sequence::appendCallback(std::function<void()> f) { return insertCallback(seq().duration, std::move(f)); }
// `f` must hold a function, since an item without one is treated as a tween. The timeline is
// stretched to `at` so that playback reaches it.
Sequence& Sequence::insertCallback(float at, std::function<void()> f) {
    seq().place({at, nullptr, std::move(f), false});
    seq().extendTo(at);
    return *this;
}

// ---------------------------------------------------------------- manager

Tween TweenManager::add(std::shared_ptr<detail::TweenCore> c) {
    tweens_.push_back(c);
    return Tween(std::move(c));
}

void TweenManager::update(float scaledDelta, float realDelta) {
    // Fixed before the loop: tweens added by callbacks during this update get their first step in
    // the next one.
    size_t n = tweens_.size();
    bool anyDone = false;
    for (size_t i = 0; i < n; ++i) {
        detail::TweenCore* c = tweens_[i].get();  // stays alive: nothing is erased during the loop
        if (c->killed || c->complete || c->inSequence) {
            anyDone = true;
            continue;
        }
        if (!c->targetAlive()) {
            c->killed = true;
            anyDone = true;
            continue;
        }
        // Comes after the target check, so a paused tween whose target is gone is still removed.
        if (c->paused) continue;
        double pos = c->position + (c->ignoreTimeScale ? realDelta : scaledDelta);
        double total = c->totalDuration();
        // Time beyond the end is dropped: at 0.98 of 1 second, a step of 0.03 goes to exactly 1. A
        // zero-duration tween finishes on its first update.
        if (pos + detail::kTimeEpsilon >= total) {
            c->goTo(total);
            c->complete = true;
            anyDone = true;
            if (c->onComplete && c->targetAlive()) c->onComplete();
        } else {
            c->goTo(pos);
        }
    }
    if (anyDone)
        tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(),
                                     [](auto& c) { return c->killed || c->complete || c->inSequence; }),
                      tweens_.end());
}

// Counts paused tweens, and a sequence as one; cores already flagged but not yet swept are left
// out.
size_t TweenManager::activeCount() const {
    return size_t(std::count_if(tweens_.begin(), tweens_.end(),
                                [](auto& c) { return !c->killed && !c->complete && !c->inSequence; }));
}

void TweenManager::killTarget(const void* targetId) {
    // Only flags, so it can be called from a callback while update is walking the list. Ids are
    // compared as plain addresses.
    for (auto& c : tweens_)
        if (c->targetId == targetId) c->killed = true;
}

Tween TweenManager::valueTween(const Object* owner, const void* targetId, int dims, std::function<TweenVec()> get,
                               std::function<void(const TweenVec&)> set, TweenVec end, float duration) {
    auto c = std::make_shared<detail::ValueTween>();
    // Without an owner the tween counts as having a live target for good, so whatever get and set
    // refer to must outlive it.
    if (owner) c->targetLife = owner->life();
    c->targetId = targetId ? targetId : owner;
    c->dims = dims;
    c->get = std::move(get);
    c->set = std::move(set);
    c->end = end;
    c->duration = std::max(0.f, duration);
    return add(std::move(c));
}

// A bare core that applies nothing. The wait is its duration, so setDelay on the handle adds to
// it, and `fn` never runs if the owner is destroyed first.
Tween TweenManager::delayedCall(const Object* owner, float delay, std::function<void()> fn, bool ignoreTimeScale) {
    auto c = std::make_shared<detail::TweenCore>();
    if (owner) c->targetLife = owner->life();
    c->targetId = owner;
    c->duration = std::max(0.f, delay);
    c->ease = Ease::Linear;
    c->ignoreTimeScale = ignoreTimeScale;
    c->onComplete = std::move(fn);
    return add(std::move(c));
}

Sequence TweenManager::sequence(const Object* owner) {
    auto c = std::make_shared<detail::SequenceCore>();
    if (owner) c->targetLife = owner->life();
    c->targetId = owner;
    c->ease = Ease::Linear;
    // Pushed directly because add() returns a plain Tween handle, while the building methods need
    // a Sequence.
    tweens_.push_back(c);
    return Sequence(std::move(c));
}

Tween TweenManager::shake(const Object* owner, const void* targetId, std::function<Vec3()> get,
                          std::function<void(const Vec3&)> set, float duration, Vec3 strength, int vibrato,
                          float randomness, bool snapping, bool fadeOut) {
    auto c = std::make_shared<detail::ShakeTween>();
    if (owner) c->targetLife = owner->life();
    c->targetId = targetId ? targetId : owner;
    c->get = std::move(get);
    c->set = std::move(set);
    c->random = &rt_.random();
    c->duration = std::max(0.f, duration);
    // Keeps the swings evenly spaced; the default ease would crowd them toward the start.
    c->ease = Ease::Linear;
    c->strength = strength;
    c->vibrato = vibrato;
    c->randomness = randomness;
    c->snapping = snapping;
    c->fadeOut = fadeOut;
    return add(std::move(c));
}

// ---------------------------------------------------------------- transform tweens

namespace {
TweenManager& managerOf(Transform& t) { return t.gameObject().runtime().tweens(); }

Tween axisTween(Transform& t, bool local, int axis, float to, float duration) {
    Transform* tr = &t;
    return managerOf(t).to<float>(
        &t.gameObject(), &t, [tr, local, axis] { return (local ? tr->localPosition() : tr->position())[axis]; },
        [tr, local, axis](const float& v) {
            // Reads the whole vector again on each step and changes one component, so tweens on
            // different axes of one transform can run together.
            Vec3 p = local ? tr->localPosition() : tr->position();
            p[axis] = v;
            local ? tr->setLocalPosition(p) : tr->setPosition(p);
        },
        to, duration);
}

// Builds the core by hand because valueTween has no way to set shortestAngles. In FastBeyond360
// mode the end angles stay as given, so 0 to 720 makes two full turns.
Tween rotateTween(Transform& t, bool local, Vec3 to, float duration, RotateMode mode) {
    Transform* tr = &t;
    auto c = std::make_shared<detail::ValueTween>();
    c->targetLife = t.gameObject().life();
    c->targetId = &t;
    c->dims = 3;
    c->shortestAngles = mode == RotateMode::Fast;
    c->get = [tr, local] {
        Vec3 e = local ? tr->localEulerAngles() : tr->eulerAngles();
        return TweenVec{e.x, e.y, e.z, 0};
    };
    c->set = [tr, local](const TweenVec& v) {
        Quat q = Quat::euler(v[0], v[1], v[2]);
        local ? tr->setLocalRotation(q) : tr->setRotation(q);
    };
    c->end = {to.x, to.y, to.z, 0};
    c->duration = std::max(0.f, duration);
    return managerOf(t).add(std::move(c));
}
}  // namespace

Tween doMove(Transform& t, Vec3 to, float duration) {
    Transform* tr = &t;
    return managerOf(t).to<Vec3>(
        &t.gameObject(), &t, [tr] { return tr->position(); }, [tr](const Vec3& v) { tr->setPosition(v); }, to,
        duration);
}
Tween doMoveX(Transform& t, float to, float d) { return axisTween(t, false, 0, to, d); }
Tween doMoveY(Transform& t, float to, float d) { return axisTween(t, false, 1, to, d); }
Tween doMoveZ(Transform& t, float to, float d) { return axisTween(t, false, 2, to, d); }
Tween doLocalMove(Transform& t, Vec3 to, float duration) {
    Transform* tr = &t;
    return managerOf(t).to<Vec3>(
        &t.gameObject(), &t, [tr] { return tr->localPosition(); }, [tr](const Vec3& v) { tr->setLocalPosition(v); },
        to, duration);
}
Tween doLocalMoveX(Transform& t, float to, float d) { return axisTween(t, true, 0, to, d); }
Tween doLocalMoveY(Transform& t, float to, float d) { return axisTween(t, true, 1, to, d); }
Tween doLocalMoveZ(Transform& t, float to, float d) { return axisTween(t, true, 2, to, d); }
Tween doScale(Transform& t, Vec3 to, float duration) {
    Transform* tr = &t;
    return managerOf(t).to<Vec3>(
        &t.gameObject(), &t, [tr] { return tr->localScale(); }, [tr](const Vec3& v) { tr->setLocalScale(v); }, to,
        duration);
}
Tween doRotate(Transform& t, Vec3 to, float d, RotateMode m) { return rotateTween(t, false, to, d, m); }
Tween doLocalRotate(Transform& t, Vec3 to, float d, RotateMode m) { return rotateTween(t, true, to, d, m); }
Tween doLocalRotateQuaternion(Transform& t, Quat to, float duration) {
    auto c = std::make_shared<detail::QuatTween>();
    c->targetLife = t.gameObject().life();
    c->targetId = &t;
    c->target = &t;
    c->to = to;
    c->duration = std::max(0.f, duration);
    return managerOf(t).add(std::move(c));
}
Tween doShakePosition(Transform& t, float duration, Vec3 strength, int vibrato, float randomness, bool snapping,
                      bool fadeOut) {
    Transform* tr = &t;
    // Works on the local position, so the shake moves along with a moving parent. Each step writes
    // the start position plus an offset, which overwrites other local position changes made while
    // it runs.
    return managerOf(t).shake(
        &t.gameObject(), &t, [tr] { return tr->localPosition(); }, [tr](const Vec3& v) { tr->setLocalPosition(v); },
        duration, strength, vibrato, randomness, snapping, fadeOut);
}

}  // namespace rr

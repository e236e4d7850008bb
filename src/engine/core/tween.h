#pragma once
// Tweens: a property animated to an end value over a duration, with an ease, delay, loops, and a
// choice of scaled or real time; sequences that place tweens and callbacks on one timeline; shakes.
// A tween whose target object is destroyed dies quietly, without its completion callback.
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace rr {

class Runtime;
class Transform;
class Random;

enum class Ease {
    Unset,
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InExpo, OutExpo, InOutExpo,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};
/// The ease a tween gets when none is set, as in the tweening library the game was designed with.
inline constexpr Ease kDefaultEase = Ease::OutQuad;
/// Eased progress for t in [0, 1]; Back eases overshoot by `overshoot` (1.70158 is the classic amount).
float evaluateEase(Ease e, float t, float overshoot = 1.70158f);

enum class LoopType { Restart, Yoyo, Incremental };
enum class RotateMode { Fast, FastBeyond360 };

using TweenVec = std::array<float, 4>;

namespace detail {
struct TweenCore {
    virtual ~TweenCore() = default;
    std::shared_ptr<Life> targetLife;  // null: no target
    const void* targetId = nullptr;
    double duration = 0;
    double delay = 0;
    Ease ease = Ease::Unset;
    float overshoot = 1.70158f;
    int loops = 1;  // -1 forever
    LoopType loopType = LoopType::Restart;
    bool ignoreTimeScale = false;
    bool inSequence = false;
    bool started = false;   // start values captured
    bool complete = false;
    bool killed = false;
    bool paused = false;
    double position = 0;    // time since start, delay included
    std::function<void()> onStart, onUpdate, onComplete;

    bool targetAlive() const { return !targetLife || targetLife->alive; }
    double totalDuration() const;  // infinity for endless loops
    /// Moves to `pos` seconds since start and applies the property; fires onStart and onUpdate.
    virtual void goTo(double pos);
    /// Captures start values (when the delay has passed, or when a sequence first reaches the tween).
    virtual void startup() {}
    /// Applies eased progress `t` of loop `loopIndex` (loop direction already resolved).
    virtual void apply(float /*t*/, int /*loopIndex*/) {}
    virtual void rewind() { started = false; complete = false; }
};
}  // namespace detail

/// A handle to a tween; copies share the tween. Setters return the handle so calls chain.
class Tween {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<detail::TweenCore> c) : c_(std::move(c)) {}
    Tween& setEase(Ease e, float overshoot = 1.70158f);
    Tween& setDelay(float seconds);
    Tween& setLoops(int loops, LoopType type = LoopType::Restart);
    /// Run on real time, unaffected by the time scale (pause included).
    Tween& setIgnoreTimeScale(bool ignore = true);
    Tween& onComplete(std::function<void()> f);
    Tween& onUpdate(std::function<void()> f);
    Tween& onStart(std::function<void()> f);
    void kill();
    /// Jumps to the end, applies the end value and fires the completion callback.
    void complete();
    void pause(bool p = true);
    bool active() const { return c_ && !c_->killed && !c_->complete; }
    bool isComplete() const { return c_ && c_->complete; }
    double duration() const { return c_ ? c_->duration : 0; }
    double elapsed() const { return c_ ? c_->position : 0; }
    const std::shared_ptr<detail::TweenCore>& core() const { return c_; }

protected:
    std::shared_ptr<detail::TweenCore> c_;
};

namespace detail {
struct SequenceCore;
}

/// Tweens and callbacks on one timeline.
class Sequence : public Tween {
public:
    Sequence() = default;
    explicit Sequence(std::shared_ptr<detail::SequenceCore> c);
    /// Places the tween at the end of the timeline.
    Sequence& append(Tween t);
    /// Places the tween at the start of the last appended or joined tween.
    Sequence& join(Tween t);
    Sequence& insert(float at, Tween t);
    Sequence& appendInterval(float seconds);
    Sequence& prependInterval(float seconds);
    Sequence& appendCallback(std::function<void()> f);
    Sequence& insertCallback(float at, std::function<void()> f);

private:
    detail::SequenceCore& seq() const;
};

/// Owns the running tweens of a runtime and advances them once a frame.
class TweenManager {
public:
    explicit TweenManager(Runtime& rt) : rt_(rt) {}
    void update(float scaledDelta, float realDelta);
    size_t activeCount() const;
    /// Kills every tween on this target (a transform, a component...).
    void killTarget(const void* targetId);
    void clear() { tweens_.clear(); }

    /// Generic value tween: `get` reads the start value when the tween starts, `set` applies each frame.
    template <class T>
    Tween to(const Object* owner, const void* targetId, std::function<T()> get, std::function<void(const T&)> set,
             T end, float duration);
    /// A tween of a value to itself used as a timer: `fn` runs after `delay` seconds.
    Tween delayedCall(const Object* owner, float delay, std::function<void()> fn, bool ignoreTimeScale = false);
    Sequence sequence(const Object* owner = nullptr);
    /// Shakes a vector property around its value at start, ending back on it.
    Tween shake(const Object* owner, const void* targetId, std::function<Vec3()> get,
                std::function<void(const Vec3&)> set, float duration, Vec3 strength, int vibrato, float randomness,
                bool snapping, bool fadeOut);

    Tween add(std::shared_ptr<detail::TweenCore> c);

private:
    Tween valueTween(const Object* owner, const void* targetId, int dims, std::function<TweenVec()> get,
                     std::function<void(const TweenVec&)> set, TweenVec end, float duration);
    Runtime& rt_;
    std::vector<std::shared_ptr<detail::TweenCore>> tweens_;
};

namespace detail {
template <class T>
struct VecTraits;
template <>
struct VecTraits<float> {
    static constexpr int dims = 1;
    static TweenVec to(float v) { return {v, 0, 0, 0}; }
    static float from(const TweenVec& a) { return a[0]; }
};
template <>
struct VecTraits<Vec2> {
    static constexpr int dims = 2;
    static TweenVec to(Vec2 v) { return {v.x, v.y, 0, 0}; }
    static Vec2 from(const TweenVec& a) { return {a[0], a[1]}; }
};
template <>
struct VecTraits<Vec3> {
    static constexpr int dims = 3;
    static TweenVec to(Vec3 v) { return {v.x, v.y, v.z, 0}; }
    static Vec3 from(const TweenVec& a) { return {a[0], a[1], a[2]}; }
};
template <>
struct VecTraits<Color> {
    static constexpr int dims = 4;
    static TweenVec to(Color c) { return {c.r, c.g, c.b, c.a}; }
    static Color from(const TweenVec& a) { return {a[0], a[1], a[2], a[3]}; }
};
}  // namespace detail

template <class T>
Tween TweenManager::to(const Object* owner, const void* targetId, std::function<T()> get,
                       std::function<void(const T&)> set, T end, float duration) {
    using Tr = detail::VecTraits<T>;
    return valueTween(
        owner, targetId, Tr::dims, [get = std::move(get)] { return Tr::to(get()); },
        [set = std::move(set)](const TweenVec& v) { set(Tr::from(v)); }, Tr::to(end), duration);
}

// Tweens of a transform (the tween's target is the transform's object).
Tween doMove(Transform& t, Vec3 to, float duration);
Tween doMoveX(Transform& t, float to, float duration);
Tween doMoveY(Transform& t, float to, float duration);
Tween doMoveZ(Transform& t, float to, float duration);
Tween doLocalMove(Transform& t, Vec3 to, float duration);
Tween doLocalMoveX(Transform& t, float to, float duration);
Tween doLocalMoveY(Transform& t, float to, float duration);
Tween doLocalMoveZ(Transform& t, float to, float duration);
Tween doScale(Transform& t, Vec3 to, float duration);
inline Tween doScale(Transform& t, float to, float duration) { return doScale(t, Vec3{to, to, to}, duration); }
Tween doRotate(Transform& t, Vec3 eulerTo, float duration, RotateMode mode = RotateMode::Fast);
Tween doLocalRotate(Transform& t, Vec3 eulerTo, float duration, RotateMode mode = RotateMode::Fast);
Tween doLocalRotateQuaternion(Transform& t, Quat to, float duration);
Tween doShakePosition(Transform& t, float duration, Vec3 strength, int vibrato = 10, float randomness = 90,
                      bool snapping = false, bool fadeOut = true);
inline Tween doShakePosition(Transform& t, float duration, float strength, int vibrato = 10, float randomness = 90,
                             bool snapping = false, bool fadeOut = true) {
    return doShakePosition(t, duration, Vec3{strength, strength, strength}, vibrato, randomness, snapping, fadeOut);
}

}  // namespace rr

#pragma once
// Timed routines on C++20 coroutines. A routine belongs to a component: it stops when that
// component's object is deactivated or destroyed, or when stopped by its handle.
//
//   rr::Routine LevelManager::countdown() {
//       co_await rr::waitSeconds(3);        // scaled time: frozen while paused
//       co_await rr::waitRealSeconds(1);    // real time
//       co_await rr::nextFrame();
//   }
//   startRoutine(countdown());
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace rr {

class Component;
class Runtime;
class RoutineScheduler;

namespace detail {
struct RoutineEntry;
RoutineEntry* currentRoutineEntry();
}  // namespace detail

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() noexcept {}
    };

    struct promise_type {
        std::coroutine_handle<> continuation;  // the routine that awaits this one, if nested
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = o.h_;
            o.h_ = nullptr;
        }
        return *this;
    }
    ~Routine() {
        if (h_) h_.destroy();
    }
    explicit operator bool() const { return bool(h_); }

    /// Awaiting a routine from another runs it to its end as a step of the outer one.
    struct NestedAwaiter;
    NestedAwaiter operator co_await() &&;

    Handle handle() const { return h_; }

private:
    explicit Routine(Handle h) : h_(h) {}
    Handle h_ = nullptr;
};

struct Routine::NestedAwaiter {
    Routine child;
    bool await_ready() noexcept { return !child.h_ || child.h_.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept;
    void await_resume() noexcept {}
};
inline Routine::NestedAwaiter Routine::operator co_await() && { return NestedAwaiter{std::move(*this)}; }

/// Identifies a started routine so it can be stopped.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

enum class WaitKind { None, ScaledSeconds, RealSeconds, NextFrame, EndOfFrame, PhysicsStep, Until };

namespace detail {
struct WaitAwaiter {
    WaitKind kind;
    double seconds = 0;
    std::function<bool()> predicate;
    bool await_ready() noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) noexcept;
    void await_resume() noexcept {}
};
}  // namespace detail

/// Resumes once this many seconds of scaled time have passed (never in the frame it was asked).
inline detail::WaitAwaiter waitSeconds(double s) { return {WaitKind::ScaledSeconds, s, {}}; }
/// Resumes once this many real (unscaled) seconds have passed.
inline detail::WaitAwaiter waitRealSeconds(double s) { return {WaitKind::RealSeconds, s, {}}; }
/// Resumes after the frame updates of the next frame.
inline detail::WaitAwaiter nextFrame() { return {WaitKind::NextFrame, 0, {}}; }
/// Resumes at the end of the current frame.
inline detail::WaitAwaiter endOfFrame() { return {WaitKind::EndOfFrame, 0, {}}; }
/// Resumes after the next physics step and its callbacks.
inline detail::WaitAwaiter nextPhysicsStep() { return {WaitKind::PhysicsStep, 0, {}}; }
/// Resumes in the first frame (after updates) in which the predicate holds.
inline detail::WaitAwaiter waitUntil(std::function<bool()> p) { return {WaitKind::Until, 0, std::move(p)}; }

namespace detail {
struct RoutineEntry {
    uint64_t id = 0;
    Component* owner = nullptr;
    RoutineScheduler* scheduler = nullptr;
    Routine root;
    std::coroutine_handle<> top;  // innermost suspended coroutine
    WaitKind kind = WaitKind::None;
    double until = 0;
    int64_t sinceFrame = 0;
    int64_t sinceStep = 0;
    std::function<bool()> predicate;
    bool done = false;
    bool killed = false;
    bool running = false;
};
}  // namespace detail

/// Runs every routine of a runtime; the runtime calls the resume phases from its frame loop.
class RoutineScheduler {
public:
    explicit RoutineScheduler(Runtime& rt) : rt_(rt) {}
    ~RoutineScheduler();
    RoutineHandle start(Component& owner, Routine r);
    void stop(RoutineHandle h);
    void stopAll(const Component& owner);
    bool running(RoutineHandle h) const;
    size_t count() const;

    /// Frame phase after updates: next-frame, time and predicate waits.
    void resumeFrameWaits();
    void resumeEndOfFrame();
    void resumePhysicsStep();

    Runtime& runtime() { return rt_; }

private:
    friend struct detail::WaitAwaiter;
    void resume(detail::RoutineEntry& e);
    template <class Pred>
    void resumeWhere(Pred p);
    void compact();

    Runtime& rt_;
    std::vector<std::unique_ptr<detail::RoutineEntry>> entries_;
    uint64_t nextId_ = 1;
    int depth_ = 0;
};

}  // namespace rr

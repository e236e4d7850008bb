/*
 * Runs coroutines from a list of entries, each holding the outermost routine and the innermost
 * suspended frame. A started routine runs at once up to its first wait; the awaiter notes on the
 * entry what it waits for, and the resume phases continue the entries whose condition has come
 * true. The thread-local current entry tells an awaiter which routine it is suspending, so it is
 * set around the resume call. Finished entries stay in the list until no resume is on the stack,
 * and are erased then.
 */
#include "engine/core/routine.h"

#include <algorithm>
#include <cassert>

#include <fmt/format.h>

#include "engine/core/runtime.h"

namespace rr {

namespace detail {
namespace {
thread_local RoutineEntry* tCurrent = nullptr;
}
RoutineEntry* currentRoutineEntry() { return tCurrent; }

void WaitAwaiter::await_suspend(std::coroutine_handle<> h) noexcept {
    RoutineEntry* e = tCurrent;
    assert(e && "waits are only for routines started with startRoutine");
    const Time& t = e->scheduler->runtime().time();
    // The frame that suspended may be deep in a nested chain. Resuming it directly continues
    // there, without passing through its parents.
    e->top = h;
    e->kind = kind;
    // The counters record when the wait began: one begun in frame 10 is passed over by
    // resumeFrameWaits until frameCount reads 11, even with a wait of zero seconds.
    e->sinceFrame = t.frameCount;
    e->sinceStep = t.physicsStepCount;
    if (kind == WaitKind::ScaledSeconds) e->until = t.time + seconds;
    if (kind == WaitKind::RealSeconds) e->until = t.unscaledTime + seconds;
    e->predicate = std::move(predicate);
}
}  // namespace detail

std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    detail::RoutineEntry* e = detail::tCurrent;
    // A nested routine has ended. Returning the parent's handle continues the parent inside the
    // same resume call, so no scheduler phase passes in between.
    if (auto cont = h.promise().continuation) {
        e->top = cont;
        return cont;
    }
    // Only marks the end; resume() frees the frames once the no-op coroutine has handed control
    // back to it.
    e->done = true;
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::NestedAwaiter::await_suspend(std::coroutine_handle<> parent) noexcept {
    detail::RoutineEntry* e = detail::tCurrent;
    // The child is still at its initial suspend. Returning its handle starts it, and the
    // continuation leads back to the parent when it ends.
    child.h_.promise().continuation = parent;
    e->top = child.h_;
    return child.h_;
}

RoutineScheduler::~RoutineScheduler() {
    for (auto& e : entries_) e->killed = true;
    entries_.clear();
}

RoutineHandle RoutineScheduler::start(Component& owner, Routine r) {
    if (!r) return {};
    if (!owner.gameObject().activeInHierarchy()) {
        rt_.log().error(fmt::format("Routine couldn't be started because the object '{}' is inactive",
                                    owner.gameObject().path()));
        return {};
    }
    auto e = std::make_unique<detail::RoutineEntry>();
    e->id = nextId_++;
    e->owner = &owner;
    e->scheduler = this;
    e->top = r.handle();
    e->root = std::move(r);
    // The entry lives on the heap, so this reference holds even if the routine starts others and
    // entries_ grows.
    detail::RoutineEntry& ref = *e;
    entries_.push_back(std::move(e));
    // Made before the first resume: a routine that never waits ends inside it, and its entry may
    // already be erased when resume() returns.
    RoutineHandle h{ref.id};
    resume(ref);
    return h;
}

void RoutineScheduler::resume(detail::RoutineEntry& e) {
    // A routine may start another one while it runs, so the outer entry is put back afterwards.
    detail::RoutineEntry* prev = detail::tCurrent;
    detail::tCurrent = &e;
    e.running = true;
    e.kind = WaitKind::None;
    ++depth_;
    e.top.resume();
    --depth_;
    e.running = false;
    detail::tCurrent = prev;
    // A routine killed while running is freed only here, after it has suspended or ended.
    if (e.done || e.killed) {
        e.done = true;
        e.root = Routine{};  // frees the frames of the whole nested chain
    }
    if (depth_ == 0) compact();
}

void RoutineScheduler::stop(RoutineHandle h) {
    for (auto& e : entries_)
        if (e->id == h.id && !e->done) {
            // A frame that is executing can't be destroyed, so a routine that stops itself runs on
            // to its next wait and resume() frees it then.
            e->killed = true;
            if (!e->running) {
                e->done = true;
                e->root = Routine{};
            }
        }
}

void RoutineScheduler::stopAll(const Component& owner) {
    for (auto& e : entries_)
        if (e->owner == &owner && !e->done) {
            e->killed = true;
            if (!e->running) {
                e->done = true;
                e->root = Routine{};
            }
        }
}

bool RoutineScheduler::running(RoutineHandle h) const {
    for (auto& e : entries_)
        if (e->id == h.id) return !e->done && !e->killed;
    return false;
}

size_t RoutineScheduler::count() const {
    return size_t(std::count_if(entries_.begin(), entries_.end(), [](auto& e) { return !e->done; }));
}

template <class Pred>
void RoutineScheduler::resumeWhere(Pred p) {
    // Raising the depth holds back compaction during the walk, so indices stay valid. The size is
    // read once, so routines started on the way are not visited in this pass.
    ++depth_;
    size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        detail::RoutineEntry& e = *entries_[i];
        if (e.done || e.running || e.kind == WaitKind::None) continue;
        if (p(e)) resume(e);
    }
    --depth_;
    if (depth_ == 0) compact();
}

void RoutineScheduler::resumeFrameWaits() {
    const Time& t = rt_.time();
    resumeWhere([&t](detail::RoutineEntry& e) {
        if (e.sinceFrame >= t.frameCount) return false;
        switch (e.kind) {
            case WaitKind::NextFrame: return true;
            // The small allowance absorbs rounding: ten steps of 0.1 add up to just under 1.0, and
            // a one-second wait would otherwise take an extra frame.
            case WaitKind::ScaledSeconds: return t.time + 1e-9 >= e.until;
            case WaitKind::RealSeconds: return t.unscaledTime + 1e-9 >= e.until;
            // An empty predicate counts as met, so such a wait ends in the next frame.
            case WaitKind::Until: return !e.predicate || e.predicate();
            default: return false;
        }
    });
}

void RoutineScheduler::resumeEndOfFrame() {
    // No frame check is needed: a wait begun earlier in the frame ends in it, and a routine that
    // waits again from here has already had its visit in this pass.
    resumeWhere([](detail::RoutineEntry& e) { return e.kind == WaitKind::EndOfFrame; });
}

void RoutineScheduler::resumePhysicsStep() {
    const Time& t = rt_.time();
    resumeWhere([&t](detail::RoutineEntry& e) {
        // The step count rises just before this phase, so a wait begun in fixedUpdate ends after
        // that same step, and one begun here waits for the following step.
        return e.kind == WaitKind::PhysicsStep && e.sinceStep < t.physicsStepCount;
    });
}

void RoutineScheduler::compact() {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](auto& e) { return e->done && !e->running; }),
                   entries_.end());
}

}  // namespace rr

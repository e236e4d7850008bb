#pragma once
// Statics of the game that resolve through the current runtime, so that tearing a runtime down resets
// every one of them and each test starts from nothing.
//
//   class LevelManager : public rr::Component {
//       static inline rr::Published<LevelManager> instance;   // set in awake, cleared with its object
//   };
//   class AdsManager { static inline rr::Static<int> rewardType{0}; };
#include <functional>

#include "engine/core/ref.h"

namespace rr {

namespace detail {
/// Registers a reset to run when the current runtime is torn down.
void registerStaticReset(const void* key, std::function<void()> reset);
}  // namespace detail

/// A published controller (the static `instance`). Reads as empty once its object is destroyed.
template <class T>
class Published {
public:
    T* get() const { return ref_.get(); }
    T* operator->() const { return ref_.operator->(); }
    explicit operator bool() const { return bool(ref_); }
    bool operator==(const T* p) const { return get() == p; }
    void set(T* p) {
        detail::registerStaticReset(this, [this] { ref_.reset(); });
        ref_ = Ref<T>(p);
    }
    /// Leaves only if `p` is the one published (a second copy must not unpublish the first).
    void clearIf(const T* p) {
        if (ref_.get() == p) ref_.reset();
    }

private:
    Ref<T> ref_;
};

/// A plain static value with its initial value restored at runtime teardown.
template <class T>
class Static {
public:
    explicit Static(T initial) : initial_(initial), value_(initial) {}
    operator const T&() const { return value_; }
    const T& get() const { return value_; }
    Static& operator=(const T& v) {
        detail::registerStaticReset(this, [this] { value_ = initial_; });
        value_ = v;
        return *this;
    }

private:
    T initial_;
    T value_;
};

}  // namespace rr

#pragma once
// Statics of the game that live in the current runtime, so each runtime has its own (a test may hold
// two) and tearing one down resets every one of them.
//
//   class LevelManager : public rr::Component {
//       static inline rr::Published<LevelManager> instance;   // set in awake, cleared with its object
//   };
//   class AdsManager { static inline rr::Static<int> rewardType{0}; };
#include <cassert>
#include <memory>

#include "engine/core/ref.h"

namespace rr {

namespace detail {
struct StaticSlot {
    virtual ~StaticSlot() = default;
};
template <class T>
struct TypedSlot : StaticSlot {
    explicit TypedSlot(T v) : value(std::move(v)) {}
    T value;
};
/// The current runtime's slot for `key`; null when there is no runtime or nothing was stored yet.
StaticSlot* findStaticSlot(const void* key);
/// Keeps `slot` in the current runtime under `key`; without a runtime there is nowhere to keep it.
void putStaticSlot(const void* key, std::unique_ptr<StaticSlot> slot);
}  // namespace detail

/// A published controller (the static `instance`). Reads as empty once its object is destroyed.
template <class T>
class Published {
public:
    T* get() const {
        auto* s = static_cast<detail::TypedSlot<Ref<T>>*>(detail::findStaticSlot(this));
        return s ? s->value.get() : nullptr;
    }
    T* operator->() const {
        T* p = get();
        assert(p && "no published instance");
        return p;
    }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const T* p) const { return get() == p; }
    void set(T* p) {
        if (auto* s = static_cast<detail::TypedSlot<Ref<T>>*>(detail::findStaticSlot(this)))
            s->value = Ref<T>(p);
        else
            detail::putStaticSlot(this, std::make_unique<detail::TypedSlot<Ref<T>>>(Ref<T>(p)));
    }
    /// Leaves only if `p` is the one published (a second copy must not unpublish the first).
    void clearIf(const T* p) {
        if (auto* s = static_cast<detail::TypedSlot<Ref<T>>*>(detail::findStaticSlot(this)); s && s->value.get() == p)
            s->value.reset();
    }
};

/// A plain static value; each runtime starts from the initial value.
template <class T>
class Static {
public:
    explicit Static(T initial) : initial_(std::move(initial)) {}
    operator const T&() const { return get(); }
    const T& get() const {
        auto* s = static_cast<detail::TypedSlot<T>*>(detail::findStaticSlot(this));
        return s ? s->value : initial_;
    }
    Static& operator=(const T& v) {
        if (auto* s = static_cast<detail::TypedSlot<T>*>(detail::findStaticSlot(this)))
            s->value = v;
        else
            detail::putStaticSlot(this, std::make_unique<detail::TypedSlot<T>>(v));
        return *this;
    }

private:
    T initial_;
};

}  // namespace rr

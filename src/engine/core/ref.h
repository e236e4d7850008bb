#pragma once
#include <cassert>
#include <cstdint>
#include <memory>
#include <type_traits>

namespace rr {

/// Shared between an object and every handle to it; cleared when the object is destroyed.
struct Life {
    bool alive = true;
};

/// Base of everything a handle can point to: scene objects and components.
class Object {
public:
    Object() : life_(std::make_shared<Life>()) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() { life_->alive = false; }
    const std::shared_ptr<Life>& life() const { return life_; }
    bool alive() const { return life_->alive; }

private:
    std::shared_ptr<Life> life_;
};

/// A handle to a scene object or component that reads as empty once its target is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : p_(p), life_(p ? p->life() : nullptr) {}
    Ref(T& p) : Ref(&p) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : p_(o.get()), life_(o.get() ? o.get()->life() : nullptr) {}

    T* get() const { return (p_ && life_->alive) ? p_ : nullptr; }
    T* operator->() const {
        T* q = get();
        assert(q && "dereferencing an empty or destroyed handle");
        return q;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* o) const { return get() == o; }
    void reset() {
        p_ = nullptr;
        life_.reset();
    }
    template <class U>
    Ref<U> as() const {
        return Ref<U>(dynamic_cast<U*>(get()));
    }

private:
    T* p_ = nullptr;
    std::shared_ptr<Life> life_;
};

}  // namespace rr

#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/reflect.h"
#include "engine/core/routine.h"

namespace rr {

class GameObject;
class Component;
class Runtime;
class Scene;
class Collider;
struct Collision;

enum class Space { World, Self };

/// Position, rotation and scale of a scene object, local to its parent, with world views.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    GameObject& gameObject() const { return owner_; }

    Vec3 localPosition() const { return localPos_; }
    Quat localRotation() const { return localRot_; }
    Vec3 localScale() const { return localScale_; }
    void setLocalPosition(Vec3 p) { localPos_ = p; touch(); }
    void setLocalRotation(Quat q) { localRot_ = q.normalized(); touch(); }
    void setLocalScale(Vec3 s) { localScale_ = s; touch(); }
    Vec3 localEulerAngles() const { return localRot_.eulerAngles(); }
    void setLocalEulerAngles(Vec3 e) { setLocalRotation(Quat::euler(e)); }

    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    void setPosition(Vec3 world);
    void setRotation(Quat world);
    void setPositionAndRotation(Vec3 p, Quat q) { setPosition(p); setRotation(q); }
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(Vec3 e) { setRotation(Quat::euler(e)); }

    Vec3 forward() const { return rotation() * Vec3::forward(); }
    Vec3 up() const { return rotation() * Vec3::up(); }
    Vec3 right() const { return rotation() * Vec3::right(); }

    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;
    Vec3 transformDirection(Vec3 local) const { return rotation() * local; }
    Vec3 inverseTransformDirection(Vec3 world) const { return rotation().inverse() * world; }

    void translate(Vec3 d, Space space = Space::Self);
    void rotate(Vec3 eulerDeg, Space space = Space::Self);
    void rotateAround(Vec3 point, Vec3 axis, float deg);
    void lookAt(Vec3 worldTarget, Vec3 worldUp = Vec3::up());
    void lookAt(const Transform& target, Vec3 worldUp = Vec3::up()) { lookAt(target.position(), worldUp); }

    Transform* parent() const;
    /// Reparents; with `worldPositionStays` the world pose is kept, otherwise the local pose.
    void setParent(Transform* parent, bool worldPositionStays = true);
    size_t childCount() const { return children_.size(); }
    Transform& child(size_t i) const;
    const std::vector<GameObject*>& children() const { return children_; }
    /// A descendant by relative path ("Panel/Button"); nullptr when missing.
    Transform* find(std::string_view path) const;
    int siblingIndex() const;
    void setSiblingIndex(int i);
    void setAsLastSibling();
    void setAsFirstSibling() { setSiblingIndex(0); }
    bool isChildOf(const Transform& other) const;

    /// Grows whenever this transform or an ancestor is moved: physics and renderers use it to notice moves.
    uint64_t version() const {
        if (!parent_) return version_;
        refreshWorld();
        return worldVersion_;
    }

private:
    friend class GameObject;
    friend class Runtime;
    void touch() {
        ++version_;
        invalidateWorld();
    }
    // The world pose is read far more often than it changes (physics, the rider's limbs, cameras),
    // so it is kept until this transform or an ancestor moves. A stale cache below a fresh one never
    // happens: filling one fills its ancestors first, and dropping one drops its descendants.
    void invalidateWorld();
    void refreshWorld() const {
        if (!worldValid_) computeWorld();
    }
    void computeWorld() const;
    GameObject& owner_;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    Vec3 localPos_{};
    Quat localRot_{};
    Vec3 localScale_{1, 1, 1};
    uint64_t version_ = 0;
    mutable bool worldValid_ = false;
    mutable Vec3 worldPos_{};
    mutable Quat worldRot_{};
    mutable Vec3 worldScale_{1, 1, 1};
    mutable uint64_t worldVersion_ = 0;  // own version plus every ancestor's
};

/// A scene object: name, tag, layer, activation, a transform and components.
class GameObject : public Object {
public:
    GameObject(Runtime& rt, std::string name);
    ~GameObject() override;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    Runtime& runtime() const { return rt_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene* scene() const { return scene_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);
    bool compareTag(std::string_view t) const { return tag == t; }
    /// The object's path from its scene root, names joined by "/".
    std::string path() const;

    template <class T, class... Args>
    T& addComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && t->alive()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && t->alive()) out.push_back(t);
        return out;
    }
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* getComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    bool destroyPending() const { return destroyPending_; }

private:
    friend class Runtime;
    friend class Transform;
    friend class Scene;
    friend class SceneManager;
    void attach(std::unique_ptr<Component> c);
    void refreshHierarchyActive();

    Runtime& rt_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    Scene* scene_ = nullptr;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyPending_ = false;
    size_t regIndex_ = 0;  // slot in the runtime's creation-order list
};

/// Behaviour attached to a scene object; the runtime calls its hooks in the engine order.
class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    static const ClassDesc& staticClass();
    virtual const ClassDesc& classDesc() const { return staticClass(); }
    const std::string& className() const { return classDesc().name(); }

    GameObject& gameObject() const { return *go_; }
    Transform& transform() const { return go_->transform(); }
    Runtime& runtime() const { return go_->runtime(); }

    bool enabled() const { return enabled_; }
    void setEnabled(bool e);
    bool isActiveAndEnabled() const { return enabled_ && go_ && go_->activeInHierarchy() && !destroyed_; }

    RoutineHandle startRoutine(Routine r);
    void stopRoutine(RoutineHandle h);
    void stopAllRoutines();

protected:
    friend class Runtime;
    friend class GameObject;
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    // The base versions mark the hook unused, so the frame loop stops visiting this component for it.
    // An override must not call them.
    virtual void fixedUpdate() { unusedHooks_ |= kFixedHook; }
    virtual void update() { unusedHooks_ |= kUpdateHook; }
    virtual void lateUpdate() { unusedHooks_ |= kLateHook; }
    virtual void onDisable() {}
    virtual void onDestroy() {}

public:
    // Physics callbacks, delivered after each physics step; `other` is the other object's collider.
    virtual void onTriggerEnter(Collider& /*other*/) {}
    virtual void onTriggerExit(Collider& /*other*/) {}
    virtual void onCollisionEnter(const Collision& /*c*/) {}
    virtual void onCollisionExit(const Collision& /*c*/) {}
    virtual void onApplicationFocus(bool /*focused*/) {}
    virtual void onApplicationPause(bool /*paused*/) {}

private:
    GameObject* go_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // onEnable delivered and onDisable not yet
    bool destroyed_ = false;
    bool queuedStart_ = false;
    size_t regIndex_ = 0;  // slot in the runtime's component list
    static constexpr uint8_t kFixedHook = 1, kUpdateHook = 2, kLateHook = 4;
    uint8_t unusedHooks_ = 0;
    size_t hookIndex_[3] = {0, 0, 0};  // slots in the runtime's per-hook lists
};

namespace detail {
template <>
struct RefTraits<Ref<GameObject>> {
    static constexpr RefKind kind = RefKind::Single;
    static Value toValue(const Ref<GameObject>& r) { return r; }
    static bool isSet(const Ref<GameObject>& r) { return bool(r); }
    static bool bind(Ref<GameObject>& r, const std::vector<GameObject*>& objs, std::string&) {
        r = objs.empty() ? nullptr : objs.front();
        return true;
    }
};
template <class C>
struct RefTraits<Ref<C>> {
    static constexpr RefKind kind = RefKind::Single;
    static Value toValue(const Ref<C>& r) { return r ? Ref<GameObject>(r->gameObject()) : Ref<GameObject>(); }
    static bool isSet(const Ref<C>& r) { return bool(r); }
    static bool bind(Ref<C>& r, const std::vector<GameObject*>& objs, std::string& err) {
        if (objs.empty()) return true;
        C* c = objs.front()->getComponent<C>();
        if (!c) {
            err = "'" + objs.front()->path() + "' has no " + C::staticClass().name();
            return false;
        }
        r = c;
        return true;
    }
};
template <class E>
struct RefTraits<std::vector<E>> {
    static constexpr RefKind kind = RefKind::Array;
    static Value toValue(const std::vector<E>& v) { return int(v.size()); }
    static bool isSet(const std::vector<E>& v) { return !v.empty(); }
    static bool bind(std::vector<E>& v, const std::vector<GameObject*>& objs, std::string& err) {
        v.clear();
        for (GameObject* g : objs) {
            E e;
            if (!RefTraits<E>::bind(e, {g}, err)) return false;
            v.push_back(std::move(e));
        }
        return true;
    }
};
}  // namespace detail

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
    if (includeInactive || activeInHierarchy_)
        if (auto* t = getComponent<T>()) return t;
    for (auto* c : transform_.children_)
        if (auto* t = c->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (includeInactive || activeInHierarchy_)
        for (auto* t : getComponents<T>()) out.push_back(t);
    for (auto* c : transform_.children_)
        for (auto* t : c->getComponentsInChildren<T>(includeInactive)) out.push_back(t);
    return out;
}

template <class T>
T* GameObject::getComponentInParent() const {
    for (const GameObject* g = this; g; g = g->transform_.parent_)
        if (auto* t = g->getComponent<T>()) return t;
    return nullptr;
}

}  // namespace rr

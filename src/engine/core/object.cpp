/*
 * Implements the scene tree: transforms store a local pose and derive the world pose on demand,
 * objects combine their own active flag with that of their parent, and components hand enabling
 * and routines to the runtime. World poses are cached under each parented transform; a local
 * setter ends in touch(), which raises the version and drops the caches below. Reparenting joins
 * both halves: it moves the object between child and root lists, restores the pose if asked, then
 * re-evaluates activity for the subtree.
 */
#include "engine/core/object.h"

#include <algorithm>
#include <cassert>

#include "engine/core/runtime.h"

namespace rr {

// ---------------------------------------------------------------- Transform

void Transform::computeWorld() const {
    // Needs a parent, so callers test parent_ first. A root's local pose already is its world
    // pose, so a root parent is read from its local fields and its cache stays unused.
    const Transform& p = parent_->transform_;
    if (p.parent_) p.refreshWorld();
    Vec3 ppos = p.parent_ ? p.worldPos_ : p.localPos_;
    Quat prot = p.parent_ ? p.worldRot_ : p.localRot_;
    Vec3 pscale = p.parent_ ? p.worldScale_ : p.localScale_;
    // With an unrotated parent at (10,0,0) of scale 2, a local position of (1,0,0) gives (12,0,0).
    worldPos_ = ppos + prot * rr::scale(pscale, localPos_);
    worldRot_ = prot * localRot_;
    worldScale_ = rr::scale(pscale, localScale_);
    // Summing versions lets a move anywhere up the chain show here: own 3 under a root at 5 reads
    // 8, and 9 once the root moves.
    worldVersion_ = version_ + (p.parent_ ? p.worldVersion_ : p.version_);
    worldValid_ = true;
}

void Transform::invalidateWorld() {
    worldValid_ = false;
    // A child whose cache is already dropped can be skipped, because no descendant holds a valid
    // cache below an invalid one.
    for (GameObject* c : children_)
        if (c->transform_.worldValid_) c->transform_.invalidateWorld();
}

Vec3 Transform::position() const {
    if (!parent_) return localPos_;
    refreshWorld();
    return worldPos_;
}

Quat Transform::rotation() const {
    if (!parent_) return localRot_;
    refreshWorld();
    return worldRot_;
}

Vec3 Transform::lossyScale() const {
    if (!parent_) return localScale_;
    refreshWorld();
    return worldScale_;
}

Vec3 Transform::transformPoint(Vec3 local) const { return position() + rotation() * rr::scale(lossyScale(), local); }

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    Vec3 l = rotation().inverse() * (world - position());
    Vec3 s = lossyScale();
    // An axis with zero scale cannot be inverted, so it yields 0 instead of dividing.
    return {s.x != 0 ? l.x / s.x : 0, s.y != 0 ? l.y / s.y : 0, s.z != 0 ? l.z / s.z : 0};
}

void Transform::setPosition(Vec3 world) {
    setLocalPosition(parent_ ? parent_->transform_.inverseTransformPoint(world) : world);
}

void Transform::setRotation(Quat world) {
    setLocalRotation(parent_ ? parent_->transform_.rotation().inverse() * world : world);
}

void Transform::translate(Vec3 d, Space space) {
    // A Self offset is turned by the world rotation but not scaled, so its length stays in world
    // units.
    setPosition(position() + (space == Space::Self ? rotation() * d : d));
}

void Transform::rotate(Vec3 eulerDeg, Space space) {
    // Multiplying on the right turns about the object's own axes, on the left about the world
    // axes.
    Quat q = Quat::euler(eulerDeg);
    if (space == Space::Self)
        setLocalRotation(localRot_ * q);
    else
        setRotation(q * rotation());
}

void Transform::rotateAround(Vec3 point, Vec3 axis, float deg) {
    Quat q = Quat::angleAxis(deg, axis);
    setPosition(point + q * (position() - point));
    setRotation(q * rotation());
}

void Transform::lookAt(Vec3 worldTarget, Vec3 worldUp) {
    Vec3 d = worldTarget - position();
    // Closer than about 1e-6 units there is no usable direction, so the rotation is kept.
    if (d.sqrLength() < 1e-12f) return;
    setRotation(Quat::lookRotation(d, worldUp));
}

Transform* Transform::parent() const { return parent_ ? &parent_->transform_ : nullptr; }

Transform& Transform::child(size_t i) const {
    assert(i < children_.size());
    return children_[i]->transform_;
}

// Walks up from the object itself, so a transform counts as its own child; setParent relies on
// this to reject self-parenting as well as cycles.
bool Transform::isChildOf(const Transform& other) const {
    for (const GameObject* g = &owner_; g; g = g->transform_.parent_)
        if (&g->transform_ == &other) return true;
    return false;
}

void Transform::setParent(Transform* newParent, bool worldPositionStays) {
    GameObject* np = newParent ? &newParent->owner_ : nullptr;
    if (np == parent_) return;
    assert(!(newParent && newParent->isChildOf(*this)) && "cannot parent an object under its own child");
    // The world pose must be read before parent_ changes, since afterwards it would be derived
    // from the new parent.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();

    auto detachFrom = [this](std::vector<GameObject*>& v) { v.erase(std::remove(v.begin(), v.end(), &owner_), v.end()); };
    if (parent_)
        detachFrom(parent_->transform_.children_);
    else if (owner_.scene_)
        detachFrom(owner_.scene_->roots_);

    parent_ = np;
    if (np) {
        np->transform_.children_.push_back(&owner_);
        // The whole subtree must follow into the new parent's scene. Detaching to no parent
        // instead keeps the current scene and appends the object to its roots.
        if (np->scene_ != owner_.scene_) {
            std::vector<GameObject*> stack{&owner_};
            while (!stack.empty()) {
                GameObject* g = stack.back();
                stack.pop_back();
                g->scene_ = np->scene_;
                for (auto* c : g->transform_.children_) stack.push_back(c);
            }
        }
    } else if (owner_.scene_) {
        owner_.scene_->roots_.push_back(&owner_);
    }

    if (worldPositionStays) {
        setPosition(wp);
        setRotation(wr);
        Vec3 ps = np ? np->transform_.lossyScale() : Vec3::one();
        // Divides out the new parent's scale: world 2 under a parent of 4 becomes local 0.5. On a
        // zero axis the old world value is stored as is.
        localScale_ = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z};
    }
    // Needed even when the pose is not kept: the caches still describe the old parent, and
    // localScale_ was written without its setter.
    touch();
    owner_.refreshHierarchyActive();
}

Transform* Transform::find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        // Takes the first live child of that name and never backtracks, so a later sibling with
        // the same name is not searched. An empty path returns this transform.
        for (auto* c : cur->children_)
            if (c->name == part && !c->destroyPending()) {
                next = &c->transform_;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

int Transform::siblingIndex() const {
    const auto& v = parent_ ? parent_->transform_.children_
                            : (owner_.scene_ ? owner_.scene_->roots_ : std::vector<GameObject*>{});
    auto it = std::find(v.begin(), v.end(), &owner_);
    return it == v.end() ? 0 : int(it - v.begin());
}

void Transform::setSiblingIndex(int i) {
    std::vector<GameObject*>* v = parent_ ? &parent_->transform_.children_ : (owner_.scene_ ? &owner_.scene_->roots_ : nullptr);
    if (!v) return;
    // Removing first makes the index count the remaining siblings: moving A to 1 in [A,B,C] gives
    // [B,A,C]. Clamping sends oversized indices to the end, which setAsLastSibling uses.
    v->erase(std::remove(v->begin(), v->end(), &owner_), v->end());
    i = std::clamp(i, 0, int(v->size()));
    v->insert(v->begin() + i, &owner_);
    touch();
}

void Transform::setAsLastSibling() { setSiblingIndex(1 << 30); }

// ---------------------------------------------------------------- GameObject

GameObject::GameObject(Runtime& rt, std::string n) : name(std::move(n)), rt_(rt), transform_(*this) {}

GameObject::~GameObject() = default;

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    refreshHierarchyActive();
}

// Recursion stops where the combined state does not change, so a child switched off by itself gets
// no callback when its parent toggles. The flag is stored before the runtime is told, and parents
// are handled before children.
void GameObject::refreshHierarchyActive() {
    bool parentActive = transform_.parent_ ? transform_.parent_->activeInHierarchy_ : true;
    bool now = parentActive && activeSelf_;
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    if (now)
        rt_.activate(*this);
    else
        rt_.deactivate(*this);
    auto children = transform_.children_;  // callbacks may reshape the hierarchy
    // A child that a callback moved elsewhere was already refreshed by setParent, so it is
    // skipped.
    for (auto* c : children)
        if (c->transform_.parent_ == this) c->refreshHierarchyActive();
}

std::string GameObject::path() const {
    std::string p = name;
    for (const GameObject* g = transform_.parent_; g; g = g->transform_.parent_) p = g->name + "/" + p;
    return p;
}

void GameObject::attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    // The owner must be set and the component listed before the runtime hears of it, as runtime()
    // and gameObject() go through go_.
    raw->go_ = this;
    components_.push_back(std::move(c));
    rt_.attached(*raw);
}

// ---------------------------------------------------------------- Component

Component::~Component() = default;

const ClassDesc& Component::staticClass() {
    static const ClassDesc desc = [] {
        ClassDesc d("Component", nullptr);
        FieldDesc f;
        f.name = "enabled";
        f.get = [](const Component& c) { return Value(c.enabled()); };
        // Goes through setEnabled so the runtime is notified; a value that does not convert to
        // bool is ignored.
        f.set = [](Component& c, const Value& v) {
            if (auto b = convertArg(v, ArgKind::Bool)) c.setEnabled(std::get<bool>(*b));
        };
        d.fields.push_back(std::move(f));
        return d;
    }();
    return desc;
}

// A real change needs an attached component, because runtime() dereferences go_. Setting the same
// value sends no notice.
void Component::setEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    runtime().componentEnabledChanged(*this);
}

RoutineHandle Component::startRoutine(Routine r) { return runtime().routines().start(*this, std::move(r)); }
void Component::stopRoutine(RoutineHandle h) { runtime().routines().stop(h); }
void Component::stopAllRoutines() { runtime().routines().stopAll(*this); }

}  // namespace rr

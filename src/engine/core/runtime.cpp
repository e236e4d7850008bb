/*
 * Owns the objects of one runtime, takes their components through awake, enable, start, disable
 * and destroy, and steps the frame. Destroys asked for through destroy() are queued until the
 * frame's end, and the registries get null holes instead of shifting, so callbacks can add or
 * remove things while a list is walked by index. Each of the three update hooks has a list of
 * members and a cached list of those running now, gathered again once it is marked stale. The
 * current runtime is kept per thread and set during frames and teardown, so callbacks can reach it
 * without a reference.
 */
#include "engine/core/runtime.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <unordered_set>

#include <fmt/format.h>

#include "engine/core/statics.h"

namespace rr {

namespace {
thread_local Runtime* tCurrentRuntime = nullptr;
// The runtimes alive on this thread, oldest first: one going away hands "current" back only to one
// that is still alive, whatever order several are torn down in.
thread_local std::vector<Runtime*> tLiveRuntimes;
}

namespace detail {
size_t newServiceSlot() {
    // One counter serves every runtime and thread, so a slot number means the same service in each
    // of them and is never handed out twice.
    static std::atomic<size_t> next{0};
    return next.fetch_add(1);
}

StaticSlot* findStaticSlot(const void* key) {
    Runtime* rt = Runtime::currentOrNull();
    return rt ? rt->findStaticSlot(key) : nullptr;
}
void putStaticSlot(const void* key, std::unique_ptr<StaticSlot> slot) {
    // With no runtime on this thread nothing takes the slot, and it is freed when this call
    // returns.
    if (Runtime* rt = Runtime::currentOrNull()) rt->putStaticSlot(key, std::move(slot));
}
}  // namespace detail

Runtime::Runtime(RuntimeOptions opts)
    : opts_(opts), random_(opts.seed), routines_(*this), tweens_(*this), scenes_(*this) {
    previous_ = tCurrentRuntime;
    tCurrentRuntime = this;
    tLiveRuntimes.push_back(this);
    log_.setEcho(opts.echoLog);
    scenes_.init();
}

Runtime::~Runtime() {
    // Callbacks during teardown may ask for the current runtime, and must get this one even if
    // another was made current since.
    tCurrentRuntime = this;
    tearingDown_ = true;
    // Services hear of the shutdown while all objects still exist, and stay in place until the
    // objects are gone.
    for (auto* s : serviceOrder_) s->shutdown();
    // Destroy every object, persistent ones included, so each component sees its onDisable/onDestroy.
    unloadScene(scenes_.activeScene());
    unloadScene(scenes_.persistentScene());
    // Callbacks run by the unloading may have queued further destroys; these are carried out
    // before tweens, statics and services go.
    processDestroys();
    tweens_.clear();
    statics_.clear();
    for (auto it = serviceOrder_.rbegin(); it != serviceOrder_.rend(); ++it) {
        // A service going away is no longer found, also by the ones torn down after it.
        std::replace(serviceSlots_.begin(), serviceSlots_.end(), *it, static_cast<RuntimeService*>(nullptr));
        services_.erase(std::type_index(typeid(**it)));
    }
    services_.clear();
    serviceSlots_.clear();
    std::erase(tLiveRuntimes, this);
    // previous_ may already be gone, so it is only compared, not followed. With A, B and C made in
    // that order and B destroyed first, C's end finds B missing and makes A current.
    const bool previousAlive = std::find(tLiveRuntimes.begin(), tLiveRuntimes.end(), previous_) != tLiveRuntimes.end();
    tCurrentRuntime = previousAlive ? previous_ : tLiveRuntimes.empty() ? nullptr : tLiveRuntimes.back();
}

// Guards must end in the reverse order of their making, since each puts back the runtime it found.
CurrentRuntime::CurrentRuntime(Runtime& rt) : previous_(tCurrentRuntime) { tCurrentRuntime = &rt; }
CurrentRuntime::~CurrentRuntime() { tCurrentRuntime = previous_; }

Runtime& Runtime::current() {
    assert(tCurrentRuntime && "no runtime on this thread");
    return *tCurrentRuntime;
}
Runtime* Runtime::currentOrNull() { return tCurrentRuntime; }

detail::StaticSlot* Runtime::findStaticSlot(const void* key) const {
    auto it = statics_.find(key);
    return it == statics_.end() ? nullptr : it->second.get();
}

void Runtime::putStaticSlot(const void* key, std::unique_ptr<detail::StaticSlot> slot) {
    statics_[key] = std::move(slot);
}

// Destroyed components leave holes that still count in the vector's size.
size_t Runtime::componentCount() const { return components_.size() - deadComponents_; }

// ---------------------------------------------------------------- objects

GameObject& Runtime::createObject(std::string name, Transform* parent) {
    auto go = std::make_unique<GameObject>(*this, std::move(name));
    GameObject& ref = *go;
    objects_.emplace(&ref, std::move(go));
    // The object remembers its place so that retire can blank it without a search.
    ref.regIndex_ = creationOrder_.size();
    creationOrder_.push_back(&ref);
    // A child takes over its parent's scene and active state directly. No callbacks are due, as
    // the object has no components yet.
    if (parent) {
        ref.scene_ = parent->gameObject().scene_;
        ref.transform_.parent_ = &parent->gameObject();
        parent->children_.push_back(&ref);
        ref.activeInHierarchy_ = parent->gameObject().activeInHierarchy_;
    } else {
        ref.scene_ = &scenes_.activeScene();
        ref.scene_->roots_.push_back(&ref);
    }
    return ref;
}

void Runtime::batch(const std::function<void()>& fn) {
    // Batches nest: only the end of the outermost one wakes the waiting components.
    ++batchDepth_;
    fn();
    if (--batchDepth_ > 0) return;
    // Awake and enable in creation order, as a scene load does.
    for (size_t i = 0; i < pendingAwake_.size(); ++i) {
        // The size is read anew each round because an awake may run a batch of its own, which
        // works through this whole list and clears it. Entries are handles, so a component
        // destroyed in the meantime reads as null. One on an inactive object is skipped and woken
        // when the object is activated.
        Component* c = pendingAwake_[i].get();
        if (c && !c->destroyed_ && c->go_->activeInHierarchy()) awakeAndEnable(*c);
    }
    pendingAwake_.clear();
}

void Runtime::attached(Component& c) {
    c.regIndex_ = components_.size();
    components_.push_back(&c);
    // Every component joins all three lists: 0 for fixedUpdate, 1 for update, 2 for lateUpdate.
    // Those with a hook marked unused are taken out later by hookMember.
    for (int k = 0; k < 3; ++k) {
        c.hookIndex_[k] = hookLists_[k].size();
        hookLists_[k].push_back(&c);
    }
    if (batchDepth_ > 0) {
        pendingAwake_.push_back(&c);
        return;
    }
    if (c.go_->activeInHierarchy()) awakeAndEnable(c);
}

void Runtime::awakeAndEnable(Component& c) {
    if (c.destroyed_) return;
    if (!c.awoken_) {
        // The flag is set before the callback, so a call that comes back here from within awake
        // doesn't run it twice. The enable step below does the same.
        c.awoken_ = true;
        c.awake();
    }
    // Everything is tested again because awake may have disabled the component, deactivated its
    // object or destroyed it.
    if (c.enabled_ && !c.enabledCalled_ && c.go_->activeInHierarchy() && !c.destroyed_) {
        c.enabledCalled_ = true;
        c.onEnable();
    }
    // start is put off until runStarts. The queued flag keeps a component that is switched off and
    // on before then from being listed twice.
    if (!c.started_ && !c.queuedStart_ && c.isActiveAndEnabled()) {
        c.queuedStart_ = true;
        pendingStart_.push_back(&c);
    }
}

void Runtime::activate(GameObject& go) {
    runningChanged();
    // Components added to this object during the callbacks run their own awake; iterate by index.
    for (size_t i = 0; i < go.components_.size(); ++i) {
        Component& c = *go.components_[i];
        if (batchDepth_ > 0 && !c.awoken_) continue;  // the batch wakes it
        // A callback may deactivate the object again; the components not reached yet then wait for
        // the next activation.
        if (!go.activeInHierarchy()) return;
        awakeAndEnable(c);
    }
}

void Runtime::deactivate(GameObject& go) {
    runningChanged();
    for (size_t i = 0; i < go.components_.size(); ++i) {
        Component& c = *go.components_[i];
        // onDisable goes only to components that had onEnable, which keeps the two calls paired.
        // The flag is cleared first so that a nested change can't repeat the call.
        if (c.enabledCalled_) {
            c.enabledCalled_ = false;
            c.onDisable();
        }
        // Stops the routines of disabled components too, since disabling a component alone leaves
        // its routines running.
        routines_.stopAll(c);
    }
}

void Runtime::componentEnabledChanged(Component& c) {
    // On an inactive object only the flag differs, and activate reads it later.
    if (c.destroyed_ || !c.go_->activeInHierarchy()) return;
    runningChanged();
    if (c.enabled_) {
        if (batchDepth_ > 0 && !c.awoken_) return;
        awakeAndEnable(c);
    } else if (c.enabledCalled_) {
        c.enabledCalled_ = false;
        c.onDisable();
    }
}

void Runtime::destroy(GameObject& go) {
    if (go.destroyPending_) return;
    // From now on find and findAllNamed pass over the object, but it stays whole until
    // processDestroys, so code still holding it this frame can go on using it.
    go.destroyPending_ = true;
    destroyQueue_.push_back(&go);
}

void Runtime::destroy(Component& c) {
    if (c.destroyed_) return;
    // A component may be queued twice; processDestroys skips it the second time.
    componentDestroyQueue_.push_back(&c);
}

void Runtime::destroyComponentNow(Component& c) {
    if (c.destroyed_) return;
    if (c.enabledCalled_) {
        c.enabledCalled_ = false;
        c.onDisable();
    }
    routines_.stopAll(c);
    // A component that was never woken, such as one on an object that stayed inactive, gets no
    // onDestroy either.
    if (c.awoken_) c.onDestroy();
    c.destroyed_ = true;
    runningChanged();
    // Handles read as empty from here on, while the memory stays until the owning object lets go
    // of the component.
    c.life()->alive = false;
    // Leaves a hole instead of erasing, because this may run inside a walk over the list and the
    // indices of later components must hold.
    components_[c.regIndex_] = nullptr;
    ++deadComponents_;
    for (int k = 0; k < 3; ++k) {
        auto& list = hookLists_[k];  // a component that left a list keeps a stale index
        // After a compaction the stale index may lie past the end or belong to another component,
        // so both range and identity are tested before anything is blanked.
        if (c.hookIndex_[k] < list.size() && list[c.hookIndex_[k]] == &c) {
            list[c.hookIndex_[k]] = nullptr;
            ++deadInHook_[k];
        }
    }
}

void Runtime::destroyNow(GameObject& go) {
    std::vector<GameObject*> dead;
    retire(go, dead);
    // Objects leave their lists only once the whole subtree has been told, and a dying parent's list
    // goes with it: a course of twenty thousand pieces is not shifted out of its holder piece by piece.
    for (GameObject* g : dead) {
        if (GameObject* p = g->transform_.parent_) {
            // The parent is part of the same dying subtree, and its child list is freed along with
            // it.
            if (!p->life()->alive) continue;
            auto& v = p->transform_.children_;
            v.erase(std::remove(v.begin(), v.end(), g), v.end());
        } else if (g->scene_) {
            auto& v = g->scene_->roots_;
            v.erase(std::remove(v.begin(), v.end(), g), v.end());
        }
    }
    // Freeing comes last, because the loop above still reads the parent links of objects in this
    // list.
    for (GameObject* g : dead) objects_.erase(g);
}

void Runtime::retire(GameObject& go, std::vector<GameObject*>& dead) {
    // Children first, in order, so every component of the subtree is told before any object is freed.
    auto children = go.transform_.children_;
    // The walk uses a copy, so a callback that changes the child list doesn't disturb it.
    for (auto* child : children) retire(*child, dead);

    // All components of the object hear onDisable before the first hears onDestroy.
    // destroyComponentNow then finds the flag cleared and doesn't repeat the call.
    if (go.activeInHierarchy_) {
        for (auto& c : go.components_)
            if (c->enabledCalled_) {
                c->enabledCalled_ = false;
                c->onDisable();
            }
    }
    for (size_t i = 0; i < go.components_.size(); ++i) destroyComponentNow(*go.components_[i]);

    // From here on it is gone to handles and searches, though its parent still lists it.
    go.life()->alive = false;
    go.destroyPending_ = true;
    creationOrder_[go.regIndex_] = nullptr;
    ++deadObjects_;
    dead.push_back(&go);
}

void Runtime::processDestroys() {
    // Callbacks may queue more destroys. Each round moves the queues out first, so additions land
    // in fresh ones and are handled by the next round, still within this call.
    while (!destroyQueue_.empty() || !componentDestroyQueue_.empty()) {
        auto comps = std::move(componentDestroyQueue_);
        componentDestroyQueue_.clear();
        for (auto& ref : comps) {
            Component* c = ref.get();
            if (!c || c->destroyed_) continue;
            GameObject* go = c->go_;
            destroyComponentNow(*c);
            auto& v = go->components_;
            // The component is freed here, after its callbacks are done and its handles are empty.
            v.erase(std::remove_if(v.begin(), v.end(), [c](auto& p) { return p.get() == c; }), v.end());
        }
        auto gos = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto& g : gos)
            if (g) destroyNow(*g);
    }
    compactRegistries();
}

void Runtime::compactRegistries() {
    // Compacting pays only when holes are many and outnumber the live entries: 65 holes among 120
    // places qualify, 60 among 100 don't. Survivors move, so their stored indices are written
    // again.
    if (deadComponents_ > 64 && deadComponents_ * 2 > components_.size()) {
        components_.erase(std::remove(components_.begin(), components_.end(), nullptr), components_.end());
        for (size_t i = 0; i < components_.size(); ++i) components_[i]->regIndex_ = i;
        deadComponents_ = 0;
    }
    for (int k = 0; k < 3; ++k) {
        auto& list = hookLists_[k];
        if (deadInHook_[k] <= 64 || deadInHook_[k] * 2 <= list.size()) continue;
        list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
        for (size_t i = 0; i < list.size(); ++i) list[i]->hookIndex_[k] = i;
        deadInHook_[k] = 0;
    }
    if (deadObjects_ > 64 && deadObjects_ * 2 > creationOrder_.size()) {
        creationOrder_.erase(std::remove(creationOrder_.begin(), creationOrder_.end(), nullptr), creationOrder_.end());
        for (size_t i = 0; i < creationOrder_.size(); ++i) creationOrder_[i]->regIndex_ = i;
        deadObjects_ = 0;
    }
}

void Runtime::unloadScene(Scene& s) {
    // Copied because destroyNow removes each root from the scene's own list.
    auto roots = s.roots_;
    // A callback of an earlier root may have destroyed this one already. The pointer is looked up
    // by address before it is followed.
    for (auto* r : roots)
        if (objects_.count(r)) destroyNow(*r);
}

GameObject* Runtime::find(std::string_view path) const {
    size_t slash = path.find('/');
    // For "A/B/C" the root must be named "A" and the rest, "B/C", is searched below it. Without a
    // slash the whole path is the name.
    std::string_view first = path.substr(0, slash);
    for (Scene* s : {&const_cast<SceneManager&>(scenes_).activeScene(),
                     &const_cast<SceneManager&>(scenes_).persistentScene()}) {
        for (auto* r : s->roots_) {
            if (r->name != first || r->destroyPending_) continue;
            if (slash == std::string_view::npos) return r;
            // If the rest isn't found here the search goes on, as another root may have the same
            // name.
            if (Transform* t = r->transform_.find(path.substr(slash + 1))) return &t->gameObject();
        }
    }
    // A path with a slash must begin at a root. A bare name may also match an object deeper down,
    // but only if it is the only one so named; two objects called "Coin" give null.
    if (slash != std::string_view::npos) return nullptr;
    auto all = findAllNamed(path);
    return all.size() == 1 ? all.front() : nullptr;
}

std::vector<GameObject*> Runtime::findAllNamed(std::string_view name) const {
    std::vector<GameObject*> out;
    for (auto* g : creationOrder_)
        if (g && g->name == name && !g->destroyPending_) out.push_back(g);
    return out;
}

std::vector<GameObject*> Runtime::allObjects() const {
    std::vector<GameObject*> out;
    out.reserve(creationOrder_.size() - deadObjects_);
    // Objects waiting to be destroyed are included, unlike in findAllNamed.
    for (auto* g : creationOrder_)
        if (g) out.push_back(g);
    return out;
}

// ---------------------------------------------------------------- named operations

bool Runtime::call(Component& c, std::string_view op, const std::optional<Value>& arg) {
    const OpDesc* d = c.classDesc().op(op, arg.has_value());
    if (!d) {
        log_.error(fmt::format("{} on '{}' has no operation '{}'{}", c.className(), c.gameObject().path(), op,
                               c.classDesc().hasOpNamed(op) ? (arg ? " taking an argument" : " without an argument")
                                                            : ""));
        return false;
    }
    Value v;
    // The lookup matched on whether an argument was given, so arg holds a value whenever the
    // operation takes one.
    if (d->arg != ArgKind::None) {
        auto conv = convertArg(*arg, d->arg);
        if (!conv) {
            log_.error(fmt::format("{}.{} on '{}' takes {}, not '{}'", c.className(), op, c.gameObject().path(),
                                   argKindName(d->arg), toString(*arg)));
            return false;
        }
        v = *conv;
    }
    d->call(c, v);
    return true;
}

bool Runtime::call(GameObject& go, std::string_view op, const std::optional<Value>& arg) {
    Component* named = nullptr;
    for (size_t i = 0; i < go.components_.size(); ++i) {
        Component& c = *go.components_[i];
        if (c.destroyed_) continue;
        // The first component with a fitting form decides the result. If the argument then can't
        // be converted the call fails, and later components are not tried.
        if (c.classDesc().op(op, arg.has_value())) return call(c, op, arg);
        if (!named && c.classDesc().hasOpNamed(op)) named = &c;
    }
    if (named) return call(*named, op, arg);  // logs the argument mismatch
    log_.error(fmt::format("no component on '{}' has an operation '{}'", go.path(), op));
    return false;
}

std::optional<Value> Runtime::readField(const GameObject& go, std::string_view field) const {
    // Components are asked first, so a described field called "name" or "position" hides the
    // object's own value.
    for (auto& c : go.components_) {
        if (c->destroyed_) continue;
        if (const FieldDesc* f = c->classDesc().field(field)) return f->get(*c);
    }
    const Transform& t = go.transform();
    auto vec = [&](std::string_view prefix, Vec3 v) -> std::optional<Value> {
        if (field == prefix) return Value(v);
        // Accepts one axis after a dot: "position.x" is two characters longer than "position" and
        // has the dot right after it. Other letters, as in "position.w", give nothing.
        if (field.size() == prefix.size() + 2 && field.substr(0, prefix.size()) == prefix &&
            field[prefix.size()] == '.') {
            char axis = field.back();
            if (axis == 'x') return Value(v.x);
            if (axis == 'y') return Value(v.y);
            if (axis == 'z') return Value(v.z);
        }
        return std::nullopt;
    };
    if (field == "name") return Value(go.name);
    if (field == "tag") return Value(go.tag);
    if (field == "layer") return Value(go.layer);
    if (field == "activeSelf") return Value(go.activeSelf());
    if (field == "activeInHierarchy") return Value(go.activeInHierarchy());
    for (auto& [prefix, v] : {std::pair<std::string_view, Vec3>{"position", t.position()},
                              {"localPosition", t.localPosition()},
                              {"eulerAngles", t.eulerAngles()},
                              {"localEulerAngles", t.localEulerAngles()},
                              {"localScale", t.localScale()}})
        if (auto r = vec(prefix, v)) return r;
    return std::nullopt;
}

// ---------------------------------------------------------------- the frame

template <class F>
void Runtime::forEachRunnable(F&& f) {
    // Components added by a callback lie past this size and are not visited this time.
    size_t n = components_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = components_[i];
        if (c && runsNow(*c)) f(*c);
    }
}

Component* Runtime::hookMember(int k, size_t i) {
    auto& list = hookLists_[k];
    Component* c = list[i];
    if (c && (c->unusedHooks_ & (1u << k))) {
        // The member leaves the list as a hole, so nothing shifts under a walk in progress;
        // compactRegistries closes it later.
        list[i] = nullptr;
        ++deadInHook_[k];
        return nullptr;
    }
    return c;
}

void Runtime::gatherRunning(int k) {
    auto& run = running_[k];
    run.clear();
    // Keeps the order of the hook's list, which forEachWithHook relies on when it switches from
    // this cache back to that list.
    for (size_t i = 0; i < hookLists_[k].size(); ++i)
        if (Component* c = hookMember(k, i); c && runsNow(*c)) run.push_back(c);
    runningStale_[k] = false;
}

template <class F>
void Runtime::forEachWithHook(int k, F&& f) {
    const uint8_t bit = uint8_t(1u << k);
    if (runningStale_[k]) gatherRunning(k);
    auto& list = hookLists_[k];
    // Members attached during the phase lie past this size and wait for the next run of the phase.
    const size_t n = list.size();
    auto& run = running_[k];
    size_t resumeAt = n;
    bool dropped = false;
    for (size_t i = 0; i < run.size(); ++i) {
        Component* c = run[i];
        if (c->unusedHooks_ & bit) {
            // Left out from now on: the next gathering takes it out of the hook's list. (Its place in
            // that list is only good until the end-of-frame compaction, so it is not touched here.)
            dropped = true;
            continue;
        }
        // Read before the call, since the component may be gone when its hook returns. With
        // running members at places 2, 5 and 9, if the one at 5 wakes the one at 7, the rest of
        // the phase goes from place 6 and runs 7, then 9. One woken at place 3 waits for the next
        // run.
        const size_t at = c->hookIndex_[k];
        f(*c);
        if (runningStale_[k]) {
            // The hook changed what runs: the rest of this phase checks every member as it comes,
            // so a component woken further down the list still runs this time.
            resumeAt = at + 1;
            break;
        }
    }
    for (size_t i = resumeAt; i < n; ++i)
        if (Component* c = hookMember(k, i); c && runsNow(*c)) f(*c);
    if (dropped) runningStale_[k] = true;
}

void Runtime::runStarts() {
    // A start may enable further components. They land in a fresh queue and get their own start in
    // the next round, before this call returns.
    while (!pendingStart_.empty()) {
        auto batch = std::move(pendingStart_);
        pendingStart_.clear();
        for (auto& ref : batch) {
            Component* c = ref.get();
            if (!c) continue;
            c->queuedStart_ = false;
            if (c->started_ || !c->isActiveAndEnabled()) continue;  // queued again when next enabled
            c->started_ = true;
            runningChanged();
            c->start();
        }
    }
}

void Runtime::frame(double realDelta) {
    Runtime* prev = tCurrentRuntime;
    tCurrentRuntime = this;
    // A clock that steps back counts as no time passed.
    realDelta = std::max(0.0, realDelta);
    Time& t = time_;
    ++t.frameCount;
    log_.setFrame(t.frameCount);
    t.unscaledDeltaTime = realDelta;
    // The cap applies to scaled time only: with a maximum of 0.1, a two-second hitch at scale 1
    // moves time by 0.1 and unscaledTime by the full 2. A scale of 0 freezes time, and with it the
    // fixed steps.
    t.deltaTime = std::min(realDelta * t.timeScale, t.maximumDeltaTime);
    t.time += t.deltaTime;
    t.unscaledTime += realDelta;
    clock_.advance(realDelta);

    // The load comes before the starts, so components it enables get start and their first update
    // in this same frame.
    scenes_.performPendingLoad();
    runStarts();

    fixedAccumulator_ += t.deltaTime;
    const double frameDelta = t.deltaTime, frameUnscaled = t.unscaledDeltaTime;
    // Runs as many whole steps as the gathered time holds and carries the rest over: with a step
    // of 0.02, a frame of 0.05 runs two and keeps 0.01. The allowance lets a step run that
    // rounding left a hair short, which can leave a tiny negative rest, cleared after the loop.
    while (fixedAccumulator_ + 1e-9 >= Time::kFixedDeltaTime) {
        fixedAccumulator_ -= Time::kFixedDeltaTime;
        t.inFixedStep = true;
        t.deltaTime = Time::kFixedDeltaTime;
        t.unscaledDeltaTime = t.realStepTime();
        t.fixedTime += Time::kFixedDeltaTime;
        forEachWithHook(0, [](Component& c) { c.fixedUpdate(); });
        for (size_t i = 0; i < serviceOrder_.size(); ++i) serviceOrder_[i]->physicsStep(Time::kFixedDeltaTime);
        // Raised before the waits are checked, because resumePhysicsStep resumes only routines
        // that began waiting at a lower count.
        ++t.physicsStepCount;
        routines_.resumePhysicsStep();
        t.inFixedStep = false;
        // Put back after each step, so that update and the phases after it see the frame's own
        // deltas.
        t.deltaTime = frameDelta;
        t.unscaledDeltaTime = frameUnscaled;
    }
    if (fixedAccumulator_ < 0) fixedAccumulator_ = 0;

    forEachWithHook(1, [](Component& c) { c.update(); });
    // Tweens and frame waits run between update and lateUpdate, so lateUpdate sees the values they
    // have set.
    tweens_.update(float(t.deltaTime), float(t.unscaledDeltaTime));
    routines_.resumeFrameWaits();
    for (size_t i = 0; i < serviceOrder_.size(); ++i) serviceOrder_[i]->afterUpdate();
    forEachWithHook(2, [](Component& c) { c.lateUpdate(); });
    routines_.resumeEndOfFrame();
    for (size_t i = 0; i < serviceOrder_.size(); ++i) serviceOrder_[i]->endOfFrame();
    // Queued destroys are carried out after the last hook and service call of the frame, when no
    // hook list is being walked and compaction can move its members.
    processDestroys();
    input_.endFrame();
    // On a thread that had no current runtime, this one stays current after the frame.
    tCurrentRuntime = prev ? prev : this;
}

void Runtime::setFocus(bool focused) {
    // Goes only to components that run now, each getting both calls in turn: losing focus sends
    // focus false, then pause true.
    forEachRunnable([focused](Component& c) {
        c.onApplicationFocus(focused);
        c.onApplicationPause(!focused);
    });
}

}  // namespace rr

#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"
#include "engine/core/statics.h"
#include "engine/core/tween.h"

namespace rr {

class RuntimeService;

namespace detail {
size_t newServiceSlot();
/// A small number of its own for each service type, the same in every runtime.
template <class T>
size_t serviceSlot() {
    static const size_t slot = newServiceSlot();
    return slot;
}
}  // namespace detail

/// Frame and physics-step time as the game reads it.
struct Time {
    static constexpr double kFixedDeltaTime = 0.02;

    double timeScale = 1.0;
    double maximumDeltaTime = 1.0 / 3.0;  // cap on one frame's scaled delta
    double deltaTime = 0;                 // scaled; the fixed step inside a physics step
    double unscaledDeltaTime = 0;         // real; the real step time inside a physics step
    double time = 0;                      // scaled time since start
    double unscaledTime = 0;              // real time since start
    double fixedTime = 0;
    int64_t frameCount = 0;
    int64_t physicsStepCount = 0;
    bool inFixedStep = false;

    /// Real duration of one physics step: the fixed step divided by the time scale.
    double realStepTime() const { return timeScale > 0 ? kFixedDeltaTime / timeScale : 0; }
};

/// Screen and device facts the game reads; the host fills them.
struct DeviceInfo {
    int screenWidth = 1280;
    int screenHeight = 720;
    float dpi = 96;
    int memoryMb = 8192;
    int targetFrameRate = 60;
};

/// Per-runtime engine services beside the frame loop (physics, UI, audio...). Hooks run in the order
/// the services were created.
class RuntimeService {
public:
    virtual ~RuntimeService() = default;
    /// After the components' fixed updates of one physics step.
    virtual void physicsStep(double /*dt*/) {}
    /// After the frame updates and tweens, before late updates (animation and similar).
    virtual void afterUpdate() {}
    /// After late updates and end-of-frame routines, before destroys (render models settle here).
    virtual void endOfFrame() {}
    /// The runtime is being torn down; objects are still there.
    virtual void shutdown() {}
    /// A scene load has unloaded the old scene and is about to build scene `buildIndex`.
    virtual void sceneLoading(int /*buildIndex*/) {}
};

struct RuntimeOptions {
    uint64_t seed = 1;
    bool echoLog = false;
};

class Runtime;

/// Makes `rt` the runtime of this thread's game code until the scope ends: for reading the game's
/// statics of one of several runtimes between their frames. The previous one must outlive the scope.
class CurrentRuntime {
public:
    explicit CurrentRuntime(Runtime& rt);
    ~CurrentRuntime();
    CurrentRuntime(const CurrentRuntime&) = delete;
    CurrentRuntime& operator=(const CurrentRuntime&) = delete;

private:
    Runtime* previous_;
};

/// One game world: objects, components, the frame loop and every service of the engine. Time is an
/// input: the host hands each frame's real delta to `frame`.
class Runtime {
public:
    explicit Runtime(RuntimeOptions opts = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    /// The runtime the game code on this thread runs in.
    static Runtime& current();
    static Runtime* currentOrNull();

    // ---- the frame loop
    /// Runs one frame of `realDelta` seconds (see docs/frame-order.md).
    void frame(double realDelta);
    void setFocus(bool focused);
    /// The game asks to close; the host ends its loop when it sees this.
    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // ---- objects
    /// A new active object in the active scene (or under `parent`).
    GameObject& createObject(std::string name, Transform* parent = nullptr);
    /// Destroys at the end of the frame, children included.
    void destroy(GameObject& go);
    void destroy(Component& c);
    /// Creation inside `fn` defers awake and onEnable until `fn` returns, as a scene load does, so a
    /// builder can set fields first.
    void batch(const std::function<void()>& fn);
    /// An object by path from its scene root ("Canvas/PausePanel"), or by a name unique among the loaded
    /// objects. Inactive objects are found too.
    GameObject* find(std::string_view pathOrName) const;
    std::vector<GameObject*> findAllNamed(std::string_view name) const;
    /// Every loaded object, persistent scene included, in creation order.
    std::vector<GameObject*> allObjects() const;

    // ---- named operations
    /// Runs operation `op` of the first component of `go` that has it; false and one logged error otherwise.
    bool call(GameObject& go, std::string_view op, const std::optional<Value>& arg = std::nullopt);
    bool call(Component& c, std::string_view op, const std::optional<Value>& arg = std::nullopt);
    /// A field of the first component of `go` that describes it.
    std::optional<Value> readField(const GameObject& go, std::string_view field) const;

    // ---- services
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    void setTimeScale(double s) { time_.timeScale = s < 0 ? 0 : s; }
    Log& log() { return log_; }
    Random& random() { return random_; }
    WallClock& clock() { return clock_; }
    Input& input() { return input_; }
    DeviceInfo& device() { return device_; }
    SceneManager& scenes() { return scenes_; }
    TweenManager& tweens() { return tweens_; }
    RoutineScheduler& routines() { return routines_; }

    /// A service of type T, created on first use and destroyed with the runtime.
    template <class T>
    T& service() {
        const size_t slot = detail::serviceSlot<T>();
        if (slot < serviceSlots_.size() && serviceSlots_[slot]) return static_cast<T&>(*serviceSlots_[slot]);
        auto s = std::make_unique<T>(*this);
        T& ref = *s;
        serviceOrder_.push_back(s.get());
        if (slot >= serviceSlots_.size()) serviceSlots_.resize(slot + 1, nullptr);
        serviceSlots_[slot] = s.get();
        services_.emplace(std::type_index(typeid(T)), std::move(s));
        return ref;
    }
    template <class T>
    T* findService() const {
        const size_t slot = detail::serviceSlot<T>();
        return slot < serviceSlots_.size() ? static_cast<T*>(serviceSlots_[slot]) : nullptr;
    }

    size_t objectCount() const { return objects_.size(); }
    size_t componentCount() const;

    /// Storage of the game's statics (see statics.h), keyed by the static's address.
    detail::StaticSlot* findStaticSlot(const void* key) const;
    void putStaticSlot(const void* key, std::unique_ptr<detail::StaticSlot> slot);

private:
    friend class GameObject;
    friend class Component;
    friend class SceneManager;

    void attached(Component& c);
    void awakeAndEnable(Component& c);
    void activate(GameObject& go);    // hierarchy became active
    void deactivate(GameObject& go);  // hierarchy became inactive
    void componentEnabledChanged(Component& c);
    void runStarts();
    void processDestroys();
    void compactRegistries();
    void destroyNow(GameObject& go);
    /// Tells the components of `go`'s subtree they are destroyed and adds its objects to `dead`.
    void retire(GameObject& go, std::vector<GameObject*>& dead);
    void destroyComponentNow(Component& c);
    void unloadScene(Scene& s);
    template <class F>
    void forEachRunnable(F&& f);
    /// Runs `f` on each running component whose class uses hook `k` (0 fixed, 1 update, 2 late).
    template <class F>
    void forEachWithHook(int k, F&& f);

    RuntimeOptions opts_;
    Runtime* previous_ = nullptr;
    Time time_;
    double fixedAccumulator_ = 0;
    Log log_;
    Random random_;
    WallClock clock_;
    Input input_;
    DeviceInfo device_;
    RoutineScheduler routines_;
    TweenManager tweens_;
    SceneManager scenes_;

    std::unordered_map<const GameObject*, std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> creationOrder_;
    std::vector<Component*> components_;  // creation order; null where destroyed
    size_t deadComponents_ = 0;
    // Per-hook lists in creation order; a component leaves one when its class turns out not to use it.
    std::vector<Component*> hookLists_[3];
    size_t deadInHook_[3] = {0, 0, 0};
    // The running members of each hook list, in the same order. Most of a scene sits on inactive
    // panels and props, so a phase walks only these, and they are gathered again after anything
    // starts, is enabled or disabled, changes activation or is destroyed.
    std::vector<Component*> running_[3];
    bool runningStale_[3] = {true, true, true};
    void runningChanged() { runningStale_[0] = runningStale_[1] = runningStale_[2] = true; }
    void gatherRunning(int k);
    /// Member i of hook k's list, or null when the slot is empty or its class turned out not to use
    /// the hook (the slot is then emptied).
    Component* hookMember(int k, size_t i);
    static bool runsNow(const Component& c) {
        return c.started_ && c.enabled_ && c.go_->activeInHierarchy_ && !c.destroyed_;
    }
    size_t deadObjects_ = 0;
    // Handles, so a component destroyed while queued simply reads as empty.
    std::vector<Ref<Component>> pendingStart_;
    std::vector<Ref<Component>> pendingAwake_;
    int batchDepth_ = 0;
    std::vector<Ref<GameObject>> destroyQueue_;
    std::vector<Ref<Component>> componentDestroyQueue_;

    std::unordered_map<std::type_index, std::unique_ptr<RuntimeService>> services_;
    std::vector<RuntimeService*> serviceOrder_;
    // Services by their type's slot: game code asks for them many times a step, and hashing a type's
    // name each time showed up in every frame.
    std::vector<RuntimeService*> serviceSlots_;
    std::unordered_map<const void*, std::unique_ptr<detail::StaticSlot>> statics_;
    bool tearingDown_ = false;
    bool quitRequested_ = false;
};


}  // namespace rr

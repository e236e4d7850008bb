#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace rr {

class GameObject;
class Runtime;

/// A loaded scene: its build index and root objects, in creation order.
class Scene {
public:
    Scene(int buildIndex, std::string name) : buildIndex_(buildIndex), name_(std::move(name)) {}
    int buildIndex() const { return buildIndex_; }
    const std::string& name() const { return name_; }
    const std::vector<GameObject*>& roots() const { return roots_; }

private:
    friend class Runtime;
    friend class GameObject;
    friend class Transform;
    friend class SceneManager;
    int buildIndex_;
    std::string name_;
    std::vector<GameObject*> roots_;
};

/// Build index to scene builder; loads are deferred to the start of the next frame.
class SceneManager {
public:
    using Builder = std::function<void(Runtime&)>;
    explicit SceneManager(Runtime& rt) : rt_(rt) {}
    void registerScene(int buildIndex, std::string name, Builder b);
    bool hasScene(int buildIndex) const { return builders_.count(buildIndex) > 0; }
    /// Asks for a load; it happens at the start of the next frame. An unknown index is logged and ignored.
    void loadScene(int buildIndex);
    int activeBuildIndex() const;
    Scene& activeScene() { return *active_; }
    Scene& persistentScene() { return *persistent_; }
    bool loadPending() const { return pending_ >= 0; }
    /// Marks an object (and its children) to survive scene loads.
    void dontDestroyOnLoad(GameObject& go);

private:
    friend class Runtime;
    void init();
    void performPendingLoad();

    Runtime& rt_;
    struct Entry {
        std::string name;
        Builder builder;
    };
    std::map<int, Entry> builders_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    int pending_ = -1;
};

}  // namespace rr

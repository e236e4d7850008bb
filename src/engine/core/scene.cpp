/*
 * Swaps whole scenes: a load request only records an index, and performPendingLoad later unloads
 * the active scene, tells the services and runs the registered builder. A second, persistent scene
 * holds the roots that must outlive such swaps. init creates both scenes and has to run before
 * either is used.
 */
#include "engine/core/scene.h"

#include <fmt/format.h>

#include "engine/core/runtime.h"

namespace rr {

void SceneManager::init() {
    active_ = std::make_unique<Scene>(-1, "Untitled");
    persistent_ = std::make_unique<Scene>(-2, "DontDestroyOnLoad");
}

void SceneManager::registerScene(int buildIndex, std::string name, Builder b) {
    builders_[buildIndex] = {std::move(name), std::move(b)};
}

void SceneManager::loadScene(int buildIndex) {
    if (!hasScene(buildIndex)) {
        rt_.log().error(fmt::format("Scene with build index {} couldn't be loaded: it is not in the build", buildIndex));
        return;
    }
    // A later request replaces an earlier one: asking for 2, then 3, loads only 3.
    pending_ = buildIndex;
}

int SceneManager::activeBuildIndex() const { return active_ ? active_->buildIndex() : -1; }

void SceneManager::dontDestroyOnLoad(GameObject& go) {
    GameObject* root = &go;
    while (root->transform().parent()) root = &root->transform().parent()->gameObject();
    if (root->scene() == persistent_.get()) return;
    auto& roots = root->scene()->roots_;
    roots.erase(std::remove(roots.begin(), roots.end(), root), roots.end());
    persistent_->roots_.push_back(root);
    std::vector<GameObject*> stack{root};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        // Every descendant stores its own scene pointer, so moving the root alone would leave
        // children pointing at the old scene.
        g->scene_ = persistent_.get();
        for (auto* c : g->transform().children()) stack.push_back(c);
    }
}

void SceneManager::performPendingLoad() {
    if (pending_ < 0) return;
    int index = pending_;
    // Cleared before the builder runs, so a loadScene call made inside it stays pending.
    pending_ = -1;
    rt_.unloadScene(*active_);
    for (RuntimeService* s : rt_.serviceOrder_) s->sceneLoading(index);
    auto& e = builders_.at(index);
    // Replaced before building because createObject adds to the active scene.
    active_ = std::make_unique<Scene>(index, e.name);
    rt_.batch([&] { e.builder(rt_); });
}

}  // namespace rr

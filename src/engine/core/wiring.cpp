/*
 * Fills a component's unset reference fields by matching field names to object names.
 * wireReferences walks the described fields, asks findDescendant for each object and passes the
 * targets to the field's bind; a failure adds a line to the result and the loop goes on.
 */
#include "engine/core/wiring.h"

#include <deque>

namespace rr {

GameObject* findDescendant(GameObject& root, std::string_view name) {
    std::deque<GameObject*> queue(root.transform().children().begin(), root.transform().children().end());
    while (!queue.empty()) {
        GameObject* g = queue.front();
        queue.pop_front();
        // An object awaiting destruction cannot match, but its children are still queued and may.
        if (g->name == name && !g->destroyPending()) return g;
        for (auto* c : g->transform().children()) queue.push_back(c);
    }
    return nullptr;
}

std::vector<std::string> wireReferences(Component& c, GameObject& root) {
    std::vector<std::string> problems;
    for (const FieldDesc* f : c.classDesc().allFields()) {
        if (f->refKind == RefKind::None || f->isSet(c)) continue;
        GameObject* obj = findDescendant(root, f->name);
        if (!obj) {
            problems.push_back(c.className() + "." + f->name + ": no object named '" + f->name + "' under '" +
                               root.path() + "'");
            continue;
        }
        // A Single field receives the object itself, other kinds its direct children, which may be
        // none.
        std::vector<GameObject*> targets;
        if (f->refKind == RefKind::Single)
            targets.push_back(obj);
        else
            targets = obj->transform().children();
        std::string err;
        if (!f->bind(c, targets, err)) problems.push_back(c.className() + "." + f->name + ": " + err);
    }
    return problems;
}

}  // namespace rr

#pragma once
// Scene builders wire a controller's references by object name instead of one line per field: the
// object behind `ClearPanel` is named "ClearPanel", and an array field such as `Stars` is the children,
// in order, of the object named "Stars".
#include <string>
#include <vector>

#include "engine/core/object.h"

namespace rr {

/// Fills every reference field of `c` that is still empty from the objects under `root` (the root
/// itself excluded). Returns one line per field that could not be filled, naming the field and why;
/// the caller decides whether that is an error of its content.
std::vector<std::string> wireReferences(Component& c, GameObject& root);

/// The first object named `name` under `root`, breadth first; nullptr when there is none.
GameObject* findDescendant(GameObject& root, std::string_view name);

}  // namespace rr

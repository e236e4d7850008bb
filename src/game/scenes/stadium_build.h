#pragma once
// The world around a course, for the eye alone: a ground to the horizon, the stadium's stands with
// their crowd, barriers, floodlight towers and flags along the far side of the course, and hills
// beyond. Nothing of it has a collider, so it never touches a ride. A course's theme decides its ground,
// its road and its sky.
#include <string_view>

#include "engine/core/object.h"

namespace rr {
class RenderWorld;
class Material;
}  // namespace rr

namespace rr::game {

enum class CourseTheme { Stadium, Quarry, Arena };

/// The theme of a course file: the difficult courses ride through a quarry, the tournaments in an
/// arena, every other course in the stadium.
CourseTheme courseThemeOf(std::string_view courseFile);

/// The length of course the scenery must line, and the height of the ground under it.
struct StadiumExtent {
    float zMin = 0, zMax = 0;
    float floorY = -8;
};

/// Gives a course material named `name` ("road", "ramp", "dirt") the theme's look for it; other
/// materials keep the course's own.
void themeMaterial(Material& m, std::string_view name, CourseTheme theme);

/// Builds the scenery under `parent` as "StadiumEnvironment" and sets the scene's sky for the theme.
GameObject& buildStadium(Runtime& rt, Transform& parent, const StadiumExtent& extent, CourseTheme theme);

}  // namespace rr::game

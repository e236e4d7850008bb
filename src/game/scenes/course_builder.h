#pragma once
// Turns a checked course into scene objects: pieces with their meshes, colliders, bodies and hinges,
// and the course components the file names, created and filled through their class descriptions.
#include "engine/core/object.h"
#include "game/content/course.h"

namespace rr::game {

/// Builds a checked course under `parent`. Field values of the wrong kind and references to objects
/// that are not in the course are refused here; nothing stays built after a refusal.
bool buildCourse(Runtime& rt, const CourseSpec& plan, Transform& parent, CourseError& error);

}  // namespace rr::game

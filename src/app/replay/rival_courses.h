#pragma once
// The recorded riders of the course index against the courses they race on: a rider recorded on
// another version of its course rides through its walls.
#include <filesystem>
#include <string>
#include <vector>

#include "game/content/course.h"

namespace rr::app {

/// One line per rider whose path file cannot be read, carries no course hash, or was recorded on a
/// course other than the one the index gives it (the tournament's track, classic level 5 for the
/// opponent).
std::vector<std::string> rivalCourseProblems(const std::filesystem::path& coursesDir, const game::CourseIndex& index);

}  // namespace rr::app

#pragma once
// Courses are data: a JSON file per course in data/courses/ (the format is documented in the README
// there) and an index that puts the files into the level slots of each mode. A file is read and
// checked whole before anything of it is built, and built only when its slot is first activated.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/value.h"

namespace rr::game {

/// Where a refused file went wrong: "file: /pieces/3/position/1: reason", or "file:line:column:
/// reason" for text that is not JSON.
struct CourseError {
    std::string file;
    std::string place;  // a JSON pointer into the file, or "line:column"
    std::string reason;
    std::string message() const;
};

struct CourseMaterial {
    std::string name;
    int shader = 0;  // a ShaderKind
    Color color = Color::white();
    std::string texture;
};

struct CourseComponent {
    std::string type;
    std::vector<std::pair<std::string, Value>> fields;
    std::vector<std::pair<std::string, std::vector<std::string>>> refs;  // object names
    std::vector<std::pair<std::string, std::string>> materials;         // field, a name from /materials
    std::string place;
};

struct CoursePiece {
    std::string name;
    std::string shape = "box";  // box, sphere, cylinder, capsule, plane, wedge, ramp, empty
    Vec3 position, rotation, size{1, 1, 1};
    std::string material;
    std::string tag = "Untagged";
    int layer = 0;
    std::string collider;  // "", box, sphere, capsule; defaults from the shape
    bool trigger = false;
    bool visible = true;
    bool active = true;
    bool body = false;  // a rigid body
    float mass = 1;
    bool kinematic = false;
    bool gravity = true;
    bool hinge = false;  // the body turns about `hingeAxis` through its origin, pinned to the world
    Vec3 hingeAxis{1, 0, 0};
    float hingeMin = 0, hingeMax = 0;  // degrees from the pose it is built in
    std::vector<CourseComponent> components;
    std::vector<CoursePiece> children;
    std::string place;
};

struct CourseSpec {
    std::string file;
    std::string name;
    Vec3 finish;
    std::vector<CourseMaterial> materials;
    std::vector<CoursePiece> pieces;
};

/// Checks `text` (the contents of `file`) as a course; every number is range-checked before it is
/// converted. Component types and their field names are checked against the class registry too.
std::optional<CourseSpec> parseCourse(std::string_view text, const std::string& file, CourseError& error);

/// The class category (see Describer::category) of the components a course file may name; their
/// fields are the ones the file may set.
inline constexpr const char* kCourseComponent = "course";

/// The course types a file may name in "components", sorted.
std::vector<std::string> courseComponentTypes();

/// One level slot of the index.
struct CourseSlotEntry {
    std::string file;  // relative to the courses folder; empty while the slot has no course
    float timeLimit = 0;
};

/// A recorded rider: the name shown on the result board and its path file in data/ghosts/.
struct GhostEntry {
    std::string name;
    std::string ghost;  // a file name in the ghosts folder
};

/// One tournament: its track, the qualifying position and the rivals it is raced against.
struct TournamentEntry {
    std::string file;
    int finishingCriteria = 1;
    std::vector<GhostEntry> rivals;
};

struct CourseIndex {
    std::vector<CourseSlotEntry> classic;    // shared by the time mode
    std::vector<CourseSlotEntry> difficult;
    std::vector<TournamentEntry> tournament;
    std::optional<GhostEntry> opponent;  // the ghost raced on level 5 of every mode
};

std::optional<CourseIndex> parseCourseIndex(std::string_view text, const std::string& file, CourseError& error);

/// The time mode's limits in seconds, one per classic level, as the course check writes them from
/// the autopilot's times: {"format": 1, "timeLimits": [45, 55, ...]}.
std::optional<std::vector<float>> parseTimeLimits(std::string_view text, const std::string& file, CourseError& error);

/// The time mode's limit for level `level` when a course gives none.
inline constexpr float kDefaultTimeLimit = 60;
/// The time mode's limit for level `level`: the measured limits (time_limits.json) first, then the
/// index's own (`indexLimits`, 0 for none), then kDefaultTimeLimit.
float timeLimitFor(const std::vector<float>& measured, const std::vector<float>& indexLimits, int level);

/// The shipped courses folder.
std::filesystem::path courseDataDir();

}  // namespace rr::game

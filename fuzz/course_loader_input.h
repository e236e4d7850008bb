#pragma once
// The loader path the fuzz target drives, shared with the test that replays the inputs it found.
#include <string_view>

#include "engine/core/runtime.h"
#include "game/content/course.h"
#include "game/scenes/course_builder.h"

namespace rr::game {

/// Reads `text` as a course (building it into a fresh runtime when it passes), as a course index and
/// as a time-limit file. Refusals are expected; only a crash or a sanitizer report is a fault.
inline void loadCourseInput(std::string_view text) {
    CourseError error;
    if (auto plan = parseCourse(text, "fuzz.json", error)) {
        Runtime rt;
        GameObject& slot = rt.createObject("Level");
        buildCourse(rt, *plan, slot.transform(), error);
    }
    parseCourseIndex(text, "index.json", error);
    parseTimeLimits(text, "time_limits.json", error);
}

}  // namespace rr::game

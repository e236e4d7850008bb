#pragma once
// The level slots of the gameplay scene and the panel a refused course shows.
#include <string>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "game/content/course.h"

namespace rr::ui {
class Text;
}

namespace rr::game {

/// Builds a checked course under `parent`, or refuses it with `error` set and nothing left built.
using CourseBuildFn = bool (*)(Runtime& rt, const CourseSpec& plan, Transform& parent, CourseError& error);

/// A level slot of the gameplay scene. The first time it is activated it reads its course and builds
/// it under itself with `build` (the scene builder hands it the course builder) and moves its finish
/// point; a slot without a course, or with a refused file, logs the reason once and shows the error
/// panel instead.
class CourseSlot : public Component {
    RR_COMPONENT(CourseSlot)
public:
    std::string file;  // full path; empty for a slot without a course
    std::string label; // "classic level 7", for messages
    CourseBuildFn build = nullptr;
    Ref<GameObject> endPoint;
    Ref<GameObject> errorPanel;
    Ref<ui::Text> errorText;
    bool built = false;
    bool failed = false;
    std::string error;

protected:
    void onEnable() override;

private:
    void refuse(std::string message);
    Routine holdRun();
};

/// The panel a refused course shows; its button leaves for the menu at normal speed.
class CourseErrorPanel : public Component {
    RR_COMPONENT(CourseErrorPanel)
public:
    void BackToMenu();
};

}  // namespace rr::game

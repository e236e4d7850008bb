/*
 * Checks that wireReferences fills a component's described references from objects below a given
 * root, and returns a message for what it could not fill. The scene gives Controller one match of
 * each kind plus one deliberate fault; a second Controller with nothing below it shows the
 * all-missing result. Field reads by name are checked on the wired object at the end.
 */
#include <gtest/gtest.h>

#include "engine/core/runtime.h"
#include "engine/core/wiring.h"

namespace rr {
namespace {

class Marker : public Component {
    RR_COMPONENT(Marker)
public:
    int id = 0;
};
RR_DESCRIBE(Marker, Component) { d.field("id", &Marker::id); }

class Controller : public Component {
    RR_COMPONENT(Controller)
public:
    Ref<GameObject> ClearPanel;
    Ref<Marker> MedalBar;
    std::vector<Ref<GameObject>> Stars;
    std::vector<Ref<Marker>> Levels;
    Ref<GameObject> Preset;
};
// The strings here are the names looked up in the scene and shown in the messages.
RR_DESCRIBE(Controller, Component) {
    d.ref("ClearPanel", &Controller::ClearPanel).ref("MedalBar", &Controller::MedalBar).ref("Stars", &Controller::Stars);
    d.ref("Levels", &Controller::Levels).ref("Preset", &Controller::Preset);
}

TEST(Wiring, FillsReferencesByObjectNameAndReportsWhatIsMissing) {
    Runtime rt;
    auto& root = rt.createObject("Gameplay");
    auto& ctl = root.addComponent<Controller>();
    auto& canvas = rt.createObject("Canvas", &root.transform());
    auto& clear = rt.createObject("ClearPanel", &canvas.transform());
    rt.createObject("MedalBar", &canvas.transform()).addComponent<Marker>().id = 4;
    auto& stars = rt.createObject("Stars", &canvas.transform());
    for (int i = 0; i < 3; ++i) rt.createObject("Star" + std::to_string(i), &stars.transform());
    // A list field takes the children of the object bearing its name, in order, so Stars[2] is
    // Star2.
    auto& levels = rt.createObject("Levels", &root.transform());
    rt.createObject("Course1", &levels.transform()).addComponent<Marker>();
    rt.createObject("Course2", &levels.transform());  // no Marker: a content fault
    auto& preset = rt.createObject("Elsewhere");
    ctl.Preset = &preset;  // set by hand: left alone

    // Nothing under the root is named Preset, yet no problem is reported for it because it already
    // has a value.
    auto problems = wireReferences(ctl, root);
    EXPECT_EQ(ctl.ClearPanel.get(), &clear);
    ASSERT_TRUE(ctl.MedalBar);
    EXPECT_EQ(ctl.MedalBar->id, 4);
    ASSERT_EQ(ctl.Stars.size(), 3u);
    EXPECT_EQ(ctl.Stars[2]->name, "Star2");
    EXPECT_EQ(ctl.Preset.get(), &preset);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("Controller.Levels: 'Gameplay/Levels/Course2' has no Marker"), std::string::npos);

    auto& other = rt.createObject("Other").addComponent<Controller>();
    auto missing = wireReferences(other, other.gameObject());
    // One message for each of the five references, with ClearPanel first as in the description.
    EXPECT_EQ(missing.size(), 5u);
    EXPECT_NE(missing[0].find("no object named 'ClearPanel' under 'Other'"), std::string::npos);

    // A reference field reads as the object it points at.
    EXPECT_EQ(toString(*rt.readField(root, "MedalBar")), "MedalBar");
    // A list of references reads as its length.
    EXPECT_EQ(std::get<int>(*rt.readField(root, "Stars")), 3);
}

}  // namespace
}  // namespace rr

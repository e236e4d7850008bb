/*
 * Runs course files, the course index and time limits through their parsers, and builds parsed
 * courses into a runtime to inspect the objects that result. A course goes through two stages:
 * parseCourse turns text into a plan, and buildCourse puts the plan's pieces under a slot's
 * transform. Either stage can refuse, and then the CourseError tells the place of the fault.
 * Malformed text and unknown names of types, fields or materials are caught at the first stage. A
 * wrong kind of value or a reference to no object is caught at the second.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/runtime.h"
#include "engine/core/wiring.h"
#include "engine/physics/collider.h"
#include "game/content/course.h"
#include "game/scenes/course_builder.h"
#include "game/content/data_file.h"
#include "game/race/check_point.h"
#include "engine/physics/joints.h"
#include "engine/render/material.h"
#include "engine/ui/graphic.h"
#include "engine/render/mesh_renderer.h"
#include "game/world/camera_follow_prototype.h"
#include "game/world/motion_props.h"
#include "game/world/set_camera_distance.h"
#include "game/world/zone_props.h"

namespace rr::game::test {
namespace {

// A file that cannot be read becomes empty text, so the failure is reported by the caller's
// assertion on the parsed result.
std::string slurp(const std::filesystem::path& p) { return readDataFile(p).value_or(""); }

/// A small course that uses every part of the format once; cases below break one thing in it.
const char* kCourse = R"({
  "format": 1, "name": "Test", "finish": [0, 0, 50],
  "materials": {"road": {"color": [0.5, 0.5, 0.5], "texture": "checker"}},
  "pieces": [
    {"name": "Road", "position": [0, -0.5, 25], "size": [6, 1, 60], "material": "road", "layer": "ground"},
    {"name": "Kicker", "shape": "ramp", "position": [0, 0, 20], "size": [6, 2, 8], "material": "road"},
    {"name": "CheckPoint1", "shape": "empty", "position": [0, 2, 30], "size": [8, 4, 1], "trigger": true,
     "components": [{"type": "CheckPoint", "refs": {"CheckPointSign": "Sign"}}],
     "children": [{"name": "Sign", "position": [3, 0, 0], "collider": "none"},
                  {"name": "RespawnPoint", "shape": "empty", "position": [0, -2, 0]}]},
    {"name": "Spinner", "components": [{"type": "rotation", "fields": {"speed": 90, "z": true}}]}
  ]
})";

// Works on a fresh copy, so the cases do not add up, and changes only the first match. The text
// must match the course to the space. If it is absent, the expectation records it and replace then
// throws, since npos lies past the end of the string.
std::string withReplaced(const std::string& from, const std::string& to) {
    std::string s = kCourse;
    size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return s.replace(at, from.size(), to);
}

TEST(CourseLoader, ReadsAndBuildsEveryPartOfTheFormat) {
    CourseError err;
    auto plan = parseCourse(kCourse, "test.json", err);
    ASSERT_TRUE(plan) << err.message();
    Runtime rt;
    GameObject& slot = rt.createObject("Level1");
    // The pieces become descendants of the slot, which is why the lookups below start from it.
    ASSERT_TRUE(buildCourse(rt, *plan, slot.transform(), err)) << err.message();
    GameObject* cp = findDescendant(slot, "CheckPoint1");
    ASSERT_TRUE(cp);
    // Empty pieces keep scale one, so the respawn child sits in metres below the trigger.
    EXPECT_NEAR(findDescendant(*cp, "RespawnPoint")->transform().position().y, 0, 1e-5);
    // The piece's size goes to the collider and not to the transform's scale, so an empty piece
    // can be 8 wide without stretching its children.
    EXPECT_NEAR(cp->getComponent<BoxCollider>()->size.x, 8, 1e-5);
    EXPECT_TRUE(cp->getComponent<BoxCollider>()->isTrigger());
    // The file gives the reference as a name. After the build it must point at the very object
    // that was made for the child piece.
    EXPECT_EQ(cp->getComponent<CheckPoint>()->CheckPointSign.get(), findDescendant(*cp, "Sign"));
    // The layer name "ground" in the file stands for layer number 8.
    EXPECT_EQ(findDescendant(slot, "Road")->layer, 8);
    EXPECT_FLOAT_EQ(findDescendant(slot, "Spinner")->getComponent<rotation>()->speed, 90);
    // The ramp's top face climbs from its foot to a lip 2 m up, 8 m on.
    Transform& ramp = findDescendant(slot, "Kicker")->transform();
    // From the centre of the box this goes 0.25 along its own up direction to the top face, and
    // half its length forward to the end. Rotation is applied without scale, so both distances are
    // in metres. The foot is at z 20 and the ramp is 8 long, so the lip is expected at z 28.
    Vec3 lip = ramp.position() + ramp.rotation() * Vec3{0, 0.25f, ramp.localScale().z * 0.5f};
    EXPECT_NEAR(lip.y, 2, 0.01);
    EXPECT_NEAR(lip.z, 28, 0.01);
}

// One way to break the sample course and the refusal it must cause. The place is compared as a
// prefix and the reason as a substring, so the exact wording may change without breaking the
// cases.
struct Refusal {
    const char* what;
    std::string text;
    const char* place;
    const char* reason;  // a part of the reason
};

TEST(CourseLoader, RefusesMalformedFilesWithThePlaceAndTheReason) {
    // Faults in the JSON syntax are placed by line, as in "2:", and the others by a path with
    // indexes from zero: Road is piece 0, Kicker 1, CheckPoint1 2 and Spinner 3. Two number cases
    // look alike but differ: 6.7e27 is a valid double that is out of range for a coordinate, while
    // 1e400 fits no double and fails as JSON. The layer 4294967296 is 2 to the power 32, which
    // would wrap to 0 if it were cut to 32 bits before the range check.
    const Refusal cases[] = {
        {"bad JSON", withReplaced("\"format\": 1,", "\"format\": 1"), "2:", "not valid JSON"},
        {"missing field", withReplaced("\"finish\": [0, 0, 50],", ""), "/finish", "missing"},
        {"wrong type", withReplaced("\"position\": [0, -0.5, 25]", "\"position\": \"here\""), "/pieces/0/position",
         "expected [x, y, z]"},
        {"huge coordinate", withReplaced("[0, 2, 30]", "[0, 2, 6.7e27]"), "/pieces/2/position/2", "out of range"},
        {"huge field", withReplaced("\"speed\": 90", "\"speed\": -1e300"), "/pieces/3/components/0/fields/speed",
         "out of range"},
        {"unknown prop type", withReplaced("\"type\": \"rotation\"", "\"type\": \"Teleporter\""),
         "/pieces/3/components/0/type", "unknown component type"},
        {"unknown field", withReplaced("\"speed\": 90", "\"sped\": 90"), "/pieces/3/components/0/fields/sped",
         "not a field"},
        {"unknown key", withReplaced("\"layer\": \"ground\"", "\"layr\": 8"), "/pieces/0/layr", "not a key"},
        {"unknown material", withReplaced("\"material\": \"road\", \"layer\"", "\"material\": \"mud\", \"layer\""),
         "/pieces/0/material", "no material"},
        {"negative size", withReplaced("[6, 1, 60]", "[6, -1, 60]"), "/pieces/0/size", "negative"},
        {"not an object", "[1, 2]", "/", "expected an object"},
        {"number past a double", withReplaced("[0, 2, 30]", "[0, 2, 1e400]"), "7:", "not valid JSON"},
        {"layer past an int", withReplaced("\"layer\": \"ground\"", "\"layer\": 4294967296"), "/pieces/0/layer",
         "out of range"},
        {"spun too far", withReplaced("\"shape\": \"ramp\",", "\"shape\": \"ramp\", \"rotation\": [0, 1e30, 0],"),
         "/pieces/1/rotation/1", "out of range"},
        {"colour past one", withReplaced("[0.5, 0.5, 0.5]", "[0.5, 1.5, 0.5]"), "/materials/road/color/1", "out of range"},
    };
    for (const Refusal& c : cases) {
        // A new error for each case keeps a place or reason left by the one before from passing
        // for this one.
        CourseError err;
        EXPECT_FALSE(parseCourse(c.text, "bad.json", err)) << c.what;
        EXPECT_EQ(err.file, "bad.json") << c.what;
        EXPECT_TRUE(err.place.starts_with(c.place)) << c.what << ": " << err.place;
        EXPECT_NE(err.reason.find(c.reason), std::string::npos) << c.what << ": " << err.reason;
    }
}

// Kinds and references are only known against the built component; a refusal there leaves nothing.
TEST(CourseLoader, RefusesAtBuildWithoutLeavingHalfACourse) {
    // The first case gives a number to a field that takes a bool, the second names an object that
    // no piece creates. Both are well-formed text with known field names.
    const std::pair<std::string, const char*> cases[] = {
        {withReplaced("\"z\": true", "\"z\": 3"), "/pieces/3/components/0/fields/z"},
        {withReplaced("\"CheckPointSign\": \"Sign\"", "\"CheckPointSign\": \"Nowhere\""),
         "/pieces/2/components/0/refs/CheckPointSign"},
    };
    for (const auto& [text, place] : cases) {
        CourseError err;
        auto plan = parseCourse(text, "bad.json", err);
        // The parse has to succeed, otherwise the case would not reach the build stage it is meant
        // to test.
        ASSERT_TRUE(plan) << err.message();
        Runtime rt;
        GameObject& slot = rt.createObject("Level1");
        EXPECT_FALSE(buildCourse(rt, *plan, slot.transform(), err));
        EXPECT_EQ(err.place, place);
        // A frame passes before the checks, so they describe the scene after any destruction that
        // was put off to the frame has been done.
        rt.frame(0.02);
        EXPECT_EQ(slot.transform().childCount(), 0u);
        // The instance is reached through the class and not through the slot, so an empty slot
        // alone would not show that the checkpoint had let go of it.
        EXPECT_EQ(CheckPoint::instance.get(), nullptr);
    }
}

// Courses may name exactly these classes, and each is created by its name alone: nothing but its
// own description (and its object file being linked) makes it available.
TEST(CourseLoader, EveryCourseComponentTypeIsCreatableByName) {
    // The comparison includes order. Names are sorted by character code, with capitals before
    // small letters, which puts "rotation" last. A new course component needs an entry here at its
    // sorted position.
    const std::vector<std::string> expected = {
        "AutoMove",       "AutoRotate",      "BoundRotation",   "CheckPoint",        "ClearTrigger",
        "DestroyableBox", "DoRotate",        "EnableRigidBody", "FailureTrigger",    "FallingBall",
        "Goldcoin",       "LeftRightMove",   "LeftRightRotate", "LeftRightScale",    "LookAt",
        "Move",           "ObjectsDestroyer", "PressRace",      "RaceChecker",       "ReturnColors",
        "SetCameraDistance", "SetSceneObject", "TransparentObject", "TutorialsTrigger", "rotation"};
    EXPECT_EQ(courseComponentTypes(), expected);
    Runtime rt;
    GameObject& holder = rt.createObject("Holder");
    holder.setActive(false);  // created, not woken: waking is the course's business
    for (const std::string& type : expected) {
        // The second argument limits the search to classes offered to courses. The same call
        // returns null further down for classes outside that group.
        const ClassDesc* desc = ClassRegistry::find(type, kCourseComponent);
        ASSERT_TRUE(desc && desc->create) << type;
        Component& c = desc->create(rt.createObject(type, &holder.transform()));
        // The new component must report the descriptor it was created from, which shows that the
        // name leads to its own class and not to another's factory.
        EXPECT_EQ(&c.classDesc(), desc) << type;
    }
    // Components of the scene around a course are not offered to it.
    EXPECT_EQ(ClassRegistry::find("CourseSlot", kCourseComponent), nullptr);
    // A course gets box colliders through keys of a piece, such as its size and trigger, and
    // cannot name the class as a component.
    EXPECT_EQ(ClassRegistry::find("BoxCollider", kCourseComponent), nullptr);
}

// A name is looked up below the piece first, nearest first, then in the whole course.
TEST(CourseLoader, ReferencesFindTheNearestObjectOfTheirName) {
    // Three objects are called "Sign": one under Far, one under A's Arm, and one directly under A.
    // "Tip" is the last piece, after the piece that refers to it.
    const char* text = R"({"format": 1, "name": "Refs", "finish": [0, 0, 10], "pieces": [
      {"name": "Far", "children": [{"name": "Sign"}]},
      {"name": "A", "components": [{"type": "CheckPoint", "refs": {"CheckPointSign": "Sign"}},
                                   {"type": "LookAt", "refs": {"target": "Tip"}}],
       "children": [{"name": "Arm", "children": [{"name": "Sign"}]}, {"name": "Sign"}]},
      {"name": "B", "components": [{"type": "LookAt", "refs": {"target": "Sign"}}]},
      {"name": "Tip"}]})";
    CourseError err;
    auto plan = parseCourse(text, "refs.json", err);
    ASSERT_TRUE(plan) << err.message();
    Runtime rt;
    GameObject& slot = rt.createObject("Level");
    ASSERT_TRUE(buildCourse(rt, *plan, slot.transform(), err)) << err.message();
    GameObject& a = *findDescendant(slot, "A");
    GameObject& b = *findDescendant(slot, "B");
    // Child 1 is the Sign directly under A. Arm comes first in the file and holds a Sign too, so a
    // depth-first search would return the wrong one. The search has to go level by level.
    EXPECT_EQ(a.getComponent<CheckPoint>()->CheckPointSign.get(), &a.transform().child(1).gameObject());
    // Nothing below A is called Tip, so the search widens to the whole course. Tip also comes
    // later in the file, so references can only be resolved once all pieces exist.
    EXPECT_EQ(a.getComponent<LookAt>()->target.get(), findDescendant(slot, "Tip"));
    EXPECT_EQ(b.getComponent<LookAt>()->target.get(), findDescendant(slot, "Sign"));
    // The line above compares with whatever findDescendant returns first, so the parent is checked
    // as well to pin down which Sign it was.
    EXPECT_EQ(b.getComponent<LookAt>()->target->transform().parent()->gameObject().name, "Far");
}

TEST(CourseLoader, EveryShippedCourseLoadsAndBuilds) {
    CourseError err;
    auto index = parseCourseIndex(slurp(courseDataDir() / "index.json"), "index.json", err);
    ASSERT_TRUE(index) << err.message();
    ASSERT_GE(index->classic.size(), 3u);
    std::vector<std::string> files;
    for (const CourseSlotEntry& e : index->classic) {
        // Only classic entries must have a positive time limit here. The other two lists
        // contribute just their file names.
        EXPECT_GT(e.timeLimit, 0) << e.file;
        files.push_back(e.file);
    }
    for (const CourseSlotEntry& e : index->difficult) files.push_back(e.file);
    for (const TournamentEntry& e : index->tournament) files.push_back(e.file);
    for (const std::string& file : files) {
        // An entry without a file name has no course to load and is passed over.
        if (file.empty()) continue;
        auto plan = parseCourse(slurp(courseDataDir() / file), file, err);
        // A failed parse ends the test because the plan is dereferenced below. A failed build is
        // only recorded, so the remaining courses still get their turn.
        ASSERT_TRUE(plan) << err.message();
        // Each course gets its own runtime, so a name in one course cannot be satisfied by an
        // object left over from another.
        Runtime rt;
        // Courses may point at the gameplay scene's camera and white fade.
        rt.createObject("Main_Camera").addComponent<CameraFollowPrototype>();
        rt.createObject("FadeWhitecolor").addComponent<ui::Image>();
        GameObject& slot = rt.createObject("Level");
        EXPECT_TRUE(buildCourse(rt, *plan, slot.transform(), err)) << err.message();
    }
}

// A see-through wall takes its two looks from the course's materials, and a zone may name an object
// of the scene around the course.
TEST(CourseLoader, ComponentsTakeCourseMaterialsAndSceneObjects) {
    const char* text = R"({"format": 1, "name": "Glass", "finish": [0, 0, 20],
      "materials": {"wall": {"color": [0.5, 0.4, 0.6]}, "glass": {"color": [0.5, 0.4, 0.6, 0.25], "shader": "transparent"}},
      "pieces": [
        {"name": "Wall", "position": [4, 2, 10], "size": [0.3, 4, 10], "material": "wall"},
        {"name": "Zone", "shape": "empty", "size": [8, 4, 12], "trigger": true, "components": [
          {"type": "TransparentObject", "refs": {"Mesh": "Wall"},
           "materials": {"OpaqueMaterial": "wall", "TransparentMaterial": "glass"}},
          {"type": "SetCameraDistance", "refs": {"cameraFollowPrototype": "Main_Camera"}}]}]})";
    CourseError err;
    auto plan = parseCourse(text, "glass.json", err);
    ASSERT_TRUE(plan) << err.message();
    Runtime rt;
    // The camera is created outside the slot and before the build, because the zone's reference to
    // it is resolved during the build.
    GameObject& camera = rt.createObject("Main_Camera");
    camera.addComponent<CameraFollowPrototype>();
    GameObject& slot = rt.createObject("Level1");
    ASSERT_TRUE(buildCourse(rt, *plan, slot.transform(), err)) << err.message();
    GameObject& zone = *findDescendant(slot, "Zone");
    auto& glass = *zone.getComponent<TransparentObject>();
    ASSERT_TRUE(glass.OpaqueMaterial && glass.TransparentMaterial);
    // Both sides must hold the same material object, not two with equal colours: the wall and the
    // zone name the same entry of the course's materials.
    EXPECT_EQ(glass.OpaqueMaterial, findDescendant(slot, "Wall")->getComponent<MeshRenderer>()->material);
    // The fourth number of a colour is its alpha. The "wall" material leaves it out.
    EXPECT_FLOAT_EQ(glass.TransparentMaterial->color().a, 0.25f);
    // Read as a field, a course material appears as the course's name, a slash and the material's
    // name.
    EXPECT_EQ(rt.readField(zone, "TransparentMaterial"), Value(std::string("Glass/glass")));
    EXPECT_EQ(zone.getComponent<SetCameraDistance>()->cameraFollowPrototype.get(),
              camera.getComponent<CameraFollowPrototype>());

    // One case names a material slot the component does not have, the other a material the course
    // does not define. Both are refused by the parser. The lengths 16 and 30 must equal those of
    // the text being replaced, quotes included, or the result is broken JSON and fails for another
    // reason.
    const std::pair<std::string, const char*> refusals[] = {
        {std::string(text).replace(std::string(text).find("\"OpaqueMaterial\""), 16, "\"Opaque\""),
         "/pieces/1/components/0/materials/Opaque"},
        {std::string(text).replace(std::string(text).find("\"TransparentMaterial\": \"glass\""), 30,
                                   "\"TransparentMaterial\": \"ice\""),
         "/pieces/1/components/0/materials/TransparentMaterial"},
    };
    for (const auto& [bad, place] : refusals) {
        EXPECT_FALSE(parseCourse(bad, "glass.json", err)) << place;
        EXPECT_EQ(err.place, place);
    }
}

// A seesaw: a plank pinned through its middle tips under a weight on one end, and no further than
// its stop.
TEST(CourseLoader, AHingedPlankTipsUnderAWeightUpToItsStop) {
    // The plank is 8 long and pinned at its middle, so it reaches 4 to each side. The weight of
    // 100 sits at z 3.5, close to one end, and outweighs the plank's 50.
    const std::string text = R"({"format": 1, "name": "Seesaw", "finish": [0, 0, 20],
      "pieces": [
        {"name": "Plank", "position": [0, 2, 0], "size": [3, 0.3, 8], "layer": "ground",
         "body": {"mass": 50, "hinge": {"axis": [1, 0, 0], "min": -12, "max": 12}}},
        {"name": "Weight", "position": [0, 3, 3.5], "size": [1, 1, 1], "body": {"mass": 100}}]})";
    CourseError err;
    auto plan = parseCourse(text, "seesaw.json", err);
    ASSERT_TRUE(plan) << err.message();
    Runtime rt;
    GameObject& slot = rt.createObject("Level1");
    ASSERT_TRUE(buildCourse(rt, *plan, slot.transform(), err)) << err.message();
    // 150 frames of 0.02 make 3 seconds, time for the plank to tip and come to rest against the
    // stop.
    for (int i = 0; i < 150; ++i) rt.frame(0.02);
    Transform& plank = findDescendant(slot, "Plank")->transform();
    auto* hinge = plank.gameObject().getComponent<HingeJoint>();
    ASSERT_TRUE(hinge && hinge->built());
    // The weighted +z end goes down: a turn about +x, held at the stop, the pin where it was.
    EXPECT_NEAR(hinge->angle(), 12, 1.5);
    EXPECT_NEAR(plank.position().y, 2, 0.05);
    EXPECT_NEAR(plank.position().z, 0, 0.05);

    // The limits must be in order, so a maximum of -20 under a minimum of -12 is refused at the
    // maximum. An axis of zero length gives no direction to turn about. A maximum without a
    // minimum is refused at the absent key, so the place can name something the file does not
    // contain.
    const std::pair<std::string, const char*> refusals[] = {
        {std::string(text).replace(text.find("\"max\": 12"), 9, "\"max\": -20"), "/pieces/0/body/hinge/max"},
        {std::string(text).replace(text.find("[1, 0, 0]"), 9, "[0, 0, 0]"), "/pieces/0/body/hinge/axis"},
        {std::string(text).replace(text.find(", \"min\": -12"), 12, ""), "/pieces/0/body/hinge/min"},
    };
    for (const auto& [bad, place] : refusals) {
        EXPECT_FALSE(parseCourse(bad, "seesaw.json", err)) << place;
        EXPECT_EQ(err.place, place);
    }
}

TEST(CourseLoader, TheIndexIsRefusedWithThePlaceOfItsFault) {
    struct Case {
        const char* text;
        const char* place;
    };
    // File and ghost names that climb out of the folder with ".." are refused. The time limit 1e40
    // is a valid double but beyond a float, whose largest value is about 3.4e38. The case with
    // finishingCriteria 0 supplies an empty rivals list, so the missing-rivals fault of the case
    // before it cannot be what is reported.
    const Case cases[] = {
        {R"({"format": 1, "classic": [{"file": "../../etc/passwd"}]})", "/classic/0/file"},
        {R"({"format": 1, "classic": [{"file": "a.json", "timeLimit": 1e40}]})", "/classic/0/timeLimit"},
        {R"({"format": 1, "tournament": [{"file": "t.json", "finishingCriteria": 2}]})", "/tournament/0/rivals"},
        {R"({"format": 1, "tournament": [{"file": "t.json", "finishingCriteria": 0, "rivals": []}]})",
         "/tournament/0/finishingCriteria"},
        {R"({"format": 1, "tournament": [{"file": "t.json", "finishingCriteria": 2,
             "rivals": [{"name": "Ace", "ghost": "../secret"}]}]})",
         "/tournament/0/rivals/0/ghost"},
        {R"({"format": 1, "opponent": {"ghost": "o.json"}})", "/opponent/name"},
    };
    for (const Case& c : cases) {
        CourseError err;
        EXPECT_FALSE(parseCourseIndex(c.text, "index.json", err)) << c.text;
        EXPECT_EQ(err.place, c.place) << c.text;
    }
}

TEST(CourseLoader, TheIndexReadsTournamentsAndTheOpponent) {
    CourseError err;
    // The classic and difficult lists are left out and the index is still accepted, so an index
    // may hold only some of its sections.
    auto index = parseCourseIndex(R"({"format": 1,
        "tournament": [{"file": "t1.json", "finishingCriteria": 2,
                        "rivals": [{"name": "Ace", "ghost": "t1_ace.json"}, {"name": "Blaze", "ghost": "t1_blaze.json"}]}],
        "opponent": {"name": "Shadow", "ghost": "level5.json"}})",
                                  "index.json", err);
    ASSERT_TRUE(index) << err.message();
    ASSERT_EQ(index->tournament.size(), 1u);
    EXPECT_EQ(index->tournament[0].finishingCriteria, 2);
    ASSERT_EQ(index->tournament[0].rivals.size(), 2u);
    EXPECT_EQ(index->tournament[0].rivals[1].name, "Blaze");
    // The opponent is optional, so it is checked before it is dereferenced.
    ASSERT_TRUE(index->opponent);
    EXPECT_EQ(index->opponent->ghost, "level5.json");
}

TEST(CourseLoader, TimeLimitsAreSecondsInRange) {
    CourseError err;
    auto limits = parseTimeLimits(R"({"format": 1, "timeLimits": [45, 52.5]})", "time_limits.json", err);
    ASSERT_TRUE(limits) << err.message();
    // Both numbers can be held exactly in a float, which makes the exact comparison valid.
    EXPECT_EQ(*limits, (std::vector<float>{45, 52.5f}));
    // A limit of zero is outside the range, and the place points at the second entry, index 1.
    EXPECT_FALSE(parseTimeLimits(R"({"format": 1, "timeLimits": [45, 0]})", "time_limits.json", err));
    EXPECT_EQ(err.place, "/timeLimits/1");
}

}  // namespace
}  // namespace rr::game::test

/*
 * Loads the course index and each course it lists through the game's own parsers and checks that
 * the data can be raced. The index gives the files with their kind, and each parsed course is
 * walked piece by piece, children included, to count checkpoints, failure triggers, finishes and
 * race lines. The same walk records which files use each component type, and the spread of props
 * is judged from that map at the end. A file that does not parse ends the test at once, while a
 * wrong piece count is reported with its file name and the run goes on.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "game/content/course.h"
#include "game/content/data_file.h"

namespace rr::game::test {
namespace {

std::string slurp(const std::filesystem::path& p) { return readDataFile(p).value_or(""); }

// Visits each piece before its children, depth first. A child's position is handed over as stored,
// not added to its parent's.
void walk(const std::vector<CoursePiece>& pieces, const std::function<void(const CoursePiece&)>& f) {
    for (const CoursePiece& p : pieces) {
        f(p);
        walk(p.children, f);
    }
}

bool has(const CoursePiece& p, const char* type) {
    for (const CourseComponent& c : p.components)
        if (c.type == type) return true;
    return false;
}

// What every course needs to be raced, and the props spread over the whole content.
TEST(CourseContent, EveryCourseCanBeRacedAndEveryPropStandsInTwoCourses) {
    CourseError err;
    auto index = parseCourseIndex(slurp(courseDataDir() / "index.json"), "index.json", err);
    ASSERT_TRUE(index) << err.message();
    ASSERT_EQ(index->classic.size(), 40u);
    ASSERT_EQ(index->difficult.size(), 20u);
    ASSERT_EQ(index->tournament.size(), 3u);
    ASSERT_TRUE(index->opponent);

    std::vector<std::pair<std::string, std::string>> files;  // kind, file
    for (const auto& e : index->classic) files.emplace_back("classic", e.file);
    for (const auto& e : index->difficult) files.emplace_back("difficult", e.file);
    for (const auto& e : index->tournament) {
        files.emplace_back("tournament", e.file);
        EXPECT_GE(e.rivals.size(), 3u) << e.file;
    }

    std::map<std::string, std::set<std::string>> coursesWith;  // component type -> files
    for (const auto& [kind, file] : files) {
        ASSERT_FALSE(file.empty());
        EXPECT_LT(std::filesystem::file_size(courseDataDir() / file), 100u * 1024) << file;
        auto plan = parseCourse(slurp(courseDataDir() / file), file, err);
        ASSERT_TRUE(plan) << err.message();
        int checkpoints = 0, failures = 0, finishes = 0, raceLines = 0;
        // An ASSERT in this lambda returns from the lambda alone: the size check keeps children[1]
        // in range for this piece, and the walk then goes on to the next one.
        walk(plan->pieces, [&](const CoursePiece& p) {
            for (const CourseComponent& c : p.components) coursesWith[c.type].insert(file);
            if (has(p, "CheckPoint")) {
                ++checkpoints;
                // The respawn point is the second child and stands on the road's centre line.
                ASSERT_GE(p.children.size(), 2u) << file << " " << p.name;
                EXPECT_EQ(p.children[1].position.x, 0) << file << " " << p.name;
            }
            if (has(p, "FailureTrigger")) ++failures;
            if (has(p, "RaceChecker")) ++raceLines;
            if (has(p, "ClearTrigger")) {
                ++finishes;
                EXPECT_NEAR(p.position.z, plan->finish.z, 0.01) << file;
            }
        });
        EXPECT_GE(checkpoints, 1) << file;
        EXPECT_GE(failures, 1) << file;
        EXPECT_EQ(finishes, 1) << file;
        EXPECT_EQ(raceLines, kind == "tournament" ? 1 : 0) << file;
    }

    EXPECT_TRUE(coursesWith["TutorialsTrigger"].count("classic_01.json"));
    EXPECT_TRUE(coursesWith["ReturnColors"].count("classic_08.json"));
    // operator[] creates an empty set for a type no course uses, so a missing prop fails with a
    // size of 0. The sets hold file names, so ten coins in one course count once.
    for (const char* prop : {"AutoMove", "AutoRotate", "BoundRotation", "DestroyableBox", "DoRotate",
                             "EnableRigidBody", "FallingBall", "Goldcoin", "LeftRightMove", "LeftRightRotate",
                             "LeftRightScale", "LookAt", "Move", "ObjectsDestroyer", "SetCameraDistance",
                             "SetSceneObject", "TransparentObject", "rotation"})
        EXPECT_GE(coursesWith[prop].size(), 2u) << prop;
}

}  // namespace
}  // namespace rr::game::test

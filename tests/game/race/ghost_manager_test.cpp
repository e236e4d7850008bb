/*
 * Exercises ghost recording and playback frame by frame, then the text format that stores a
 * ghost's path. The scene tests raise the manager's playing or recording flag by hand, advance the
 * headless host, and read the result from the ghost bike's position, the recorded list and the
 * number of running routines. Frame length matters throughout, because playback follows physics
 * steps while recording follows frames. The path tests feed text to the parser, send poses through
 * writer and parser, and load files from a temporary folder to check what reaches the log.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include <unistd.h>

#include "engine/core/host.h"
#include "engine/core/runtime.h"
#include "game/race/ghost_manager.h"

namespace rr::game::test {
namespace {

// A ghost with its hidden bike at a scene position, and a live bike to record from. Frames last one
// physics step unless a test says otherwise.
struct GhostScene {
    Runtime rt;
    HeadlessHost host{rt, 0.02};
    GhostManager* ghost = nullptr;
    GameObject* bike = nullptr;
    GameObject* ghostBike = nullptr;

    GhostScene() {
        rt.batch([&] {
            GameObject& g = rt.createObject("GhostManager");
            ghost = &g.addComponent<GhostManager>();
            ghostBike = &rt.createObject("GhostBike", &g.transform());
            ghostBike->transform().setPosition({3, 1, -4});
            ghostBike->setActive(false);
            bike = &rt.createObject("BikeBody");
            // Both references are set before the first frame runs, so the manager already has its
            // two bikes when that frame reaches it.
            ghost->GhostBike = ghostBike;
            ghost->Bike = bike;
        });
        // This frame is spent before a test raises a flag, so the frame counts in the tests begin
        // with the first frame after the flag.
        host.frame();
    }

    // Pose i lies at z = i with no rotation, so the ghost's z reads directly as the index of the
    // pose it shows: z = 4 means the fifth pose.
    static std::vector<GhostTransform> path(int n) {
        std::vector<GhostTransform> p;
        for (int i = 0; i < n; ++i) p.push_back({Vec3{0, 0, float(i)}, Quat::identity()});
        return p;
    }
    float z() const { return ghostBike->transform().position().z; }
    // Counts the runtime's routines of whatever kind; it stands for the number of playbacks
    // because nothing else in this small scene keeps one running.
    size_t playbacks() { return rt.routines().count(); }
};

// With no poses to apply, the ghost must keep its scene position instead of jumping to the origin,
// and the flag must drop within the same frame.
TEST(GhostManager, AnEmptyPathShowsTheGhostWhereTheSceneHasItAndEndsAtOnce) {
    GhostScene s;
    s.ghost->playing = true;
    s.host.frame();
    EXPECT_TRUE(s.ghostBike->activeInHierarchy());
    EXPECT_FALSE(s.ghost->playing);
    EXPECT_EQ(s.ghostBike->transform().position(), (Vec3{3, 1, -4}));
    EXPECT_EQ(s.playbacks(), 0u);
}

TEST(GhostManager, PlaybackAdvancesOnePosePerPhysicsStepAndParksAtTheLast) {
    GhostScene s;
    s.ghost->recordedGhostTransform = GhostScene::path(6);
    // Only pose 2 is turned, so the angle checked after the third frame can come from that pose
    // alone.
    s.ghost->recordedGhostTransform[2].rotation = Quat::euler(0, 0, 30);
    s.ghost->playing = true;
    s.host.frame();
    EXPECT_FLOAT_EQ(s.z(), 0);
    s.host.frame();
    EXPECT_FLOAT_EQ(s.z(), 1);
    s.host.frame();
    EXPECT_FLOAT_EQ(s.z(), 2);
    EXPECT_NEAR(s.ghostBike->transform().eulerAngles().z, 30, 1e-3);
    // A frame that holds two physics steps moves the ghost two poses: the path is timed by the
    // physics, not by the frame rate.
    s.host.setFrameRate(25);
    s.host.frame();
    EXPECT_FLOAT_EQ(s.z(), 4);
    // Five frames of two steps are far more than the single pose left after z = 4. The ghost must
    // stop at pose 5, stay visible and leave no routine behind.
    s.host.frames(5);
    EXPECT_FLOAT_EQ(s.z(), 5);
    EXPECT_TRUE(s.ghostBike->activeInHierarchy());
    EXPECT_EQ(s.playbacks(), 0u);
}

// Raising the flag during a playback does not cancel the running one. After five frames the first
// shows pose 4; in the sixth it moves on while the second applies pose 0, and z reads 0 because
// the newer playback writes last.
TEST(GhostManager, PlayingAgainStartsASecondPlaybackFromTheStart) {
    GhostScene s;
    s.ghost->recordedGhostTransform = GhostScene::path(10);
    s.ghost->playing = true;
    s.host.frames(5);
    ASSERT_FLOAT_EQ(s.z(), 4);
    s.ghost->playing = true;
    s.host.frame();
    EXPECT_EQ(s.playbacks(), 2u);
    EXPECT_FLOAT_EQ(s.z(), 0);
    // Both run on the one bike; the first ends five steps before the second.
    s.host.frames(5);
    EXPECT_EQ(s.playbacks(), 1u);
    s.host.frames(5);
    EXPECT_EQ(s.playbacks(), 0u);
    EXPECT_FLOAT_EQ(s.z(), 9);
}

TEST(GhostManager, RecordsABikeOnlyWhenItsPoseChanges) {
    GhostScene s;
    Transform& bike = s.bike->transform();
    bike.setPosition({0, 1, 2});
    s.ghost->recording = true;
    s.host.frames(30);
    // Standing still: the starting pose and nothing more.
    ASSERT_EQ(s.ghost->recordedGhostTransform.size(), 1u);
    EXPECT_EQ(s.ghost->recordedGhostTransform[0].position, (Vec3{0, 1, 2}));

    // Floats near 2 are about 2.4e-7 apart, so this really is a different stored position. It is
    // the tolerance that drops it, not rounding.
    bike.setPosition({0, 1, 2 + 5e-6f});  // within 1e-5: the same place
    s.host.frames(3);
    EXPECT_EQ(s.ghost->recordedGhostTransform.size(), 1u);

    bike.setPosition({0, 1, 2.01f});
    s.host.frames(3);
    EXPECT_EQ(s.ghost->recordedGhostTransform.size(), 2u);

    // The position stays as it was, so this shows that a turn of one degree is enough by itself to
    // add a pose.
    bike.setRotation(Quat::euler(1, 0, 0));
    s.host.frames(3);
    ASSERT_EQ(s.ghost->recordedGhostTransform.size(), 3u);
    EXPECT_EQ(s.ghost->lastRecordedTransform.rotation, bike.rotation());

    // A bike moving every frame gives one pose a frame, however many physics steps the frame holds.
    s.host.setFrameRate(20);
    // The first position, z = 3, already differs from the last recorded 2.01, so all four frames
    // count: 3 + 4 = 7 poses. Frames of 0.05 s hold two or three physics steps, and recording by
    // step must not show in the total.
    for (int i = 0; i < 4; ++i) {
        bike.setPosition({0, 1, 3.f + float(i)});
        s.host.frame();
    }
    EXPECT_EQ(s.ghost->recordedGhostTransform.size(), 7u);
}

// ---- path files

TEST(GhostPath, RefusesAFileWithWhereAndWhy) {
    // Each case holds the text, the exact place and a part of the reason. The place is a path of
    // keys and zero-based indices: /poses/1/5 is the sixth number of the second pose. A fault of
    // the pose as a whole stops at the pose, and text that is not JSON gives line and column from
    // 1, so the stray brace is at 2:12. The course must be a string of sixteen digits, and capital
    // letters are refused.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {R"({"format": 1, "poses": [[0, 0, 6.7e27, 0, 0, 0, 1]]})", "/poses/0/2", "out of range"},
        {R"({"format": 1, "poses": [[0, 0, 0, 0, 0, 0, 1], [0, 0, 1, 0, 0, 1.5, 1]]})", "/poses/1/5", "out of range"},
        {R"({"format": 1, "poses": [[0, 0, 0, 0, 0, 0, 0]]})", "/poses/0", "not a unit quaternion"},
        {R"({"format": 1, "poses": [[0, 0, 0, 0, 0, 1]]})", "/poses/0", "expected [px, py, pz, qx, qy, qz, qw]"},
        {R"({"format": 1, "poses": [[0, 0, "far", 0, 0, 0, 1]]})", "/poses/0/2", "expected a number"},
        {R"({"format": 1, "poses": {}})", "/poses", "expected a list of poses"},
        {R"({"format": 2, "poses": []})", "/format", "format 1"},
        {R"({"format": 1})", "/poses", "missing"},
        {R"({"format": 1, "poses": [], "speed": 2})", "/speed", "not a key"},
        {R"({"format": 1, "course": "12ab", "poses": []})", "/course", "16 hexadecimal digits"},
        {R"({"format": 1, "course": "00000000000000AB", "poses": []})", "/course", "16 hexadecimal digits"},
        {R"({"format": 1, "course": 12, "poses": []})", "/course", "16 hexadecimal digits"},
        {"[1, 2]", "/", "expected an object"},
        {"{\"format\": 1,\n \"poses\": [}", "2:12", "not valid JSON"},
    };
    // A value nested far too deep to print whole is still described, not recursed through.
    const std::string deep = R"({"format": 1, "poses": )" + std::string(100000, '[') + std::string(100000, ']') + "}";
    GhostPathError deepErr;
    EXPECT_FALSE(parseGhostPath(deep, "rival.json", deepErr));
    EXPECT_EQ(deepErr.place, "/poses/0");
    for (auto [text, place, reason] : cases) {
        GhostPathError err;
        EXPECT_FALSE(parseGhostPath(text, "rival.json", err)) << text;
        EXPECT_EQ(err.file, "rival.json");
        EXPECT_EQ(err.place, place) << text;
        // The reason is matched as a part, so its wording may grow around the phrase, while the
        // file and the place must match exactly.
        EXPECT_NE(err.reason.find(reason), std::string::npos) << err.message();
    }
}

TEST(GhostPath, AWrittenPathReadsBackPoseForPose) {
    std::vector<GhostTransform> poses = {{Vec3{0, 0.68f, 0}, Quat::identity()},
                                         {Vec3{0.f, 0.7012345f, 1.0000001f}, Quat::euler(12.5f, 0, 0)},
                                         {Vec3{0, 2.5f, 9999}, Quat::euler(359, 0, 0)},
                                         {Vec3{-3, 1, 40}, Quat::euler(5, -30, 12)}};
    GhostPathError err;
    std::optional<uint64_t> course;
    // This course number starts with two zero digits. The writer has to keep them, since the
    // parser accepts no fewer than sixteen digits.
    auto back = parseGhostPath(ghostPathText(poses, 0x00ab'cdef'0123'4567), "rival.json", err, &course);
    ASSERT_TRUE(back) << err.message();
    EXPECT_EQ(course, 0x00ab'cdef'0123'4567u);
    // The variable still holds the course of the first parse, so this also proves that a path
    // without one clears it.
    ASSERT_TRUE(parseGhostPath(ghostPathText(poses), "rival.json", err, &course));
    EXPECT_FALSE(course) << "a path of no known course";
    ASSERT_EQ(back->size(), poses.size());
    for (size_t i = 0; i < poses.size(); ++i) {
        // Positions must come back as the very same floats, which is why the list holds values
        // such as 1.0000001f that a short decimal form would lose.
        EXPECT_EQ((*back)[i].position, poses[i].position) << i;
        const Quat& got = (*back)[i].rotation;
        const Quat& want = poses[i].rotation;
        // Rotations get a small tolerance but are compared component by component, so a quaternion
        // returned with all its signs flipped would fail although it describes the same rotation.
        for (auto [a, b] : {std::pair{got.x, want.x}, {got.y, want.y}, {got.z, want.z}, {got.w, want.w}})
            EXPECT_NEAR(a, b, 1e-6f) << i;
    }
}

TEST(GhostPath, AMissingOrRefusedFileIsLoggedOnceAndGivesNoPath) {
    Runtime rt;
    // The process id in the folder name keeps test runs going on at the same time out of each
    // other's files.
    auto dir = std::filesystem::temp_directory_path() / ("rr_ghosts_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "bad.json") << R"({"format": 1, "poses": [[0, 0, 0, 0, 0, 0, 2]]})";
    // Ten million poses and more: refused by the size alone, before a byte is read (a sparse file).
    std::ofstream(dir / "huge.json") << R"({"format": 1, "poses": [)";
    // The stream above was a temporary and is closed by now, so its text is on disk before the
    // file is stretched to 1 GiB, well over the 80 MB limit.
    std::filesystem::resize_file(dir / "huge.json", uintmax_t(1) << 30);
    EXPECT_FALSE(loadGhostPath(rt, dir / "none.json", "rival Ana"));
    EXPECT_FALSE(loadGhostPath(rt, dir / "bad.json", "rival Bo"));
    EXPECT_FALSE(loadGhostPath(rt, dir / "huge.json", "rival Cy"));
    auto errors = rt.log().errors();
    // One entry per refused file, in the order of the calls; the checks below index into the list
    // and need all three.
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0], (dir / "none.json").string() + ": cannot be read; rival Ana stays out of the race");
    EXPECT_NE(errors[1].find("bad.json: /poses/0/6: 2 is out of range"), std::string::npos) << errors[1];
    EXPECT_NE(errors[1].find("rival Bo stays out"), std::string::npos) << errors[1];
    EXPECT_EQ(errors[2], (dir / "huge.json").string() + ": is larger than 80 MB; rival Cy stays out of the race");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace rr::game::test

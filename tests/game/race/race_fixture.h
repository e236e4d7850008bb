/*
 * Builds a complete object tree in code and lets a test drive it frame by frame and read the
 * results back by object name. The constructor points the platform at the scene's own preference
 * store, registers scenes that only note their number, and builds the tree, but runs no frame.
 * That leaves a gap in which a test can store preferences before begin() starts the level manager.
 * After that, tests call the level manager or advance time and read through prefs(), active(),
 * text() and loadedScenes.
 */
#pragma once
// A gameplay scene cut down to what the level manager and the course triggers touch: the panels and
// texts by their field names, courses with finish points, a bike body, a ball, the chase camera, the
// rider's ragdoll bodies and the checkpoint manager, on an in-memory store.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/host.h"
#include "engine/core/runtime.h"
#include "engine/core/wiring.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "game/core/game_platform.h"
#include "game/core/player_prefs.h"
#include "game/race/checkpoint_manager.h"
#include "game/race/level_manager.h"
#include "game/riding/bike_controller.h"
#include "game/world/camera_follow_prototype.h"
#include "platform/prefs/memory_store.h"

namespace rr::game::test {

// Sizes and distances that a test may change before the scene is built; they have no effect
// afterwards.
struct RaceSceneOptions {
    int levels = 40;           // classic and time courses
    int difficultLevels = 20;
    float finishZ = 100;       // every course's finish point
    float timeLimit = 60;      // every time-mode limit
};

// The registered scene callbacks capture this object's address and the platform holds a pointer to
// its store, so a scene has to stay where it was built. Constructing another one points the
// platform at the newer store.
class RaceScene {
public:
    Runtime rt;
    // Bound to rt, so it has to be declared after it.
    HeadlessHost host{rt};
    platform::MemoryPreferenceStore store;
    GameObject* root = nullptr;
    LevelManager* lm = nullptr;
    BikeController* bike = nullptr;
    Rigidbody* bikeBody = nullptr;
    Rigidbody* ball = nullptr;
    CheckpointManager* checkpoints = nullptr;
    CameraFollowPrototype* follow = nullptr;
    Camera* camera = nullptr;
    // Scene numbers in the order they were loaded. Tests read its size as well, to catch double
    // loads.
    std::vector<int> loadedScenes;

    explicit RaceScene(RaceSceneOptions o = {}) {
        GamePlatform::current().setPrefs(&store);
        // The callback records the number and builds nothing, so the race scene stays in place and
        // can still be inspected after it was "left". The number is captured by value because each
        // callback needs its own.
        for (int i : {1, 2, 3}) rt.scenes().registerScene(i, "scene" + std::to_string(i), [this, i](Runtime&) {
            loadedScenes.push_back(i);
        });
        rt.batch([&] { build(o); });
    }

    // Reads the store directly, not through the game. A missing key gives def, so a 0 can mean
    // either "stored as 0" or "not stored"; use store.hasKey to tell them apart.
    int prefs(std::string_view key, int def = 0) const { return store.getInt(std::string(key), def); }
    // Overwrites the named keys and leaves the others alone. Values meant for the level manager's
    // start have to be stored before begin().
    void setPrefs(std::initializer_list<std::pair<std::string_view, int>> values) {
        for (auto& [k, v] : values) store.setInt(std::string(k), v);
    }
    /// Runs the first frame, in which the level manager starts and sets up the stored level.
    void begin() { host.frame(); }
    // Counts real seconds: at the riding time scale of 1.2, one second here is 1.2 seconds of game
    // time.
    void seconds(double s) { host.seconds(s); }

    // Searches the tree below root, so objects made by collider() are outside its reach. The name
    // must belong to an object in the tree; hidden ones are found too, which the panel checks rely
    // on.
    GameObject& obj(std::string_view name) const {
        GameObject* g = findDescendant(*root, name);
        EXPECT_NE(g, nullptr) << name;
        return *g;
    }
    // Looks at the whole chain of parents, so an object that is switched on inside a hidden panel
    // counts as inactive.
    bool active(std::string_view name) const { return obj(name).activeInHierarchy(); }
    // For objects that carry a ui::Text, such as those build() makes in its list of labels.
    std::string text(std::string_view name) const { return obj(name).getComponent<ui::Text>()->text; }

    /// A collider of the given tag to hand to trigger callbacks.
    Collider& collider(const std::string& name, const std::string& tag) {
        // Created without a parent, and anew on every call, so two calls with the same name give
        // two separate objects.
        GameObject& g = rt.createObject(name);
        g.tag = tag;
        return g.addComponent<SphereCollider>();
    }

private:
    // The position is local to the parent and defaults to the origin.
    GameObject& child(GameObject& parent, const std::string& name, Vec3 pos = {}) {
        GameObject& g = rt.createObject(name, &parent.transform());
        g.transform().setLocalPosition(pos);
        return g;
    }
    // Makes a holder and n children named after it, counting from 1: list("CarReward", 6) gives
    // CarReward1 to CarReward6. Tests look children up by these names. z moves the children, not
    // the holder.
    void list(const std::string& name, int n, float z = 0) {
        GameObject& holder = child(*root, name);
        for (int i = 0; i < n; ++i) child(holder, name + std::to_string(i + 1), {0, 0, z});
    }

    // Objects come first, then their components, and the level manager last, because its
    // references are looked up by name among what already exists. A panel must be in the first
    // list before the second can hide it.
    void build(const RaceSceneOptions& o) {
        root = &rt.createObject("Gameplay");
        for (const char* n :
             {"GameplayPanel", "PausePanel", "ClearPanel", "FailedPanel", "StartingCountdownPanel", "loadingPanel",
              "TapToContinueNext", "TapToContinueHome", "TapToContinueRestart", "Canvas", "CurrentLevelRect",
              "TournamentCondition", "skipbtn1", "skipbtn2", "AirTime", "WheelieTime", "frontFlip", "backFlip",
              "Character", "BikeBody", "HeadReset", "CharactersHead", "CharacterParent", "EngineSound", "StartFlames",
              "BallBalancer", "SteelBall_Camera", "BallSpawnPosition", "RedFloodLight", "GreenFloodLight", "MidPoint",
              "CoinsParticleSystem", "CheckPointImage", "PressRacePanelLeft", "PressRacePanelRight",
              "DoubleRewardReceivedPanel", "DoubleRewardReceivedPanel2", "CarRewardParent", "CarRewardPanel",
              "CarRewardPanelCamera", "CarRewardPanelCanvas", "ControllerNotice"})
            child(*root, n);
        // Screens that a scene keeps hidden until they are called for.
        for (const char* n : {"PausePanel", "ClearPanel", "FailedPanel", "loadingPanel", "TapToContinueNext",
                              "TapToContinueHome", "TapToContinueRestart", "DoubleRewardReceivedPanel",
                              "DoubleRewardReceivedPanel2", "CarRewardParent", "CarRewardPanel", "CarRewardPanelCamera",
                              "CarRewardPanelCanvas", "ControllerNotice"})
            obj(n).setActive(false);
        for (const char* n : {"CurrentLevelText", "StopWatchText", "AirTimeCounter", "WheelieTimeCounter", "RewardAmount",
                              "AirTimeAmount", "WheelieAmount", "FlipsAmount", "GameplayCoinsText",
                              "doubleRewardPanelText", "doubleRewardPanelText2"})
            child(*root, n).addComponent<ui::Text>();
        for (const char* n : {"DistanceBar", "BlackFade", "MedalBarFillBar", "AirTime2", "WheelieTime2"})
            child(*root, n).addComponent<ui::Image>();
        for (const char* n : {"MedalBar", "MedalBarSmall", "RaceWinText", "RaceLostText"})
            child(*root, n).addComponent<ui::RectTransform>();
        // MedalBar already got its rect transform in the loop above; this adds the image to the
        // same object.
        obj("MedalBar").addComponent<ui::Image>();
        child(*root, "FadeWhitecolor").addComponent<ui::Image>().color = Color{1, 1, 1, 0.5f};
        child(*root, "doubleAward").addComponent<ui::Button>();
        GameObject& getDouble = child(*root, "GetDoubleRewardButton");
        getDouble.addComponent<ui::Button>();
        // Starts with a material set, so a test can tell whether the award changed it.
        getDouble.addComponent<ui::Image>().material = "Pulse";
        child(getDouble, "Label").addComponent<ui::Text>();
        child(*root, "characterAnimator").addComponent<Animator>();

        list("Levels", o.levels);
        // One finish point per course, each at finishZ, so the riding distance is the same on
        // every level.
        list("LevelEndPoints", o.levels, o.finishZ);
        list("Difficult_Levels", o.difficultLevels);
        list("DifficultLevelEndPoints", o.difficultLevels, o.finishZ);
        list("NextLevelButtons", 2);
        list("Stars", 3);
        list("FTUE_Panels", 1);
        list("CarReward", 6);
        GameObject& ragdoll = child(*root, "characterRigidBodies");
        for (int i = 0; i < 2; ++i) {
            GameObject& part = child(ragdoll, "Limb" + std::to_string(i), {0, 1, float(i)});
            part.addComponent<SphereCollider>();
            auto& rb = part.addComponent<Rigidbody>();
            rb.useGravity = false;
            // Kinematic at the start: physics does not move the limbs until something releases
            // them.
            rb.setIsKinematic(true);
        }

        GameObject& bikeObj = child(*root, "bikebodyMain");
        bikeObj.addComponent<BoxCollider>();
        bikeBody = &bikeObj.addComponent<Rigidbody>();
        // Nothing in this scene would hold the body up, so gravity is off and it stays put while
        // frames run. The limbs and the ball are treated the same way.
        bikeBody->useGravity = false;
        bike = &bikeObj.addComponent<BikeController>();
        bike->MainRigidbody = bikeBody;

        GameObject& ballObj = child(*root, "MetalBall", {0, 1, 0});
        ballObj.addComponent<SphereCollider>();
        ball = &ballObj.addComponent<Rigidbody>();
        ball->useGravity = false;

        GameObject& cam = child(*root, "Main_Camera", {0, 5, -10});
        camera = &cam.addComponent<Camera>();
        follow = &cam.addComponent<CameraFollowPrototype>();
        // The follow script and the level manager are given the same camera object.
        follow->mainCamera = camera;

        checkpoints = &child(*root, "CheckpointManager").addComponent<CheckpointManager>();

        // The main references are set by hand and wireReferences looks up the rest by name below
        // root. Each problem it reports becomes a test failure, except the one for the inverse
        // kinematics, so an object dropped from the lists above shows up as the path of the field
        // that needed it.
        lm = &child(*root, "LevelManager").addComponent<LevelManager>();
        lm->bikeControllerScript = bike;
        lm->MainRigidBody = bikeBody;
        lm->Steelball = ball;
        lm->MainCamera = camera;
        lm->cameraFollowScript = follow;
        // One limit for each course made above, all equal, so the limit does not depend on the
        // level chosen.
        lm->Time_Levels_Time.assign(size_t(o.levels), o.timeLimit);
        // The rider's inverse kinematics stays out: every call on it is skipped when it is unset.
        for (const std::string& p : wireReferences(*lm, *root))
            if (p.find("fullBodyBipedIKScript") == std::string::npos) ADD_FAILURE() << p;
    }
};

}  // namespace rr::game::test

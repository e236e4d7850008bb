#pragma once
// The gameplay scene: the course slots of every mode, the bike and rider, the chase camera, the
// heads-up display with its panels, the start countdown and the sound manager, all wired to the
// level manager.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/runtime.h"

namespace rr::game {

class LevelManager;
class CourseSlot;
class TournamentManager;
class GhostManager;
struct BikeRig;

struct GameplayScene {
    GameObject* root = nullptr;
    LevelManager* levelManager = nullptr;
    std::vector<CourseSlot*> classicSlots;    // 40, shared by the time mode
    std::vector<CourseSlot*> difficultSlots;  // 20
    std::vector<CourseSlot*> tournamentSlots; // one per tournament
    TournamentManager* tournamentManager = nullptr;
    GhostManager* opponent = nullptr;         // only on level 5
    GameObject* errorPanel = nullptr;
    /// References the builder could not fill; empty for a complete scene.
    std::vector<std::string> problems;
};

/// Builds scene 3 from the course index in `coursesDir`. Only the slots are made here; the course
/// of the stored mode and level is built when the level manager activates its slot.
GameplayScene buildGameplay(Runtime& rt, const std::filesystem::path& coursesDir);

/// The scene builder registered for build index 3: the shipped courses, problems logged.
void buildGameplayScene(Runtime& rt);

}  // namespace rr::game

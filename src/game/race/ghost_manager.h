#pragma once
// A ghost rider: a bike model that replays a recorded path of world poses, one pose per physics step.
// Tournament rivals and the level-5 opponent are ghosts; the same component records a path from a
// live bike, which is how the shipped paths in data/ghosts/ are made.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/statics.h"

namespace rr::game {

struct GhostTransform {
    Vec3 position;
    Quat rotation{0, 0, 0, 0};  // a zero record, so the first pose of a recording always differs from it

    /// The pose `t` has in the world now.
    static GhostTransform from(const Transform& t) { return {t.position(), t.rotation()}; }
};

class GhostManager : public Component {
    RR_COMPONENT(GhostManager)
public:
    static inline Published<GhostManager> instance;

    Ref<GameObject> Bike;
    Ref<GameObject> GhostBike;
    bool recording = false;
    bool playing = false;
    std::vector<GhostTransform> recordedGhostTransform;
    GhostTransform lastRecordedTransform;

    void Play();
    Routine StartGhost();

protected:
    void awake() override { instance.set(this); }
    void update() override;
    void onDestroy() override { instance.clearIf(this); }

private:
    void record();
};

/// Where a refused path file went wrong.
struct GhostPathError {
    std::string file;
    std::string place;  // a JSON pointer, or "line:column" for text that is not JSON
    std::string reason;
    std::string message() const;
};

/// Checks `text` (the contents of `file`) as a ghost path:
/// {"format": 1, "poses": [[px, py, pz, qx, qy, qz, qw], ...]}. Every number is range-checked before
/// it is converted, and each rotation must be a unit quaternion. A path may say which course it was
/// recorded on ("course": the course file's content hash, 16 hexadecimal digits), given in `course`.
std::optional<std::vector<GhostTransform>> parseGhostPath(std::string_view text, const std::string& file,
                                                          GhostPathError& error,
                                                          std::optional<uint64_t>* course = nullptr);

/// The path in the form parseGhostPath reads, for the recorder, with the course's hash when given.
std::string ghostPathText(const std::vector<GhostTransform>& poses, std::optional<uint64_t> course = std::nullopt);

/// Reads and checks the path file of `rider` (a name for the message). A file that cannot be read or
/// is refused is logged once, naming the file, the place in it and the reason, and gives nullopt: that
/// rider stays out of the race.
std::optional<std::vector<GhostTransform>> loadGhostPath(Runtime& rt, const std::filesystem::path& file,
                                                         std::string_view rider);

/// The layer of the ghosts' bikes: they pass through the player's bike and the ground, and meet only
/// the course's trigger volumes (the finish line).
inline constexpr int kGhostLayer = 11;

/// The shipped ghost paths.
std::filesystem::path ghostDataDir();
/// The ghost paths of a courses folder: `ghosts` beside it ("data/courses/" and "data/courses" both
/// give "data/ghosts").
std::filesystem::path ghostsBeside(const std::filesystem::path& coursesDir);

}  // namespace rr::game

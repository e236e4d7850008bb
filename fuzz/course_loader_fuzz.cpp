// Feeds arbitrary bytes to every reader of the courses folder. A course that passes the checks is
// also built, since field kinds and references are only checked while building.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "course_loader_input.h"
#include "json_mutator.h"

namespace {

// Words of the format the document may not hold yet; its own keys and strings are added per input.
const char* const kWords[] = {
    "format", "name", "finish", "materials", "pieces", "color", "texture", "shader", "shape", "position",
    "rotation", "size", "material", "tag", "layer", "collider", "trigger", "visible", "active", "body",
    "mass", "kinematic", "gravity", "components", "children", "type", "fields", "refs", "classic",
    "difficult", "tournament", "opponent", "file", "timeLimit", "finishingCriteria", "rivals", "ghost",
    "timeLimits", "box", "sphere", "cylinder", "capsule", "plane", "wedge", "ramp", "empty", "none", "lit",
    "unlit", "transparent", "gloss", "ground", "default", "Player", "FrontWheel", "enabled",
    "ObjectToRotate", "x", "y", "z", "startingPosition", "newRotation", "CheckPointSign", "PlayerPosition",
    "allChilds", "flameThrowr", "parent", "rg", "fallingSpeed", "delta", "Xspeed", "Yspeed", "Zspeed",
    "startPos", "startRotation", "startScale", "target", "moveAxis", "Objects", "ExplosionParticle",
    "PressRacePanelRight", "PressRacePanelLeft", "pressRace", "playerPosition", "isTorunamentMode",
    "hasPlayerCleared", "newTexture", "Whitefade", "myDistance", "cameraFollowPrototype", "newOffset",
    "newLookOffset", "SceneObject", "status", "playSound", "audioClipIndex", "Mesh", "DirectionTest",
    "speed", "../x.json", ".hidden", ""};

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
    std::vector<std::string> words(std::begin(kWords), std::end(kWords));
    for (const std::string& type : rr::game::courseComponentTypes()) words.push_back(type);
    return rr::fuzz::mutateJson(data, size, maxSize, seed, std::move(words));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rr::game::loadCourseInput(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}

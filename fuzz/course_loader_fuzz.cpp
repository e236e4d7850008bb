// Feeds arbitrary bytes to every reader of the courses folder. A course that passes the checks is
// also built, since field kinds and references are only checked while building.
//
// Byte-level mutations of a course almost always break its JSON, which stops the loader at the
// parser. Half of the mutations therefore edit the parsed document instead: a value swapped for an
// edge value or another kind, a key added or dropped, a piece copied elsewhere, so that most inputs
// reach the range checks, the field kinds and the references.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "course_loader_input.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace {

using nlohmann::json;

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

// The edges of the loader's ranges and of the conversions behind them.
const double kNumbers[] = {0, -0.0, 1, -1, 0.5, 0.001, 0.0009, 16, 17, 31, 32, 3600, 3600.5, -3600.5,
                           10000, 10000.001, -10000.001, 100000, 100001, 1e6, 1e6 + 1, -1e6 - 1,
                           2147483647, 2147483648.0, -2147483649.0, 4294967296.0, 1e19, 3.4e38, 3.5e38,
                           1e300, -1e300, 1e-300, 5e-324};

struct Mutator {
    std::mt19937 rng;
    std::vector<std::string> words;

    size_t pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); }

    const std::string& word() { return words[pick(words.size())]; }

    json value() {
        switch (pick(8)) {
            case 0: return kNumbers[pick(std::size(kNumbers))];
            case 1: return json(int64_t(rng()) - int64_t(rng()));
            case 2: return word();
            case 3: return pick(2) == 0;
            case 4: return nullptr;
            case 5: return json::array({kNumbers[pick(std::size(kNumbers))], 0, 0});
            case 6: return json::array();
            default: return json::object();
        }
    }

    void mutate(json& doc) {
        // Every node, found without recursion so a deep document costs no stack.
        std::vector<json*> nodes{&doc};
        for (size_t i = 0; i < nodes.size(); ++i)
            if (nodes[i]->is_structured())
                for (json& child : *nodes[i]) nodes.push_back(&child);
        json& at = *nodes[pick(nodes.size())];
        switch (pick(6)) {
            case 0:  // a value swapped
                at = value();
                break;
            case 1:  // a key added, or an element appended
                if (at.is_object()) at[word()] = value();
                else if (at.is_array()) at.push_back(json(*nodes[pick(nodes.size())]));
                else at = value();
                break;
            case 2:  // a key or an element dropped
                if (at.is_object() && !at.empty()) at.erase(std::next(at.begin(), long(pick(at.size()))));
                else if (at.is_array() && !at.empty()) at.erase(at.begin() + long(pick(at.size())));
                else at = word();
                break;
            case 3:  // a part of the document copied over another: pieces, components, names
                at = json(*nodes[pick(nodes.size())]);
                break;
            case 4:  // a number nudged
                if (at.is_number()) at = at.get<double>() * (pick(2) ? -1 : 1) + double(pick(3)) - 1;
                else at = kNumbers[pick(std::size(kNumbers))];
                break;
            default:  // a string renamed
                at = word();
                break;
        }
    }
};

}  // namespace

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
    Mutator m{std::mt19937(seed), {}};
    if (m.pick(2) == 0) return LLVMFuzzerMutate(data, size, maxSize);
    json doc = json::parse(data, data + size, nullptr, false);
    if (doc.is_discarded()) return LLVMFuzzerMutate(data, size, maxSize);
    m.words.assign(std::begin(kWords), std::end(kWords));
    for (const std::string& type : rr::game::courseComponentTypes()) m.words.push_back(type);
    std::vector<const json*> nodes{&doc};
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i]->is_string()) m.words.push_back(nodes[i]->get<std::string>());
        if (nodes[i]->is_object())
            for (auto it = nodes[i]->begin(); it != nodes[i]->end(); ++it) m.words.push_back(it.key());
        if (nodes[i]->is_structured())
            for (const json& child : *nodes[i]) nodes.push_back(&child);
    }
    for (size_t n = 1 + m.pick(3); n > 0; --n) m.mutate(doc);
    std::string text;
    try {
        text = doc.dump();
    } catch (const json::exception&) {
        return LLVMFuzzerMutate(data, size, maxSize);
    }
    if (text.size() > maxSize) return LLVMFuzzerMutate(data, size, maxSize);
    std::memcpy(data, text.data(), text.size());
    return text.size();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rr::game::loadCourseInput(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}

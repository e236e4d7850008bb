/*
 * Turns the JSON text of a course, a course index or a table of time limits into plain structs, or
 * returns nothing and fills a CourseError with the first problem met. Text is parsed first, then
 * one Checker per document tests each value's type and range before it is stored, carrying a JSON
 * pointer that says where the value stands. Pieces are read recursively under depth and count
 * limits, and their components are checked against the class registry. Material names are resolved
 * in a second walk, which relies on the places stored during the first.
 */
#include "game/content/course.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/render/material.h"
#include "game/content/data_file.h"
#include "game/core/layers.h"

namespace rr::game {

using nlohmann::json;

// Gives three forms: no place, a JSON pointer (it starts with a slash) set off by a space, and any
// other place, such as that of a syntax error, joined straight to the file name by a colon.
std::string CourseError::message() const {
    if (place.empty()) return fmt::format("{}: {}", file, reason);
    if (!place.empty() && place.front() == '/') return fmt::format("{}: {}: {}", file, place, reason);
    return fmt::format("{}:{}: {}", file, place, reason);
}

std::filesystem::path courseDataDir() { return std::filesystem::path(RAMPRIDER_DATA_DIR_DEFAULT) / "courses"; }

namespace {

// Courses are a few hundred metres long; anything far beyond is a typo or a hostile file, and must
// never reach a float conversion.
constexpr double kMaxCoordinate = 10000;
constexpr double kMaxSize = 10000;
// Bounds numbers and vector components given to component fields, whose meaning is not known here,
// so the limit is wider than the one for coordinates.
constexpr double kMaxField = 1e6;
constexpr double kMaxMass = 100000;
// Bounds the recursion of checkPiece, and with it that of checkMaterials. Top-level pieces have
// depth 0, so sixteen levels of children fit beneath them.
constexpr size_t kMaxDepth = 16;
constexpr size_t kMaxPieces = 20000;

/// Walks a JSON document keeping the pointer of the value at hand, and stops at the first refusal.
class Checker {
public:
    // Both arguments are kept by reference, so the file name and the error must outlive the
    // checker.
    Checker(const std::string& file, CourseError& error) : file_(file), error_(error) {}

    // Returns false so that a check can refuse and leave in one statement; the parsers add a comma
    // and nullopt for the same purpose. An empty place, the document's root, becomes "/" so that
    // the message still shows a pointer.
    bool fail(const std::string& place, std::string reason) {
        error_ = {file_, place.empty() ? "/" : place, std::move(reason)};
        return false;
    }

    // Refuses unknown keys, so a misspelt optional key is reported instead of silently leaving a
    // default. It does not ask for any key to be present: callers must test with contains before
    // indexing, because operator[] on a const json requires the key to exist.
    bool object(const json& j, const std::string& place, std::initializer_list<std::string_view> allowed) {
        if (!j.is_object()) return fail(place, "expected an object, not " + briefJson(j));
        for (auto& [key, v] : j.items())
            if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
                return fail(place + "/" + key, "not a key of this object");
        return true;
    }

    // Both bounds are inclusive, and out is written only on success, so a refused value leaves the
    // default in place.
    bool number(const json& j, const std::string& place, double lo, double hi, double& out) {
        if (!j.is_number()) return fail(place, "expected a number, not " + briefJson(j));
        double d = j.get<double>();
        if (!std::isfinite(d) || d < lo || d > hi)
            return fail(place, fmt::format("{} is out of range ({} to {})", j.dump(), lo, hi));
        out = d;
        return true;
    }
    // The range is tested in double and the value narrowed afterwards, so a number too large for a
    // float is refused before the conversion.
    bool number(const json& j, const std::string& place, double lo, double hi, float& out) {
        double d = 0;
        if (!number(j, place, lo, hi, d)) return false;
        out = float(d);
        return true;
    }
    // Goes by the value and not the spelling: 3 and 3.0 both pass, 3.5 is refused. The int bounds
    // are tested first, which keeps the final cast in range.
    bool integer(const json& j, const std::string& place, int lo, int hi, int& out) {
        double d = 0;
        if (!number(j, place, lo, hi, d)) return false;
        if (d != std::floor(d)) return fail(place, "expected a whole number, not " + j.dump());
        out = int(d);
        return true;
    }
    // The limit applies to each component in both directions. Components are gathered aside first,
    // so a bad third number does not leave out half changed.
    bool vec3(const json& j, const std::string& place, double limit, Vec3& out) {
        if (!j.is_array() || j.size() != 3) return fail(place, "expected [x, y, z], not " + briefJson(j));
        float v[3];
        for (size_t i = 0; i < 3; ++i)
            if (!number(j[i], place + "/" + std::to_string(i), -limit, limit, v[i])) return false;
        out = {v[0], v[1], v[2]};
        return true;
    }
    bool color(const json& j, const std::string& place, Color& out) {
        if (!j.is_array() || (j.size() != 3 && j.size() != 4))
            return fail(place, "expected [r, g, b] or [r, g, b, a], not " + briefJson(j));
        // Alpha starts at 1 and is overwritten only by a fourth number: [1, 0.5, 0] gives an
        // opaque colour.
        float v[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < j.size(); ++i)
            if (!number(j[i], place + "/" + std::to_string(i), 0, 1, v[i])) return false;
        out = {v[0], v[1], v[2], v[3]};
        return true;
    }
    bool string(const json& j, const std::string& place, std::string& out, bool allowEmpty = false) {
        if (!j.is_string()) return fail(place, "expected a string, not " + briefJson(j));
        // Unlike the numeric checks, this one stores the text before testing it, so out is changed
        // even when the string is then refused as empty or too long.
        out = j.get<std::string>();
        if (out.empty() && !allowEmpty) return fail(place, "must not be empty");
        if (out.size() > 200) return fail(place, "longer than 200 characters");
        return true;
    }
    bool boolean(const json& j, const std::string& place, bool& out) {
        if (!j.is_boolean()) return fail(place, "expected true or false, not " + briefJson(j));
        out = j.get<bool>();
        return true;
    }

private:
    const std::string& file_;
    CourseError& error_;
};

// A syntax error has no JSON pointer yet, so the error is filled here directly, with the position
// the JSON reader reports as its place.
std::optional<json> parseJson(std::string_view text, const std::string& file, CourseError& error) {
    JsonSyntaxError syntax;
    auto j = parseJsonText(text, syntax);
    if (!j) error = {file, syntax.where, "not valid JSON"};
    return j;
}

const std::map<std::string, ShaderKind, std::less<>> kShaders = {
    {"lit", ShaderKind::Lit}, {"unlit", ShaderKind::Unlit}, {"transparent", ShaderKind::Transparent},
    {"gloss", ShaderKind::Gloss}};
const std::vector<std::string_view> kShapes = {"box", "sphere", "cylinder", "capsule", "plane", "wedge", "ramp", "empty"};
const std::vector<std::string_view> kColliders = {"none", "box", "sphere", "capsule"};

// Checks one entry of a component's "fields". The type of the resulting Value follows the JSON
// value: true becomes a bool, 2 a float, "a" a string and [1, 2, 3] a Vec3.
bool checkField(Checker& c, const ClassDesc& desc, const std::string& key, const json& v, const std::string& place,
                Value& out) {
    const FieldDesc* f = desc.field(key);
    // References and materials are refused here because they have sections of their own, where the
    // text is a name to be resolved and not a plain value.
    if (!f || f->refKind != RefKind::None || f->setMaterial) return c.fail(place, "not a field of " + desc.name());
    if (!f->set) return c.fail(place, "a read-only field of " + desc.name());
    if (v.is_boolean()) {
        out = v.get<bool>();
    } else if (v.is_number()) {
        float x = 0;
        if (!c.number(v, place, -kMaxField, kMaxField, x)) return false;
        out = x;
    } else if (v.is_string()) {
        std::string s;
        // Empty text is allowed for a field's value, whereas names elsewhere must not be empty.
        if (!c.string(v, place, s, true)) return false;
        out = s;
    } else if (v.is_array()) {
        Vec3 p;
        if (!c.vec3(v, place, kMaxField, p)) return false;
        out = p;
    } else {
        return c.fail(place, "expected a number, true/false, a string or [x, y, z]");
    }
    return true;
}

// Reads the type before anything else, since the class description it leads to decides which keys
// the other three sections may hold.
bool checkComponent(Checker& c, const json& j, const std::string& place, CourseComponent& out) {
    if (!c.object(j, place, {"type", "fields", "refs", "materials"})) return false;
    if (!j.contains("type")) return c.fail(place + "/type", "missing");
    if (!c.string(j["type"], place + "/type", out.type)) return false;
    // The lookup is limited to the course component category, so a class registered only under
    // another category counts as unknown.
    const ClassDesc* found = ClassRegistry::find(out.type, kCourseComponent);
    if (!found) return c.fail(place + "/type", "unknown component type \"" + out.type + "\"");
    const ClassDesc& desc = *found;
    // Kept so that checkMaterials can still point at this component once the JSON is no longer at
    // hand.
    out.place = place;
    if (j.contains("fields")) {
        const json& fields = j["fields"];
        if (!fields.is_object()) return c.fail(place + "/fields", "expected an object of field values");
        for (auto& [key, v] : fields.items()) {
            Value val;
            if (!checkField(c, desc, key, v, place + "/fields/" + key, val)) return false;
            out.fields.emplace_back(key, std::move(val));
        }
    }
    if (j.contains("refs")) {
        const json& refs = j["refs"];
        if (!refs.is_object()) return c.fail(place + "/refs", "expected an object of object names");
        for (auto& [key, v] : refs.items()) {
            std::string at = place + "/refs/" + key;
            const FieldDesc* f = desc.field(key);
            if (!f || f->refKind == RefKind::None) return c.fail(at, "not a reference field of " + desc.name());
            std::vector<std::string> names;
            // A single reference is stored as a list of one, so both kinds share a shape: "door"
            // becomes ["door"]. A list reference may be empty, but each name in it must have text.
            // Only the form of the names is checked here, not whether a piece bears them.
            if (f->refKind == RefKind::Single) {
                names.emplace_back();
                if (!c.string(v, at, names.back())) return false;
            } else {
                if (!v.is_array()) return c.fail(at, "expected a list of object names");
                for (size_t i = 0; i < v.size(); ++i) {
                    names.emplace_back();
                    if (!c.string(v[i], at + "/" + std::to_string(i), names.back())) return false;
                }
            }
            out.refs.emplace_back(key, std::move(names));
        }
    }
    if (j.contains("materials")) {
        const json& mats = j["materials"];
        if (!mats.is_object()) return c.fail(place + "/materials", "expected an object of material names");
        for (auto& [key, v] : mats.items()) {
            std::string at = place + "/materials/" + key;
            const FieldDesc* f = desc.field(key);
            if (!f || !f->setMaterial) return c.fail(at, "not a material field of " + desc.name());
            std::string name;
            if (!c.string(v, at, name)) return false;
            // Only the name is recorded; checkMaterials later tests it against the course's
            // materials.
            out.materials.emplace_back(key, std::move(name));
        }
    }
    return true;
}

// Checks a piece and everything beneath it, parent before children. Absent keys keep the defaults
// of CoursePiece, so only the name is required. The count is passed by reference and runs on
// through the whole tree.
bool checkPiece(Checker& c, const json& j, const std::string& place, size_t depth, size_t& count, CoursePiece& out) {
    // Both limits are tested before the piece is read, so an oversized document stops here and
    // does not go on using stack or memory.
    if (depth > kMaxDepth) return c.fail(place, "pieces nest deeper than 16");
    if (++count > kMaxPieces) return c.fail(place, "more than 20000 pieces");
    if (!c.object(j, place, {"name", "shape", "position", "rotation", "size", "material", "tag", "layer", "collider",
                             "trigger", "visible", "active", "body", "components", "children"}))
        return false;
    out.place = place;
    if (!j.contains("name")) return c.fail(place + "/name", "missing");
    if (!c.string(j["name"], place + "/name", out.name)) return false;
    if (j.contains("shape")) {
        if (!c.string(j["shape"], place + "/shape", out.shape)) return false;
        if (std::find(kShapes.begin(), kShapes.end(), out.shape) == kShapes.end())
            return c.fail(place + "/shape", "unknown shape \"" + out.shape + "\"");
    }
    // Must come before "visible" is read: an empty piece is hidden by default, but an explicit
    // "visible": true still wins.
    if (out.shape == "empty") out.visible = false;
    if (j.contains("position") && !c.vec3(j["position"], place + "/position", kMaxCoordinate, out.position)) return false;
    if (j.contains("rotation") && !c.vec3(j["rotation"], place + "/rotation", 3600, out.rotation)) return false;
    if (j.contains("size")) {
        if (!c.vec3(j["size"], place + "/size", kMaxSize, out.size)) return false;
        // The vector check accepts negative numbers, so the sign needs its own test. Zero passes,
        // which permits a flat piece.
        if (out.size.x < 0 || out.size.y < 0 || out.size.z < 0) return c.fail(place + "/size", "sizes must not be negative");
    }
    if (j.contains("material") && !c.string(j["material"], place + "/material", out.material)) return false;
    if (j.contains("tag") && !c.string(j["tag"], place + "/tag", out.tag)) return false;
    if (j.contains("layer")) {
        const json& l = j["layer"];
        // A layer is given by name or by number. Anything that is not a string goes to the integer
        // check, whose refusal covers wrong types as well as numbers outside 0 to 31.
        if (l.is_string()) {
            std::string name = l.get<std::string>();
            if (name == "ground") out.layer = kGroundLayer;
            else if (name == "default") out.layer = 0;
            else return c.fail(place + "/layer", "expected \"ground\", \"default\" or a layer number");
        } else if (!c.integer(l, place + "/layer", 0, 31, out.layer)) {
            return false;
        }
    }
    if (j.contains("collider")) {
        if (!c.string(j["collider"], place + "/collider", out.collider)) return false;
        if (std::find(kColliders.begin(), kColliders.end(), out.collider) == kColliders.end())
            return c.fail(place + "/collider", "unknown collider \"" + out.collider + "\"");
    }
    if (j.contains("trigger") && !c.boolean(j["trigger"], place + "/trigger", out.trigger)) return false;
    if (j.contains("visible") && !c.boolean(j["visible"], place + "/visible", out.visible)) return false;
    if (j.contains("active") && !c.boolean(j["active"], place + "/active", out.active)) return false;
    if (j.contains("body")) {
        const json& b = j["body"];
        std::string at = place + "/body";
        if (!c.object(b, at, {"mass", "kinematic", "gravity", "hinge"})) return false;
        // The presence of the key is what gives the piece a body: even an empty object does so,
        // with default mass and flags.
        out.body = true;
        // The lower bound keeps out zero and negative masses.
        if (b.contains("mass") && !c.number(b["mass"], at + "/mass", 0.001, kMaxMass, out.mass)) return false;
        if (b.contains("kinematic") && !c.boolean(b["kinematic"], at + "/kinematic", out.kinematic)) return false;
        if (b.contains("gravity") && !c.boolean(b["gravity"], at + "/gravity", out.gravity)) return false;
        if (b.contains("hinge")) {
            // Seesaws and swinging planks: a pin through the piece's origin, with the turn kept
            // between two angles.
            const json& h = b["hinge"];
            std::string hat = at + "/hinge";
            if (!c.object(h, hat, {"axis", "min", "max"})) return false;
            // A hinge has no defaults: the axis and both angles must be given together.
            for (const char* key : {"axis", "min", "max"})
                if (!h.contains(key)) return c.fail(hat + "/" + key, "missing");
            if (!c.vec3(h["axis"], hat + "/axis", 1, out.hingeAxis)) return false;
            // The axis need not have unit length, only a usable direction: [0, 0.5, 0] passes,
            // while [0.005, 0, 0], with length 0.005, is refused.
            if (out.hingeAxis.length() < 0.01f) return c.fail(hat + "/axis", "the axis has no direction");
            if (!c.number(h["min"], hat + "/min", -180, 180, out.hingeMin)) return false;
            if (!c.number(h["max"], hat + "/max", -180, 180, out.hingeMax)) return false;
            // Equal angles are accepted. A range of -20 to 20 passes; min 30 with max 10 is
            // refused, with the error placed at max.
            if (out.hingeMin > out.hingeMax) return c.fail(hat + "/max", "below min");
            out.hinge = true;
        }
    }
    if (j.contains("components")) {
        const json& list = j["components"];
        if (!list.is_array()) return c.fail(place + "/components", "expected a list of components");
        for (size_t i = 0; i < list.size(); ++i) {
            // The entry is added first and filled in place. A refusal leaves it half filled, which
            // does no harm because the parser then discards the whole course.
            out.components.emplace_back();
            if (!checkComponent(c, list[i], place + "/components/" + std::to_string(i), out.components.back()))
                return false;
        }
    }
    if (j.contains("children")) {
        const json& list = j["children"];
        if (!list.is_array()) return c.fail(place + "/children", "expected a list of pieces");
        for (size_t i = 0; i < list.size(); ++i) {
            out.children.emplace_back();
            // The recursion appends to the child's own list, not to this one, so the reference to
            // the last child stays valid throughout. Depth grows by one per level, while the count
            // is shared.
            if (!checkPiece(c, list[i], place + "/children/" + std::to_string(i), depth + 1, count, out.children.back()))
                return false;
        }
    }
    return true;
}

bool materialKnown(const CourseSpec& s, const std::string& name) {
    return std::any_of(s.materials.begin(), s.materials.end(), [&](const CourseMaterial& m) { return m.name == name; });
}

// Walks the finished tree and checks that every material named by a piece or a component is
// defined. It reports through the stored places, and its recursion is no deeper than what
// checkPiece let through.
bool checkMaterials(Checker& c, const CourseSpec& s, const CoursePiece& p) {
    // An empty name means the piece gave no material. It cannot come from the file, since an
    // explicit empty string was refused earlier.
    if (!p.material.empty() && !materialKnown(s, p.material))
        return c.fail(p.place + "/material", "no material \"" + p.material + "\" in /materials");
    for (const CourseComponent& comp : p.components)
        for (const auto& [field, name] : comp.materials)
            if (!materialKnown(s, name))
                return c.fail(comp.place + "/materials/" + field, "no material \"" + name + "\" in /materials");
    for (const CoursePiece& child : p.children)
        if (!checkMaterials(c, s, child)) return false;
    return true;
}

}  // namespace

// Lists the same registry category that checkComponent searches, so these are the type names a
// course file may use.
std::vector<std::string> courseComponentTypes() {
    std::vector<std::string> out;
    for (const ClassDesc* desc : ClassRegistry::inCategory(kCourseComponent)) out.push_back(desc->name());
    return out;
}

// Returns a course only if every check passes; a partly read one is dropped. The sections are read
// in the order written here, whatever their order in the file, which decides the problem reported
// when there are several.
std::optional<CourseSpec> parseCourse(std::string_view text, const std::string& file, CourseError& error) {
    auto doc = parseJson(text, file, error);
    if (!doc) return std::nullopt;
    const json& j = *doc;
    Checker c(file, error);
    // The root's place is empty, so that the pointers built from it begin with a single slash.
    if (!c.object(j, "", {"format", "name", "finish", "materials", "pieces"})) return std::nullopt;
    CourseSpec s;
    s.file = file;
    // Required keys are tested together before any is read, which makes the plain indexing below
    // valid.
    for (const char* key : {"format", "name", "finish", "pieces"})
        if (!j.contains(key)) return c.fail(std::string("/") + key, "missing"), std::nullopt;
    int format = 0;
    if (!c.integer(j["format"], "/format", 1, 1000, format)) return std::nullopt;
    // The wide range above separates two refusals: 0 is out of range, while 2 is a plausible later
    // format and gets this clearer message.
    if (format != 1) return c.fail("/format", "this game reads format 1"), std::nullopt;
    if (!c.string(j["name"], "/name", s.name)) return std::nullopt;
    if (!c.vec3(j["finish"], "/finish", kMaxCoordinate, s.finish)) return std::nullopt;
    if (j.contains("materials")) {
        const json& mats = j["materials"];
        if (!mats.is_object()) return c.fail("/materials", "expected an object of materials"), std::nullopt;
        // The JSON library keeps object keys sorted, so materials end up in name order and not in
        // the order of the file.
        for (auto& [name, m] : mats.items()) {
            std::string at = "/materials/" + name;
            if (!c.object(m, at, {"color", "texture", "shader"})) return std::nullopt;
            CourseMaterial cm;
            cm.name = name;
            // A material may be an empty object; what it leaves out keeps the defaults of
            // CourseMaterial.
            if (m.contains("color") && !c.color(m["color"], at + "/color", cm.color)) return std::nullopt;
            if (m.contains("texture") && !c.string(m["texture"], at + "/texture", cm.texture)) return std::nullopt;
            if (m.contains("shader")) {
                std::string shader;
                if (!c.string(m["shader"], at + "/shader", shader)) return std::nullopt;
                auto it = kShaders.find(shader);
                if (it == kShaders.end()) return c.fail(at + "/shader", "unknown shader \"" + shader + "\""), std::nullopt;
                cm.shader = int(it->second);
            }
            s.materials.push_back(std::move(cm));
        }
    }
    const json& pieces = j["pieces"];
    if (!pieces.is_array()) return c.fail("/pieces", "expected a list of pieces"), std::nullopt;
    // Declared outside the loop so that the piece limit holds for the whole course and not for
    // each top-level piece.
    size_t count = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        s.pieces.emplace_back();
        if (!checkPiece(c, pieces[i], "/pieces/" + std::to_string(i), 0, count, s.pieces.back())) return std::nullopt;
    }
    // Runs once all pieces have passed, so a malformed piece anywhere is reported before an
    // undefined material.
    for (const CoursePiece& p : s.pieces)
        if (!checkMaterials(c, s, p)) return std::nullopt;
    return s;
}

namespace {

// The index names files beside it (or beside it in data/ghosts), never a path that climbs out.
bool fileName(Checker& c, const json& j, const std::string& at, std::string& out) {
    if (!c.string(j, at, out)) return false;
    // Both kinds of slash are refused whatever the platform, and the leading dot rules out ".."
    // along with hidden files: "ramp.json" passes, "../ramp.json" and ".ramp.json" do not.
    if (out.find('/') != std::string::npos || out.find('\\') != std::string::npos || out.starts_with("."))
        return c.fail(at, "expected a file name in this folder");
    return true;
}

// Shared by the tournament rivals and the single opponent; both keys are required.
bool ghostEntry(Checker& c, const json& j, const std::string& at, GhostEntry& out) {
    if (!c.object(j, at, {"name", "ghost"})) return false;
    for (const char* key : {"name", "ghost"})
        if (!j.contains(key)) return c.fail(at + "/" + key, "missing");
    if (!c.string(j["name"], at + "/name", out.name)) return false;
    return fileName(c, j["ghost"], at + "/ghost", out.ghost);
}

}  // namespace

// Only the format is required: an absent section leaves its list empty, or the opponent unset.
// Names are checked for form alone; the files they name are not opened here.
std::optional<CourseIndex> parseCourseIndex(std::string_view text, const std::string& file, CourseError& error) {
    auto doc = parseJson(text, file, error);
    if (!doc) return std::nullopt;
    const json& j = *doc;
    Checker c(file, error);
    if (!c.object(j, "", {"format", "classic", "difficult", "tournament", "opponent"})) return std::nullopt;
    int format = 0;
    if (!j.contains("format")) return c.fail("/format", "missing"), std::nullopt;
    if (!c.integer(j["format"], "/format", 1, 1000, format)) return std::nullopt;
    if (format != 1) return c.fail("/format", "this game reads format 1"), std::nullopt;
    CourseIndex index;
    // The two level lists have the same layout, so one loop reads both, pairing each key with the
    // list it fills.
    for (auto [key, list] : {std::pair{"classic", &index.classic}, std::pair{"difficult", &index.difficult}}) {
        std::string at = std::string("/") + key;
        if (!j.contains(key)) continue;
        const json& slots = j[key];
        if (!slots.is_array()) return c.fail(at, "expected a list of level slots"), std::nullopt;
        for (size_t i = 0; i < slots.size(); ++i) {
            std::string sat = at + "/" + std::to_string(i);
            if (!c.object(slots[i], sat, {"file", "timeLimit"})) return std::nullopt;
            CourseSlotEntry e;
            // A missing or null file is a valid empty slot. It is still appended below, so the
            // slots after it keep their positions.
            if (slots[i].contains("file") && !slots[i]["file"].is_null() &&
                !fileName(c, slots[i]["file"], sat + "/file", e.file))
                return std::nullopt;
            if (slots[i].contains("timeLimit") && !c.number(slots[i]["timeLimit"], sat + "/timeLimit", 1, 3600, e.timeLimit))
                return std::nullopt;
            list->push_back(std::move(e));
        }
    }
    if (j.contains("tournament")) {
        const json& list = j["tournament"];
        if (!list.is_array()) return c.fail("/tournament", "expected a list of tournaments"), std::nullopt;
        for (size_t i = 0; i < list.size(); ++i) {
            std::string at = "/tournament/" + std::to_string(i);
            const json& t = list[i];
            if (!c.object(t, at, {"file", "finishingCriteria", "rivals"})) return std::nullopt;
            TournamentEntry e;
            // A tournament, unlike a level slot, has no optional parts, though its list of rivals
            // may be empty.
            for (const char* key : {"file", "finishingCriteria", "rivals"})
                if (!t.contains(key)) return c.fail(at + "/" + key, "missing"), std::nullopt;
            if (!fileName(c, t["file"], at + "/file", e.file)) return std::nullopt;
            if (!c.integer(t["finishingCriteria"], at + "/finishingCriteria", 1, 16, e.finishingCriteria))
                return std::nullopt;
            if (!t["rivals"].is_array()) return c.fail(at + "/rivals", "expected a list of rivals"), std::nullopt;
            for (size_t r = 0; r < t["rivals"].size(); ++r) {
                GhostEntry g;
                if (!ghostEntry(c, t["rivals"][r], at + "/rivals/" + std::to_string(r), g)) return std::nullopt;
                e.rivals.push_back(std::move(g));
            }
            index.tournament.push_back(std::move(e));
        }
    }
    if (j.contains("opponent")) {
        GhostEntry g;
        if (!ghostEntry(c, j["opponent"], "/opponent", g)) return std::nullopt;
        // Assigned only after the entry has passed, so a set opponent has both its name and its
        // ghost file.
        index.opponent = std::move(g);
    }
    return index;
}

// Picks the limit for a level counted from 1: the measured one first, then the index's, then the
// default. With measured {40, 55} and index limits {30, 30, 70}, level 2 gets 55, level 3 gets 70
// and level 4 the default.
float timeLimitFor(const std::vector<float>& measured, const std::vector<float>& indexLimits, int level) {
    // Level 0 or a negative level wraps to a huge index, fails both size tests and so ends at the
    // default.
    const size_t i = size_t(level - 1);
    if (i < measured.size()) return measured[i];
    // A limit of 0 in the index stands for none given and falls through to the default.
    if (i < indexLimits.size() && indexLimits[i] > 0) return indexLimits[i];
    return kDefaultTimeLimit;
}

// Reads a bare list of seconds, keeping its order because timeLimitFor looks limits up by
// position. An empty list is valid.
std::optional<std::vector<float>> parseTimeLimits(std::string_view text, const std::string& file, CourseError& error) {
    auto doc = parseJson(text, file, error);
    if (!doc) return std::nullopt;
    const json& j = *doc;
    Checker c(file, error);
    if (!c.object(j, "", {"format", "timeLimits"})) return std::nullopt;
    int format = 0;
    for (const char* key : {"format", "timeLimits"})
        if (!j.contains(key)) return c.fail(std::string("/") + key, "missing"), std::nullopt;
    if (!c.integer(j["format"], "/format", 1, 1000, format)) return std::nullopt;
    if (format != 1) return c.fail("/format", "this game reads format 1"), std::nullopt;
    if (!j["timeLimits"].is_array()) return c.fail("/timeLimits", "expected a list of seconds"), std::nullopt;
    std::vector<float> limits;
    for (size_t i = 0; i < j["timeLimits"].size(); ++i) {
        float v = 0;
        // The same bounds as for the index's own limits. One bad entry refuses the whole table,
        // since skipping it would shift every later limit to the wrong level.
        if (!c.number(j["timeLimits"][i], "/timeLimits/" + std::to_string(i), 1, 3600, v)) return std::nullopt;
        limits.push_back(v);
    }
    return limits;
}
}  // namespace rr::game

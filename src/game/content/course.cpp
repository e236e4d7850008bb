#include "game/content/course.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <map>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "engine/physics/joints.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_world.h"
#include "engine/ui/graphic.h"
#include "game/content/data_file.h"
#include "game/core/modes.h"
#include "game/core/show.h"
#include "game/menus/tutorials_trigger.h"
#include "game/race/check_point.h"
#include "game/race/course_triggers.h"
#include "game/race/level_manager.h"
#include "game/race/race_checker.h"
#include "game/riding/bike_rig.h"
#include "game/world/environment.h"
#include "game/world/motion_props.h"
#include "game/world/physics_props.h"
#include "game/world/set_camera_distance.h"
#include "game/world/zone_props.h"

namespace rr::game {

using nlohmann::json;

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
constexpr double kMaxField = 1e6;
constexpr double kMaxMass = 100000;
constexpr size_t kMaxDepth = 16;
constexpr size_t kMaxPieces = 20000;

struct ComponentType {
    const ClassDesc* desc;
    std::function<Component&(GameObject&)> add;
};

template <class T>
ComponentType typeOf() {
    return {&T::staticClass(), [](GameObject& go) -> Component& { return go.addComponent<T>(); }};
}

const std::map<std::string, ComponentType, std::less<>>& registry() {
    static const std::map<std::string, ComponentType, std::less<>> types = [] {
        std::map<std::string, ComponentType, std::less<>> m;
        auto add = [&m](ComponentType t) { m.emplace(t.desc->name(), std::move(t)); };
        add(typeOf<CheckPoint>());
        add(typeOf<ClearTrigger>());
        add(typeOf<FailureTrigger>());
        add(typeOf<PressRace>());
        add(typeOf<RaceChecker>());
        add(typeOf<TutorialsTrigger>());
        add(typeOf<LeftRightMove>());
        add(typeOf<LeftRightRotate>());
        add(typeOf<LeftRightScale>());
        add(typeOf<DoRotate>());
        add(typeOf<Move>());
        add(typeOf<LookAt>());
        add(typeOf<rotation>());
        add(typeOf<BoundRotation>());
        add(typeOf<DestroyableBox>());
        add(typeOf<EnableRigidBody>());
        add(typeOf<FallingBall>());
        add(typeOf<Goldcoin>());
        add(typeOf<AutoMove>());
        add(typeOf<AutoRotate>());
        add(typeOf<SetSceneObject>());
        add(typeOf<TransparentObject>());
        add(typeOf<ObjectsDestroyer>());
        add(typeOf<SetCameraDistance>());
        add(typeOf<ReturnColors>());
        return m;
    }();
    return types;
}

/// Fields that hold a look rather than a value: a course names one of its own materials for them.
using MaterialSetter = void (*)(Component&, const MaterialRef&);
const std::map<std::string, std::map<std::string, MaterialSetter, std::less<>>, std::less<>>& materialFields() {
    static const std::map<std::string, std::map<std::string, MaterialSetter, std::less<>>, std::less<>> fields = {
        {"TransparentObject",
         {{"OpaqueMaterial", [](Component& c, const MaterialRef& m) { static_cast<TransparentObject&>(c).OpaqueMaterial = m; }},
          {"TransparentMaterial",
           [](Component& c, const MaterialRef& m) { static_cast<TransparentObject&>(c).TransparentMaterial = m; }}}},
        {"ReturnColors",
         {{"rampsMaterial", [](Component& c, const MaterialRef& m) { static_cast<ReturnColors&>(c).rampsMaterial = m; }}}},
    };
    return fields;
}

/// Walks a JSON document keeping the pointer of the value at hand, and stops at the first refusal.
class Checker {
public:
    Checker(const std::string& file, CourseError& error) : file_(file), error_(error) {}

    bool fail(const std::string& place, std::string reason) {
        error_ = {file_, place.empty() ? "/" : place, std::move(reason)};
        return false;
    }

    bool object(const json& j, const std::string& place, std::initializer_list<std::string_view> allowed) {
        if (!j.is_object()) return fail(place, "expected an object, not " + briefJson(j));
        for (auto& [key, v] : j.items())
            if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
                return fail(place + "/" + key, "not a key of this object");
        return true;
    }

    bool number(const json& j, const std::string& place, double lo, double hi, double& out) {
        if (!j.is_number()) return fail(place, "expected a number, not " + briefJson(j));
        double d = j.get<double>();
        if (!std::isfinite(d) || d < lo || d > hi)
            return fail(place, fmt::format("{} is out of range ({} to {})", j.dump(), lo, hi));
        out = d;
        return true;
    }
    bool number(const json& j, const std::string& place, double lo, double hi, float& out) {
        double d = 0;
        if (!number(j, place, lo, hi, d)) return false;
        out = float(d);
        return true;
    }
    bool integer(const json& j, const std::string& place, int lo, int hi, int& out) {
        double d = 0;
        if (!number(j, place, lo, hi, d)) return false;
        if (d != std::floor(d)) return fail(place, "expected a whole number, not " + j.dump());
        out = int(d);
        return true;
    }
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
        float v[4] = {1, 1, 1, 1};
        for (size_t i = 0; i < j.size(); ++i)
            if (!number(j[i], place + "/" + std::to_string(i), 0, 1, v[i])) return false;
        out = {v[0], v[1], v[2], v[3]};
        return true;
    }
    bool string(const json& j, const std::string& place, std::string& out, bool allowEmpty = false) {
        if (!j.is_string()) return fail(place, "expected a string, not " + briefJson(j));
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

bool checkField(Checker& c, const ClassDesc& desc, const std::string& key, const json& v, const std::string& place,
                Value& out) {
    const FieldDesc* f = desc.field(key);
    if (!f || f->refKind != RefKind::None) return c.fail(place, "not a field of " + desc.name());
    if (!f->set) return c.fail(place, "a read-only field of " + desc.name());
    if (v.is_boolean()) {
        out = v.get<bool>();
    } else if (v.is_number()) {
        float x = 0;
        if (!c.number(v, place, -kMaxField, kMaxField, x)) return false;
        out = x;
    } else if (v.is_string()) {
        std::string s;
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

bool checkComponent(Checker& c, const json& j, const std::string& place, CourseComponent& out) {
    if (!c.object(j, place, {"type", "fields", "refs", "materials"})) return false;
    if (!j.contains("type")) return c.fail(place + "/type", "missing");
    if (!c.string(j["type"], place + "/type", out.type)) return false;
    auto it = registry().find(out.type);
    if (it == registry().end()) return c.fail(place + "/type", "unknown component type \"" + out.type + "\"");
    const ClassDesc& desc = *it->second.desc;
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
        auto table = materialFields().find(out.type);
        for (auto& [key, v] : mats.items()) {
            std::string at = place + "/materials/" + key;
            if (table == materialFields().end() || !table->second.count(key))
                return c.fail(at, "not a material field of " + desc.name());
            std::string name;
            if (!c.string(v, at, name)) return false;
            out.materials.emplace_back(key, std::move(name));
        }
    }
    return true;
}

bool checkPiece(Checker& c, const json& j, const std::string& place, size_t depth, size_t& count, CoursePiece& out) {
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
    if (out.shape == "empty") out.visible = false;
    if (j.contains("position") && !c.vec3(j["position"], place + "/position", kMaxCoordinate, out.position)) return false;
    if (j.contains("rotation") && !c.vec3(j["rotation"], place + "/rotation", 3600, out.rotation)) return false;
    if (j.contains("size")) {
        if (!c.vec3(j["size"], place + "/size", kMaxSize, out.size)) return false;
        if (out.size.x < 0 || out.size.y < 0 || out.size.z < 0) return c.fail(place + "/size", "sizes must not be negative");
    }
    if (j.contains("material") && !c.string(j["material"], place + "/material", out.material)) return false;
    if (j.contains("tag") && !c.string(j["tag"], place + "/tag", out.tag)) return false;
    if (j.contains("layer")) {
        const json& l = j["layer"];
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
        out.body = true;
        if (b.contains("mass") && !c.number(b["mass"], at + "/mass", 0.001, kMaxMass, out.mass)) return false;
        if (b.contains("kinematic") && !c.boolean(b["kinematic"], at + "/kinematic", out.kinematic)) return false;
        if (b.contains("gravity") && !c.boolean(b["gravity"], at + "/gravity", out.gravity)) return false;
        if (b.contains("hinge")) {
            // Seesaws and swinging planks: a pin through the piece's origin, with the turn kept
            // between two angles.
            const json& h = b["hinge"];
            std::string hat = at + "/hinge";
            if (!c.object(h, hat, {"axis", "min", "max"})) return false;
            for (const char* key : {"axis", "min", "max"})
                if (!h.contains(key)) return c.fail(hat + "/" + key, "missing");
            if (!c.vec3(h["axis"], hat + "/axis", 1, out.hingeAxis)) return false;
            if (out.hingeAxis.length() < 0.01f) return c.fail(hat + "/axis", "the axis has no direction");
            if (!c.number(h["min"], hat + "/min", -180, 180, out.hingeMin)) return false;
            if (!c.number(h["max"], hat + "/max", -180, 180, out.hingeMax)) return false;
            if (out.hingeMin > out.hingeMax) return c.fail(hat + "/max", "below min");
            out.hinge = true;
        }
    }
    if (j.contains("components")) {
        const json& list = j["components"];
        if (!list.is_array()) return c.fail(place + "/components", "expected a list of components");
        for (size_t i = 0; i < list.size(); ++i) {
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
            if (!checkPiece(c, list[i], place + "/children/" + std::to_string(i), depth + 1, count, out.children.back()))
                return false;
        }
    }
    return true;
}

bool materialKnown(const CourseSpec& s, const std::string& name) {
    return std::any_of(s.materials.begin(), s.materials.end(), [&](const CourseMaterial& m) { return m.name == name; });
}

bool checkMaterials(Checker& c, const CourseSpec& s, const CoursePiece& p) {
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

std::vector<std::string> courseComponentTypes() {
    std::vector<std::string> out;
    for (auto& [name, t] : registry()) out.push_back(name);
    return out;
}

std::optional<CourseSpec> parseCourse(std::string_view text, const std::string& file, CourseError& error) {
    auto doc = parseJson(text, file, error);
    if (!doc) return std::nullopt;
    const json& j = *doc;
    Checker c(file, error);
    if (!c.object(j, "", {"format", "name", "finish", "materials", "pieces"})) return std::nullopt;
    CourseSpec s;
    s.file = file;
    for (const char* key : {"format", "name", "finish", "pieces"})
        if (!j.contains(key)) return c.fail(std::string("/") + key, "missing"), std::nullopt;
    int format = 0;
    if (!c.integer(j["format"], "/format", 1, 1000, format)) return std::nullopt;
    if (format != 1) return c.fail("/format", "this game reads format 1"), std::nullopt;
    if (!c.string(j["name"], "/name", s.name)) return std::nullopt;
    if (!c.vec3(j["finish"], "/finish", kMaxCoordinate, s.finish)) return std::nullopt;
    if (j.contains("materials")) {
        const json& mats = j["materials"];
        if (!mats.is_object()) return c.fail("/materials", "expected an object of materials"), std::nullopt;
        for (auto& [name, m] : mats.items()) {
            std::string at = "/materials/" + name;
            if (!c.object(m, at, {"color", "texture", "shader"})) return std::nullopt;
            CourseMaterial cm;
            cm.name = name;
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
    size_t count = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
        s.pieces.emplace_back();
        if (!checkPiece(c, pieces[i], "/pieces/" + std::to_string(i), 0, count, s.pieces.back())) return std::nullopt;
    }
    for (const CoursePiece& p : s.pieces)
        if (!checkMaterials(c, s, p)) return std::nullopt;
    return s;
}

namespace {

constexpr float kRadToDeg = 57.2957795f;

class Builder {
public:
    Builder(Runtime& rt, const CourseSpec& plan, CourseError& error) : rt_(rt), spec_(plan), error_(error) {
        RenderWorld& world = rt.service<RenderWorld>();
        for (const CourseMaterial& m : plan.materials) {
            // Materials are per course so two courses may use one name for different looks.
            MaterialRef mat = world.createMaterial(plan.name + "/" + m.name, ShaderKind(m.shader), m.color);
            if (!m.texture.empty()) mat->setMainTexture(m.texture);
            materials_.emplace(m.name, std::move(mat));
        }
    }

    GameObject* piece(const CoursePiece& p, Transform& parent) {
        GameObject& go = rt_.createObject(p.name, &parent);
        go.tag = p.tag;
        go.layer = p.layer;
        Vec3 pos = p.position, rot = p.rotation, scale = p.size;
        if (p.shape == "ramp") {
            // A ramp's position is the middle of its foot and its size is width, rise and run; it is a
            // slab tilted so its top face climbs from the foot to the lip.
            float angle = std::atan2(p.size.y, p.size.z);
            float slope = std::sqrt(p.size.y * p.size.y + p.size.z * p.size.z);
            constexpr float kThickness = 0.5f;
            pos = p.position + Vec3{0, p.size.y * 0.5f - std::cos(angle) * kThickness * 0.5f,
                                    p.size.z * 0.5f + std::sin(angle) * kThickness * 0.5f};
            rot = p.rotation + Vec3{-angle * kRadToDeg, 0, 0};
            scale = {p.size.x, kThickness, slope};
        }
        // An empty piece (a trigger, a holder of children) keeps its scale at one and gives its size to
        // its collider, so its children are placed in metres.
        const bool empty = p.shape == "empty";
        go.transform().setLocalPosition(pos);
        go.transform().setLocalEulerAngles(rot);
        if (!empty) go.transform().setLocalScale(scale);
        if (p.visible && p.shape != "empty") {
            MaterialRef mat;
            if (auto it = materials_.find(p.material); it != materials_.end()) mat = it->second;
            go.addComponent<MeshRenderer>(Mesh::primitiveMesh(primitive(p.shape)), mat);
        }
        std::string collider = p.collider;
        if (collider.empty()) collider = p.trigger && empty ? "box" : defaultCollider(p.shape);
        Collider* col = nullptr;
        if (collider == "box") {
            auto& box = go.addComponent<BoxCollider>();
            // The plane mesh is ten units square, like a phone engine's plane.
            if (p.shape == "plane") box.size = {10, 0.01f, 10};
            if (empty) box.size = p.size;
            col = &box;
        } else if (collider == "sphere") {
            auto& sphere = go.addComponent<SphereCollider>();
            if (empty) sphere.radius = p.size.x * 0.5f;
            col = &sphere;
        } else if (collider == "capsule") {
            auto& capsule = go.addComponent<CapsuleCollider>();
            if (empty) {
                capsule.radius = p.size.x * 0.5f;
                capsule.height = p.size.y;
            }
            col = &capsule;
        }
        if (col && p.trigger) col->setIsTrigger(true);
        if (p.body) {
            auto& rb = go.addComponent<Rigidbody>();
            rb.setMass(p.mass);
            rb.useGravity = p.gravity;
            rb.setIsKinematic(p.kinematic);
            if (p.hinge) {
                auto& hinge = go.addComponent<HingeJoint>();
                hinge.axis = p.hingeAxis.normalized();
                hinge.useLimits = true;
                hinge.limits = {p.hingeMin, p.hingeMax};
            }
        }
        for (const CoursePiece& child : p.children)
            if (!piece(child, go.transform())) return nullptr;
        for (const CourseComponent& c : p.components) {
            const ComponentType& type = registry().find(c.type)->second;
            Component& comp = type.add(go);
            for (const auto& [key, value] : c.fields)
                if (!setField(comp, *type.desc, key, value, c.place + "/fields/" + key)) return nullptr;
            for (const auto& [key, name] : c.materials)
                materialFields().find(c.type)->second.find(key)->second(comp, materials_.find(name)->second);
            pending_.push_back({&comp, &c, &go});
        }
        if (!p.active) go.setActive(false);
        return &go;
    }

    /// References are resolved once every piece exists: the piece's own objects first, then the
    /// whole course, so two checkpoints may each have a child named "Sign", and last the scene the
    /// course is built in, for the camera and the screen's fades.
    bool resolve(GameObject& courseRoot) {
        for (const Pending& p : pending_) {
            const ClassDesc& desc = p.comp->classDesc();
            for (const auto& [key, names] : p.plan->refs) {
                std::string at = p.plan->place + "/refs/" + key;
                std::vector<GameObject*> objs;
                for (const std::string& n : names) {
                    GameObject* g = n == p.owner->name ? p.owner : nearest(*p.owner, n);
                    if (!g) g = nearest(courseRoot, n);
                    if (!g) g = rt_.find(n);
                    if (!g) return fail(at, "no object named \"" + n + "\" in the course or the scene");
                    objs.push_back(g);
                }
                std::string why;
                if (!desc.field(key)->bind(*p.comp, objs, why)) return fail(at, why);
            }
        }
        return true;
    }

private:
    struct Pending {
        Component* comp;
        const CourseComponent* plan;
        GameObject* owner;
    };

    /// The object of this name nearest below `root`, as findDescendant finds it. Each subtree's names
    /// are gathered once: a file with a million references into twenty thousand pieces would
    /// otherwise search the whole course a million times.
    GameObject* nearest(const GameObject& root, const std::string& name) {
        auto [it, fresh] = names_.try_emplace(&root);
        if (fresh) {
            std::deque<GameObject*> queue(root.transform().children().begin(), root.transform().children().end());
            for (; !queue.empty(); queue.pop_front()) {
                it->second.emplace(queue.front()->name, queue.front());
                for (GameObject* c : queue.front()->transform().children()) queue.push_back(c);
            }
        }
        auto found = it->second.find(name);
        return found == it->second.end() ? nullptr : found->second;
    }

    bool fail(const std::string& place, std::string reason) {
        error_ = {spec_.file, place, std::move(reason)};
        return false;
    }

    bool setField(Component& comp, const ClassDesc& desc, const std::string& key, const Value& v,
                  const std::string& place) {
        const FieldDesc* f = desc.field(key);
        Value current = f->get(comp);
        Value converted = v;
        // Numbers are read as floats; a whole number fits an int field, nothing else changes kind.
        if (std::holds_alternative<int>(current) && std::holds_alternative<float>(v)) {
            float x = std::get<float>(v);
            if (x != std::floor(x)) return fail(place, "expected a whole number");
            converted = int(x);
        }
        if (converted.index() != current.index())
            return fail(place, fmt::format("{} wants {}", key, kindName(current)));
        f->set(comp, converted);
        return true;
    }

    static std::string kindName(const Value& v) {
        switch (v.index()) {
            case 1: return "true or false";
            case 2: return "a whole number";
            case 3: return "a number";
            case 4: return "a string";
            case 5: return "[x, y, z]";
            default: return "a value this file cannot give";
        }
    }

    static PrimitiveType primitive(const std::string& shape) {
        if (shape == "sphere") return PrimitiveType::Sphere;
        if (shape == "cylinder") return PrimitiveType::Cylinder;
        if (shape == "capsule") return PrimitiveType::Capsule;
        if (shape == "plane") return PrimitiveType::Plane;
        if (shape == "wedge") return PrimitiveType::Wedge;
        return PrimitiveType::Box;
    }
    static std::string defaultCollider(const std::string& shape) {
        if (shape == "box" || shape == "ramp" || shape == "plane") return "box";
        if (shape == "sphere") return "sphere";
        if (shape == "capsule") return "capsule";
        return "none";
    }

    Runtime& rt_;
    const CourseSpec& spec_;
    CourseError& error_;
    std::map<std::string, MaterialRef, std::less<>> materials_;
    std::vector<Pending> pending_;
    std::map<const GameObject*, std::map<std::string, GameObject*, std::less<>>> names_;
};

}  // namespace

bool buildCourse(Runtime& rt, const CourseSpec& plan, Transform& parent, CourseError& error) {
    // Everything is built under an inactive holder, so no component wakes before the whole course is
    // known to be good; a refused course is destroyed unwoken.
    GameObject& holder = rt.createObject("Course", &parent);
    holder.setActive(false);
    Builder b(rt, plan, error);
    bool ok = true;
    for (const CoursePiece& p : plan.pieces)
        if (!b.piece(p, holder.transform())) {
            ok = false;
            break;
        }
    if (ok) ok = b.resolve(holder);
    if (!ok) {
        rt.destroy(holder);
        return false;
    }
    holder.setActive(true);
    return true;
}

namespace {

// The index names files beside it (or beside it in data/ghosts), never a path that climbs out.
bool fileName(Checker& c, const json& j, const std::string& at, std::string& out) {
    if (!c.string(j, at, out)) return false;
    if (out.find('/') != std::string::npos || out.find('\\') != std::string::npos || out.starts_with("."))
        return c.fail(at, "expected a file name in this folder");
    return true;
}

bool ghostEntry(Checker& c, const json& j, const std::string& at, GhostEntry& out) {
    if (!c.object(j, at, {"name", "ghost"})) return false;
    for (const char* key : {"name", "ghost"})
        if (!j.contains(key)) return c.fail(at + "/" + key, "missing");
    if (!c.string(j["name"], at + "/name", out.name)) return false;
    return fileName(c, j["ghost"], at + "/ghost", out.ghost);
}

}  // namespace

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
    for (auto [key, list] : {std::pair{"classic", &index.classic}, std::pair{"difficult", &index.difficult}}) {
        std::string at = std::string("/") + key;
        if (!j.contains(key)) continue;
        const json& slots = j[key];
        if (!slots.is_array()) return c.fail(at, "expected a list of level slots"), std::nullopt;
        for (size_t i = 0; i < slots.size(); ++i) {
            std::string sat = at + "/" + std::to_string(i);
            if (!c.object(slots[i], sat, {"file", "timeLimit"})) return std::nullopt;
            CourseSlotEntry e;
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
        index.opponent = std::move(g);
    }
    return index;
}

float timeLimitFor(const std::vector<float>& measured, const std::vector<float>& indexLimits, int level) {
    const size_t i = size_t(level - 1);
    if (i < measured.size()) return measured[i];
    if (i < indexLimits.size() && indexLimits[i] > 0) return indexLimits[i];
    return kDefaultTimeLimit;
}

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
        if (!c.number(j["timeLimits"][i], "/timeLimits/" + std::to_string(i), 1, 3600, v)) return std::nullopt;
        limits.push_back(v);
    }
    return limits;
}

RR_DESCRIBE(CourseSlot, Component) {
    d.field("file", &CourseSlot::file)
        .field("label", &CourseSlot::label)
        .field("built", &CourseSlot::built)
        .field("failed", &CourseSlot::failed)
        .field("error", &CourseSlot::error)
        .ref("endPoint", &CourseSlot::endPoint)
        .ref("errorPanel", &CourseSlot::errorPanel)
        .ref("errorText", &CourseSlot::errorText);
}

RR_DESCRIBE(CourseErrorPanel, Component) { d.op("BackToMenu", &CourseErrorPanel::BackToMenu); }

void CourseErrorPanel::BackToMenu() {
    runtime().setTimeScale(1);
    runtime().scenes().loadScene(scene::kMenu);
}

void CourseSlot::onEnable() {
    if (built || failed) {
        if (failed) refuse(error);
        return;
    }
    if (file.empty()) {
        failed = true;
        error = "There is no course for " + label + " yet.";
        runtime().log().error(error);
        refuse(error);
        return;
    }
    CourseError err;
    std::optional<CourseSpec> plan;
    if (auto text = readDataFile(file))
        plan = parseCourse(*text, file, err);
    else
        err = {file, "", "cannot be read"};
    if (!plan || !buildCourse(runtime(), *plan, transform(), err)) {
        failed = true;
        error = err.message();
        runtime().log().error(fmt::format("{} is refused: {}", label, error));
        refuse(error);
        return;
    }
    built = true;
    if (endPoint) endPoint->transform().setPosition(plan->finish);
}

void CourseSlot::refuse(std::string message) {
    if (errorText) errorText->text = std::move(message);
    show(errorPanel, true);
    startRoutine(holdRun());
}

Routine CourseSlot::holdRun() {
    // The level manager is still setting up the run when the slot is activated; a frame later the
    // run is stopped: no countdown, no riding into the void, only the panel's way back.
    co_await nextFrame();
    if (LevelManager* lm = LevelManager::instance.get()) {
        lm->canFail = false;
        lm->canClear = false;
        show(lm->StartingCountdownPanel, false);
        show(lm->GameplayPanel, false);
    }
    show(errorPanel, true);
    runtime().setTimeScale(0);
}

}  // namespace rr::game

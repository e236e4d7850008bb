#include "game/scenes/course_builder.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>

#include <fmt/format.h>

#include "engine/core/runtime.h"
#include "engine/physics/collider.h"
#include "engine/physics/joints.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_world.h"
#include "game/scenes/stadium_build.h"
#include "game/world/environment.h"

namespace rr::game {

namespace {

constexpr float kRadToDeg = 57.2957795f;

class Builder {
public:
    Builder(Runtime& rt, const CourseSpec& plan, CourseError& error)
        : rt_(rt), spec_(plan), error_(error), theme_(courseThemeOf(plan.file)) {
        RenderWorld& world = rt.service<RenderWorld>();
        for (const CourseMaterial& m : plan.materials) {
            // Materials are per course so two courses may use one name for different looks.
            MaterialRef mat = world.createMaterial(plan.name + "/" + m.name, ShaderKind(m.shader), m.color);
            if (!m.texture.empty()) mat->setMainTexture(m.texture);
            themeMaterial(*mat, m.name, theme_);
            // Pieces of every size show their texture at one scale, laid on in metres; textured ground,
            // wood and stone are matte.
            if (!mat->mainTexture().empty()) {
                mat->setFloat("_WorldUV", 0.25f);
                mat->setFloat("_Specular", 0);
            }
            materials_.emplace(m.name, std::move(mat));
            insets_.emplace(m.name, kInsetStep * float(insets_.size()));
        }
    }

    CourseTheme theme() const { return theme_; }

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
            float inset = 0;
            if (auto it = insets_.find(p.material); it != insets_.end()) inset = it->second;
            MeshRef mesh = p.shape == "ramp"  ? rampLook(go.transform(), inset)
                           : p.shape == "box" ? insetBox(scale, inset)
                                              : Mesh::primitiveMesh(primitive(p.shape));
            go.addComponent<MeshRenderer>(std::move(mesh), mat);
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
            // The format checked the type and the field names against these same descriptions.
            const ClassDesc& desc = *ClassRegistry::find(c.type, kCourseComponent);
            Component& comp = desc.create(go);
            for (const auto& [key, value] : c.fields)
                if (!setField(comp, desc, key, value, c.place + "/fields/" + key)) return nullptr;
            for (const auto& [key, name] : c.materials) desc.field(key)->setMaterial(comp, materials_.find(name)->second);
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
    /// A ramp is drawn as the solid wedge a rider sees, not as its tilted slab: the slab's sides would
    /// lie in the very planes of the road's sides below the ground and flicker through them. The wedge
    /// keeps the slab's top face and stands on the level of its lower edge, with an upright face under
    /// the higher edge; it is made in the slab's own unit frame, so the collider stays the slab.
    static MeshRef rampLook(const Transform& slab, float inset) {
        const Mat4 toParent = Mat4::trs(slab.localPosition(), slab.localRotation(), slab.localScale());
        const Mat4 toSlab = toParent.inverse();
        Vec3 a0 = toParent.transformPoint({-0.5f, 0.5f, -0.5f}), a1 = toParent.transformPoint({0.5f, 0.5f, -0.5f});
        Vec3 b0 = toParent.transformPoint({-0.5f, 0.5f, 0.5f}), b1 = toParent.transformPoint({0.5f, 0.5f, 0.5f});
        // a is the low edge, b the high one.
        if (a0.y > b0.y) {
            std::swap(a0, b0);
            std::swap(a1, b1);
        }
        Vec3 c0{b0.x, a0.y, b0.z}, c1{b1.x, a1.y, b1.z};
        // The sides come in by the material's inset, like a box's.
        const float narrow = 1 - 2 * inset / std::max(slab.localScale().x, 4 * inset);
        auto in = [&](Vec3 p) {
            Vec3 q = toSlab.transformPoint(p);
            q.x *= narrow;
            return q;
        };
        auto mesh = std::make_shared<Mesh>();
        mesh->name = "Ramp";
        const Vec3 centre = (a0 + a1 + b0 + b1 + c0 + c1) / 6;
        // A face from its corners in the parent's frame, turned to face away from the wedge's middle.
        auto face = [&](std::vector<Vec3> c) {
            Vec3 n = cross(c[1] - c[0], c[2] - c[0]);
            Vec3 mid{};
            for (Vec3 p : c) mid += p;
            if (dot(n, mid / float(c.size()) - centre) < 0) n = -n;
            // Normals go into the slab's frame by the transpose of its placement (the inverse
            // transpose of the way back).
            const Mat4& t = toParent;
            Vec3 local = Vec3{t.at(0, 0) * n.x + t.at(1, 0) * n.y + t.at(2, 0) * n.z,
                              t.at(0, 1) * n.x + t.at(1, 1) * n.y + t.at(2, 1) * n.z,
                              t.at(0, 2) * n.x + t.at(1, 2) * n.y + t.at(2, 2) * n.z}
                             .normalized();
            std::vector<Vec3> q;
            for (Vec3 p : c) q.push_back(in(p));
            // The mesh winds each face to its normal, whatever order the corners come in.
            if (q.size() == 4) mesh->addQuad(q[0], q[1], q[2], q[3], local);
            else mesh->addTriangle({q[0], local, {0, 0}}, {q[1], local, {1, 0}}, {q[2], local, {0, 1}});
        };
        face({a0, a1, b1, b0});  // the riding surface
        face({b0, b1, c1, c0});  // the upright face under the high edge
        face({a0, a1, c1, c0});  // the bottom
        face({a0, b0, c0});      // the sides
        face({a1, b1, c1});
        return mesh;
    }

    /// A box drawn `inset` metres inside its own faces (and never less than half its size).
    static MeshRef insetBox(Vec3 size, float inset) {
        MeshRef box = Mesh::primitiveMesh(PrimitiveType::Box);
        if (inset <= 0) return box;
        for (Vertex& v : box->vertices)
            for (int a = 0; a < 3; ++a) v.position[a] *= std::max(0.5f, 1 - 2 * inset / std::max(size[a], 1e-3f));
        return box;
    }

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
    CourseTheme theme_;
    // Pieces of different looks often meet in one plane: a kicker as wide as the road it stands on, a
    // table-top sunk into it. Each material draws its pieces a few millimetres further inside their own
    // faces than the one before it, so two looks never share a plane and the depth test always has a
    // winner; pieces of one look draw the same pixels either way.
    static constexpr float kInsetStep = 0.004f;
    std::map<std::string, float, std::less<>> insets_;
    std::map<std::string, MaterialRef, std::less<>> materials_;
    std::vector<Pending> pending_;
    std::map<const GameObject*, std::map<std::string, GameObject*, std::less<>>> names_;
};

}  // namespace

namespace {

// The stretch the course's top-level pieces cover, and the lowest ground plane under it.
StadiumExtent sceneryExtent(const CourseSpec& plan) {
    StadiumExtent e{0, plan.finish.z, 0};
    bool ground = false;
    for (const CoursePiece& p : plan.pieces) {
        float half = p.shape == "plane" ? p.size.z * 5 : p.size.z * 0.5f;
        e.zMin = std::min(e.zMin, p.position.z - half);
        e.zMax = std::max(e.zMax, p.position.z + half);
        if (p.shape == "plane" && (!ground || p.position.y < e.floorY)) {
            e.floorY = p.position.y;
            ground = true;
        }
    }
    if (!ground) e.floorY = -8;
    return e;
}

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
    GameObject& stadium = buildStadium(rt, holder.transform(), sceneryExtent(plan), b.theme());
    // The grey world of one classic level keeps its stadium hidden until the colours come back.
    if (EnvironmentManager* env = EnvironmentManager::instance.get()) env->AdoptStadium(stadium);
    holder.setActive(true);
    return true;
}
}  // namespace rr::game

/*
 * Looks up fields and operations by name along a class's chain of bases, keeps the process-wide
 * list of described classes, and turns loosely typed values into the kind an operation or field
 * takes. A description enters the list through add, and later lookups scan that list under its
 * mutex. Conversion goes through convertArg, which answers with nothing when a value doesn't fit,
 * so the caller decides how to report it.
 */
#include "engine/core/reflect.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cstdlib>
#include <deque>
#include <mutex>

#include <fmt/format.h>

#include "engine/core/object.h"

namespace rr {

const FieldDesc* ClassDesc::field(std::string_view name) const {
    // The walk goes from this class up to the root, so a field declared again in a derived class
    // hides the base's field of that name.
    for (const ClassDesc* c = this; c; c = c->base_)
        for (auto& f : c->fields)
            if (f.name == name) return &f;
    return nullptr;
}

const OpDesc* ClassDesc::op(std::string_view name, bool hasArg) const {
    // One name can have two forms, one with an argument and one without. Each is matched
    // separately, so a class that declares only one form still inherits the other from its base.
    for (const ClassDesc* c = this; c; c = c->base_)
        for (auto& o : c->ops)
            if (o.name == name && (o.arg != ArgKind::None) == hasArg) return &o;
    return nullptr;
}

bool ClassDesc::hasOpNamed(std::string_view name) const {
    for (const ClassDesc* c = this; c; c = c->base_)
        for (auto& o : c->ops)
            if (o.name == name) return true;
    return false;
}

std::vector<const FieldDesc*> ClassDesc::allFields() const {
    std::vector<const FieldDesc*> out;
    // Hidden base entries are kept, so a name declared in both classes is listed twice, while
    // field() finds only the derived one.
    if (base_) out = base_->allFields();
    for (auto& f : fields) out.push_back(&f);
    return out;
}

std::vector<const OpDesc*> ClassDesc::allOps() const {
    std::vector<const OpDesc*> out;
    if (base_) out = base_->allOps();
    for (auto& o : ops) out.push_back(&o);
    return out;
}

bool ClassDesc::inCategory(std::string_view category) const {
    return std::find(categories.begin(), categories.end(), category) != categories.end();
}

namespace {
struct Registry {
    std::mutex mutex;
    std::deque<ClassDesc> classes;  // a deque keeps every description where it was put
};
// Never destroyed: descriptions are read until the very end, by objects that statics tear down.
Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}
}  // namespace

const ClassDesc& ClassRegistry::add(ClassDesc desc) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    for (const std::string& category : desc.categories) {
        // The check runs before the new entry is stored, otherwise the class would collide with
        // itself. The same name in two different categories is allowed.
        [[maybe_unused]] bool taken = std::any_of(r.classes.begin(), r.classes.end(), [&](const ClassDesc& c) {
            return c.name() == desc.name() && c.inCategory(category);
        });
        assert(!taken && "two classes of one name offered for one category");
    }
    return r.classes.emplace_back(std::move(desc));
}

const ClassDesc* ClassRegistry::find(std::string_view name, std::string_view category) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    for (const ClassDesc& c : r.classes)
        if (c.name() == name && c.inCategory(category)) return &c;
    return nullptr;
}

std::vector<const ClassDesc*> ClassRegistry::inCategory(std::string_view category) {
    Registry& r = registry();
    std::vector<const ClassDesc*> out;
    {
        std::lock_guard lock(r.mutex);
        for (const ClassDesc& c : r.classes)
            if (c.inCategory(category)) out.push_back(&c);
    }
    // Sorting needs no lock: the pointers are local to this call and the descriptions they lead to
    // stay in place.
    std::sort(out.begin(), out.end(), [](const ClassDesc* a, const ClassDesc* b) { return a->name() < b->name(); });
    return out;
}

const char* argKindName(ArgKind k) {
    switch (k) {
        case ArgKind::None: return "none";
        case ArgKind::Int: return "int";
        case ArgKind::Float: return "float";
        case ArgKind::Bool: return "bool";
        case ArgKind::String: return "string";
        case ArgKind::Object: return "object";
    }
    return "?";
}

std::string toString(const Value& v) {
    struct V {
        std::string operator()(std::monostate) const { return "none"; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(int i) const { return std::to_string(i); }
        // Formats with the fewest digits that read back as the same float: 0.1f gives "0.1", where
        // std::to_string would give "0.100000".
        std::string operator()(float f) const { return fmt::format("{}", f); }
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(Vec3 p) const { return fmt::format("({}, {}, {})", p.x, p.y, p.z); }
        // A handle whose object has been destroyed tests false, so it prints "null" like an empty
        // one.
        std::string operator()(const Ref<GameObject>& g) const { return g ? g->name : "null"; }
    };
    return std::visit(V{}, v);
}

namespace {
std::optional<double> parseNumber(const std::string& s) {
    // Without this test an empty string would pass as 0, because strtod then stops at the start,
    // which is also the end.
    if (s.empty()) return std::nullopt;
    char* end = nullptr;
    double d = std::strtod(s.c_str(), &end);
    // The whole text must be a number: "12" is accepted, "12px" is not.
    if (end != s.c_str() + s.size()) return std::nullopt;
    return d;
}
std::optional<double> numberOf(const Value& v) {
    if (auto* i = std::get_if<int>(&v)) return *i;
    if (auto* f = std::get_if<float>(&v)) return *f;
    if (auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
    if (auto* s = std::get_if<std::string>(&v)) return parseNumber(*s);
    return std::nullopt;
}
}  // namespace

std::optional<Value> convertArg(const Value& v, ArgKind kind) {
    switch (kind) {
        // Whatever value was passed is dropped, so this case can't fail.
        case ArgKind::None: return Value{};
        case ArgKind::Int: {
            if (auto* i = std::get_if<int>(&v)) return *i;
            auto n = numberOf(v);
            // Only whole numbers pass, with no rounding: 2.0f and "2" become 2, while 2.5f and
            // "2.5" are refused.
            if (!n || *n != double(int(*n))) return std::nullopt;
            return int(*n);
        }
        case ArgKind::Float: {
            auto n = numberOf(v);
            if (!n) return std::nullopt;
            return float(*n);
        }
        case ArgKind::Bool: {
            if (auto* b = std::get_if<bool>(&v)) return *b;
            // Text must be exactly "true" or "false". The string "1" is refused although the int 1
            // means true, and floats are refused altogether.
            if (auto* s = std::get_if<std::string>(&v)) {
                if (*s == "true") return true;
                if (*s == "false") return false;
                return std::nullopt;
            }
            if (auto* i = std::get_if<int>(&v)) return *i != 0;
            return std::nullopt;
        }
        case ArgKind::String:
            // An absent value is refused here, as toString would otherwise turn it into the text
            // "none".
            if (std::holds_alternative<std::monostate>(v)) return std::nullopt;
            return toString(v);
        case ArgKind::Object:
            // Only a handle fits, though it may be an empty one; a string is not looked up as an
            // object's name.
            if (std::holds_alternative<Ref<GameObject>>(v)) return v;
            return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace rr

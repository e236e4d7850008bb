/*
 * Writes the object tree, an object's fields, the log and the preferences as plain text. The dump
 * functions take the output stream from their caller and only read the game's state. Values pass
 * through `shown`, which quotes strings and evens out negative zeros, and `escaped` keeps line
 * breaks inside a string from splitting an entry. The tree is written by dumpObject, which calls
 * itself for the children one level deeper.
 */
#include "app/script/dump.h"

#include <fmt/format.h>

namespace rr::app::script {

namespace {

// A line break becomes the two characters \n, and quotes and backslashes get a backslash in front,
// so the closing quote stays unambiguous.
std::string escaped(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\n') out += "\\n";
        else if (c == '"' || c == '\\') out += {'\\', c};
        else out += c;
    }
    return out;
}

std::string shown(const Value& v) {
    if (auto* s = std::get_if<std::string>(&v)) return fmt::format("\"{}\"", escaped(*s));
    // Rotations can report -0; print it as 0 so dumps do not differ by a sign bit.
    if (auto* p = std::get_if<Vec3>(&v)) return toString(Value(Vec3{p->x + 0.0f, p->y + 0.0f, p->z + 0.0f}));
    // Adding 0.0f turns -0 into 0 and leaves other numbers unchanged.
    if (auto* f = std::get_if<float>(&v)) return toString(Value(*f + 0.0f));
    return toString(v);
}

void dumpObject(const GameObject& go, int depth, std::ostream& out) {
    std::string line(size_t(depth) * 2, ' ');
    line += go.name;
    // Marks the object's own flag only; children of an inactive parent carry no mark unless they
    // are off themselves.
    if (!go.activeSelf()) line += " (inactive)";
    std::string comps;
    for (auto& c : go.components()) comps += (comps.empty() ? "" : ", ") + c->className();
    if (!comps.empty()) line += " [" + comps + "]";
    out << line << '\n';
    for (const GameObject* child : go.transform().children()) dumpObject(*child, depth + 1, out);
}

}  // namespace

void dumpTree(Runtime& rt, std::ostream& out) {
    Scene& active = rt.scenes().activeScene();
    out << fmt::format("scene {} \"{}\"\n", active.buildIndex(), active.name());
    for (const GameObject* r : active.roots()) dumpObject(*r, 1, out);
    Scene& persistent = rt.scenes().persistentScene();
    // The heading is left out when nothing survives scene loads.
    if (!persistent.roots().empty()) {
        out << "surviving scene loads\n";
        for (const GameObject* r : persistent.roots()) dumpObject(*r, 1, out);
    }
}

void dumpFields(Runtime& rt, const GameObject& go, std::ostream& out) {
    out << go.path() << '\n';
    // A fixed list gives a fixed order; a property that readField does not return is skipped
    // without a line.
    for (const char* f : {"name", "tag", "layer", "activeSelf", "activeInHierarchy", "position", "localPosition",
                          "eulerAngles", "localScale"})
        if (auto v = rt.readField(go, f)) out << fmt::format("  {} = {}\n", f, shown(*v));
    for (auto& c : go.components()) {
        out << "  " << c->className() << '\n';
        for (const FieldDesc* f : c->classDesc().allFields())
            out << fmt::format("    {} = {}\n", f->name, shown(f->get(*c)));
    }
}

void dumpLog(const Log& log, std::ostream& out) {
    for (auto& e : log.entries()) {
        const char* level = e.level == LogLevel::Error ? "error" : e.level == LogLevel::Warning ? "warning" : "info";
        out << fmt::format("[frame {}] {}: {}\n", e.frame, level, e.text);
    }
}

void dumpPrefs(const platform::PreferenceStore& store, std::ostream& out) {
    for (auto& [key, entry] : store.entries()) {
        if (auto* i = std::get_if<int32_t>(&entry)) out << fmt::format("{} = {}\n", key, *i);
        else out << fmt::format("{} = \"{}\"\n", key, escaped(std::get<std::string>(entry)));
    }
}

}  // namespace rr::app::script

// The expectation forms of the script language: each reads one thing from the running game and
// compares it with what the script expects.
#include <fmt/format.h>

#include "app/script/language.h"
#include "app/script/sound_watch.h"

namespace rr::app::script {

namespace {

std::string inQuotes(const std::string& s) { return fmt::format("\"{}\"", s); }

// Lists the described fields of the object's components for the error message, so a mistyped name
// can be corrected from the report.
std::string fieldNames(const GameObject& go) {
    std::string names;
    for (auto& c : go.components())
        for (const FieldDesc* f : c->classDesc().allFields()) names += (names.empty() ? "" : ", ") + f->name;
    return names.empty() ? "none besides the object's own" : names;
}

}  // namespace

namespace {

// Returns nothing when no such field is found and leaves the error to the caller. Once a live
// component of the named class is found, it alone decides: a field it lacks is not looked for
// elsewhere. If no class matches, the whole name, dot included, goes to readField.
std::optional<Value> lookUpField(Context& ctx, const GameObject& go, std::string_view name) {
    // "Image.enabled" picks the component of that class when several on the object share a field name.
    if (size_t dot = name.find('.'); dot != std::string_view::npos) {
        std::string_view cls = name.substr(0, dot), field = name.substr(dot + 1);
        for (auto& c : go.components())
            if (c->alive() && c->className() == cls) {
                if (const FieldDesc* f = c->classDesc().field(field)) return f->get(*c);
                return std::nullopt;
            }
    }
    return ctx.rt().readField(go, name);
}

}  // namespace

// Tries the full name first and the axis form second, so a field whose own name ends like an axis
// wins. For "velocity.y" the first look finds no class "velocity"; the last two characters are
// then dropped and "velocity" is read as a Vec3. "Body.velocity.y" works the same way, with
// "Body.velocity" as the second look. The size test keeps a name before the dot.
Value readFieldOrThrow(Context& ctx, GameObject& go, const std::string& name) {
    if (auto v = lookUpField(ctx, go, name)) return *v;
    // One axis of a vector field: "velocity.y".
    if (name.size() > 2 && name[name.size() - 2] == '.') {
        if (auto v = lookUpField(ctx, go, std::string_view(name).substr(0, name.size() - 2)))
            if (auto* p = std::get_if<Vec3>(&*v)) {
                // Any other letter falls through to the error below.
                char axis = name.back();
                if (axis == 'x') return p->x;
                if (axis == 'y') return p->y;
                if (axis == 'z') return p->z;
            }
    }
    throw LineError(fmt::format("'{}' has no field '{}' (its components expose: {})", go.path(), name,
                                fieldNames(go)));
}

// A stored entry keeps its own kind. A missing key has none, so the expected text chooses: against
// "5" it reads as the number 0, against "abc" as an empty string. This lets a comparison with a
// number work before the game has written the key.
Value readPref(Context& ctx, const std::string& key, const std::string& expected) {
    auto& store = ctx.prefs();
    for (auto& [k, e] : store.entries()) {
        if (k != key) continue;
        if (auto* i = std::get_if<int32_t>(&e)) return Value(int(*i));
        return Value(std::get<std::string>(e));
    }
    return parseNumber(expected) ? Value(0) : Value(std::string());
}

void addStandardConditions(Language& lang) {
    lang.addCondition("field", [](Args& a) -> Condition {
        Token path = a.next("an object path");
        Token name = a.next("a field name");
        CompareOp op = a.op();
        Token value = a.next("a value");
        a.end();
        return [=](Context& ctx) {
            // The object is found anew at each evaluation, so `until` notices one that is created
            // or replaced between frames.
            GameObject& go = ctx.object(path);
            return compareValue(readFieldOrThrow(ctx, go, ctx.text(name)), op, ctx.text(value));
        };
    });

    lang.addCondition("prefs", [](Args& a) -> Condition {
        Token key = a.next("a preference key");
        CompareOp op = a.op();
        Token value = a.next("a value");
        a.end();
        return [=](Context& ctx) {
            // Resolved once, since the same text serves as the hint for a missing key and as the
            // side to compare with.
            std::string want = ctx.text(value);
            return compareValue(readPref(ctx, ctx.text(key), want), op, want);
        };
    });

    // Builds both parsers from one body. They test the object's own flag only: an object that is
    // on beneath an inactive parent is `active` but not `visible`.
    auto activeFlag = [](bool wantActive) {
        return [wantActive](Args& a) -> Condition {
            Token path = a.next("an object path");
            a.end();
            return [=](Context& ctx) {
                bool active = ctx.object(path).activeSelf();
                return Outcome{active == wantActive, wantActive ? "active" : "inactive", active ? "active" : "inactive"};
            };
        };
    };
    lang.addCondition("active", activeFlag(true));
    lang.addCondition("inactive", activeFlag(false));

    lang.addCondition("visible", [](Args& a) -> Condition {
        Token path = a.next("an object path");
        a.end();
        return [=](Context& ctx) {
            GameObject& go = ctx.object(path);
            if (go.activeInHierarchy()) return Outcome{true, "visible", "visible"};
            const GameObject* off = &go;
            // Climbs to the root and overwrites `off` at each inactive object, so the report names
            // the topmost one. If both Canvas and its child Button are off, Canvas is named, since
            // turning Button on alone would show nothing.
            for (const GameObject* g = &go; g; g = g->transform().parent() ? &g->transform().parent()->gameObject() : nullptr)
                if (!g->activeSelf()) off = g;
            return Outcome{false, "visible", fmt::format("hidden ('{}' is inactive)", off->path())};
        };
    });

    lang.addCondition("text", [](Args& a) -> Condition {
        Token path = a.next("an object path");
        CompareOp op = a.op();
        Token value = a.next("a text");
        a.end();
        return [=](Context& ctx) {
            GameObject& go = ctx.object(path);
            auto v = ctx.rt().readField(go, "text");
            auto* s = v ? std::get_if<std::string>(&*v) : nullptr;
            if (!s) throw LineError(fmt::format("'{}' has no text component", go.path()));
            // Text that reads as a number on both sides is compared as a number, so a label "10"
            // equals "10.0".
            Outcome o = compareValue(*v, op, ctx.text(value));
            // The report is rewritten with quotes on both sides, so leading, trailing or missing
            // characters can be seen.
            o.expected = fmt::format("{} {}", compareOpText(op), inQuotes(ctx.text(value)));
            o.actual = inQuotes(*s);
            return o;
        };
    });

    lang.addCondition("timescale", [](Args& a) -> Condition {
        CompareOp op = a.op();
        Token value = a.number("a time scale");
        a.end();
        return [=](Context& ctx) {
            // Passing a float selects the float rule of numbersEqual.
            return compareValue(Value(float(ctx.rt().time().timeScale)), op, ctx.text(value));
        };
    });

    lang.addCondition("scene", [](Args& a) -> Condition {
        CompareOp op = a.op();
        // The lower limit is -1, where `load` starts at 0, so a script can also test for an active
        // index of -1.
        Token value = a.integer("a build index", -1, 1000000);
        a.end();
        return [=](Context& ctx) {
            return compareValue(Value(ctx.rt().scenes().activeBuildIndex()), op, ctx.text(value));
        };
    });

    lang.addCondition("log", [](Args& a) -> Condition {
        a.word("the log test", {"contains"});
        Token value = a.next("a text");
        a.end();
        return [=](Context& ctx) {
            std::string want = ctx.text(value);
            const Log& log = ctx.rt().log();
            // No mark is kept here as for `sound`: a line that has been found once can satisfy a
            // later look too.
            bool found = log.contains(want);
            return Outcome{found, "a log line containing " + inQuotes(want),
                           found ? "found" : fmt::format("none among {} lines", log.entries().size())};
        };
    });

    // Every look at effect N moves its mark, so `until sound N` waits for a play it has not seen yet.
    lang.addCondition("sound", [](Args& a) -> Condition {
        Token index = a.integer("an effect number", 0, 1000);
        a.end();
        return [=](Context& ctx) {
            int n = int(ctx.integer(index, "an effect number", 0, 1000));
            auto& watch = ctx.rt().service<SoundWatch>();
            // Sampling comes first so that the counts include what has played up to now. The mark
            // moves last, because both the count and the list of other effects are read against
            // the old one.
            watch.sample();
            int times = watch.playedSinceMark(n);
            std::string played;
            // Collects the effects that did play, so a failure shows whether a different number
            // was heard.
            for (int i : watch.effectsSinceMark()) played += (played.empty() ? "" : ", ") + std::to_string(i);
            watch.mark(n);
            return Outcome{times > 0, fmt::format("effect {} played since the last expect sound {}", n, n),
                           times > 0 ? fmt::format("played {} times", times)
                                     : fmt::format("not played (played: {})", played.empty() ? "none" : played)};
        };
    });
}

}  // namespace rr::app::script

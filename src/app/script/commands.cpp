// The commands of the script language that the engine and the session serve.
#include <cctype>
#include <chrono>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "app/autopilot/autopilot.h"
#include "app/script/dump.h"
#include "app/script/language.h"
#include "engine/ui/ui_system.h"
#include "game/services/fire_base_remote_config.h"

namespace rr::app::script {

namespace {

// Fits a 32-bit int, so casting an accepted frame count to int in `frames` loses nothing.
constexpr long long kMaxFrames = 100'000'000;
// The longest wait a line may ask for, a day: its frames must be countable (at a thousand frames a
// second still under kMaxFrames).
constexpr double kMaxSeconds = 86400;
// How far the wall clock may be moved at once, a century, and from 1970 at all: well inside the
// nanoseconds it counts.
constexpr double kMaxClockStep = 100 * 365.25 * 86400;
// About 7.89e9 seconds, against the roughly 9.22e9 (292 years) that a signed 64-bit count of
// nanoseconds can hold.
constexpr double kClockReach = 250 * 365.25 * 86400;

/// An operation's argument as written: text in quotes stays text; otherwise true/false, whole numbers
/// and numbers take their kinds, and the operation's own kind converts from there.
Value argumentValue(const std::string& text, bool quoted) {
    // Must come first: a quoted "true" or "12" has to reach the operation as text, not as a
    // boolean or an int.
    if (quoted) return text;
    if (text == "true") return true;
    if (text == "false") return false;
    // A whole number outside the int range is not refused here. 3000000000 fails this test, goes
    // on to the number test below and becomes a float.
    if (auto i = parseInteger(text); i && *i >= std::numeric_limits<int>::min() && *i <= std::numeric_limits<int>::max())
        return int(*i);
    // Narrowing to float keeps about seven significant digits, so longer decimals arrive rounded.
    if (auto d = parseNumber(text)) return float(*d);
    return text;
}

/// Runs frames until `c` holds, checking before the first; the last outcome when the time runs out.
void runUntil(Context& ctx, const Condition& c, double seconds) {
    // The expected text here is reported only if the condition never returned an outcome, which
    // happens when its object was missing at every look.
    Outcome last{false, "the condition to hold", ""};
    auto holds = [&] {
        try {
            last = c(ctx);
        } catch (const MissingObject& e) {
            // Only MissingObject is caught. An unknown field name raises a LineError, which ends
            // the wait at once instead of using up the timeout.
            last.actual = e.what();  // the object may appear later (a panel that a routine creates)
            return false;
        }
        return last.holds;
    };
    if (holds()) return;
    // The time limit is turned into a number of frames, so the wait is measured in game frames and
    // not by the wall clock. With n frames the condition is looked at up to n + 1 times.
    for (int i = 0, n = ctx.session.framesFor(seconds); i < n; ++i) {
        ctx.session.frame();
        if (holds()) return;
    }
    throw ExpectationFailed{fmt::format("{} within {} s", last.expected, seconds), last.actual};
}

// Finds the holder afresh at each use and turns a missing one into an error on the script line, so
// callers can use the reference without a null test. Don't keep the reference from one step to the
// next.
game::FireBaseRemoteConfig& remoteHolder() {
    if (auto* h = game::FireBaseRemoteConfig::instance.get()) return *h;
    throw LineError("no remote-configuration holder is loaded");
}

// Looks at the condition exactly once and runs no frame. Unlike runUntil, it lets MissingObject
// through, so an object that does not exist yet fails the line. The condition is captured by value
// because the step runs after the parse has returned.
Step parseExpect(Args& a, const Language& lang) {
    Condition c = lang.parseCondition(a);
    return [c](Context& ctx) {
        Outcome o = c(ctx);
        if (!o.holds) throw ExpectationFailed{o.expected, o.actual};
    };
}

}  // namespace

// Each command is registered as a parser that takes its words from Args in order, calls end() to
// refuse leftovers, and returns a Step that does the work later. Mistakes visible in the written
// line are raised while parsing. A token may hold variables whose text is known only from the
// Context, so steps convert their tokens again and repeat the same limits; change both places
// together. Steps capture tokens by value because they outlive the parser call.
void addStandardCommands(Language& lang) {
    // ---- time
    lang.addCommand("frames", [](Args& a, const Language&) -> Step {
        Token n = a.integer("a frame count", 0, kMaxFrames);
        a.end();
        return [n](Context& ctx) { ctx.session.frames(int(ctx.integer(n, "a frame count", 0, kMaxFrames))); };
    });
    lang.addCommand("wait", [](Args& a, const Language&) -> Step {
        Token s = a.number("seconds", 0, kMaxSeconds);
        a.end();
        return [s](Context& ctx) { ctx.session.seconds(ctx.number(s, "seconds", 0, kMaxSeconds)); };
    });
    lang.addCommand("until", [](Args& a, const Language& lang) -> Step {
        // Taken off the end of the line before the condition is parsed: the conditions call end()
        // after their own words and would refuse a leftover `timeout 5`.
        std::optional<Token> timeout = a.takeTrailing("timeout");
        // Checked before the run, as every number written out on a line.
        if (timeout) Args({*timeout}).number("the timeout in seconds", 0, kMaxSeconds);
        Condition c = lang.parseCondition(a);
        return [c, timeout](Context& ctx) {
            // Without a timeout on the line the wait gives up after 60 seconds of frames.
            double seconds = timeout ? ctx.number(*timeout, "the timeout in seconds", 0, kMaxSeconds) : 60.0;
            runUntil(ctx, c, seconds);
        };
    });

    // ---- scenes
    lang.addCommand("load", [](Args& a, const Language&) -> Step {
        Token n = a.integer("a build index", 0, 1000000);
        a.end();
        return [n](Context& ctx) {
            int index = int(ctx.integer(n, "a build index", 0, 1000000));
            // The limits above only bound the number; whether the build has such a scene is known
            // from the session when the step runs.
            if (!ctx.session.load(index)) throw LineError(fmt::format("scene {} is not in the build", index));
        };
    });

    // ---- input
    lang.addCommand("key", [](Args& a, const Language&) -> Step {
        std::string action = a.word("the key action", {"down", "up", "press"});
        Token name = a.next("a key (A to Z, 0 to 9, Space, Escape, Enter, Up, LeftShift, F1 ...)");
        // A key written out is checked while parsing. One that contains variables has no final
        // name yet, so the step makes the same check on the resolved text.
        if (!name.hasVariables() && !keyNamed(name.raw()))
            throw LineError(fmt::format("'{}' is not a key: use a letter, a digit, Space, Escape, Enter, Tab, "
                                        "Backspace, Up, Down, Left, Right, LeftShift, LeftCtrl, LeftAlt, F1 to F12",
                                        name.raw()));
        a.end();
        return [action, name](Context& ctx) {
            auto key = keyNamed(ctx.text(name));
            if (!key) throw LineError(fmt::format("'{}' is not a key", ctx.text(name)));
            Input& in = ctx.rt().input();
            // `down` and `up` only change the key's state and run no frame; a script holds a key
            // by putting `frames` or `wait` between them. `press` is the form that advances the
            // game by itself.
            if (action == "down") in.setKey(*key, true);
            else if (action == "up") in.setKey(*key, false);
            else {
                // Held through one frame, so both the press and the hold are seen; released in the next.
                in.setKey(*key, true);
                ctx.session.frame();
                in.setKey(*key, false);
            }
        };
    });
    lang.addCommand("touch", [](Args& a, const Language&) -> Step {
        std::string action = a.word("the touch action", {"down", "move", "up"});
        // Declarators are evaluated from left to right, so x takes the first word and y the
        // second.
        Token x = a.number("x"), y = a.number("y");
        a.end();
        return [=](Context& ctx) {
            Vec2 p{float(ctx.number(x, "x")), float(ctx.number(y, "y"))};
            // Each action uses touch 0, so a script drives a single finger. No frame runs here: a
            // drag needs `frames` or `wait` lines between down, move and up for the game to see
            // the steps.
            Input& in = ctx.rt().input();
            if (action == "down") in.touchDown(0, p);
            else if (action == "move") in.touchMove(0, p);
            else in.touchUp(0, p);
        };
    });
    lang.addCommand("tap", [](Args& a, const Language&) -> Step {
        Token path = a.next("an object path");
        a.end();
        return [path](Context& ctx) {
            // The click goes to the UI system for this object and not through Input, so the
            // command needs no screen position and runs no frame of its own.
            GameObject& go = ctx.object(path);
            // A control the player could not press is the game's state, not a bad line.
            if (auto r = ctx.rt().service<ui::UiSystem>().click(Ref<GameObject>(&go)); !r)
                throw ExpectationFailed{fmt::format("an active, interactable control at '{}'", go.path()), r.error};
        };
    });
    lang.addCommand("focus", [](Args& a, const Language&) -> Step {
        bool gained = a.word("the focus change", {"lost", "gained"}) == "gained";
        a.end();
        return [gained](Context& ctx) { ctx.rt().setFocus(gained); };
    });

    // ---- operations
    lang.addCommand("call", [](Args& a, const Language&) -> Step {
        Token path = a.next("an object path");
        Token op = a.next("an operation name");
        // Stays empty when the line ends after the operation name, and the call then gets no value
        // at all, which differs from passing an empty text.
        std::optional<Token> arg;
        if (!a.empty()) arg = a.next("an argument");
        a.end();
        return [=](Context& ctx) {
            GameObject& go = ctx.object(path);
            std::optional<Value> v;
            // The token's quoted flag decides the kind: `call Door Open 5` passes the int 5, while
            // "5" in quotes passes text.
            if (arg) v = argumentValue(ctx.text(*arg), arg->quoted);
            // Remembers the log's length so that a failed call reports only a line it added
            // itself. With 12 entries before and 13 after, the last one explains the failure; with
            // 12 still, quoting it would blame an unrelated older message, so a general text is
            // used.
            size_t before = ctx.rt().log().entries().size();
            if (!ctx.rt().call(go, ctx.text(op), v)) {
                auto& entries = ctx.rt().log().entries();
                throw LineError(entries.size() > before ? entries.back().text
                                                        : fmt::format("'{}' cannot run '{}'", go.path(), ctx.text(op)));
            }
        };
    });

    // ---- values
    lang.addCommand("let", [](Args& a, const Language&) -> Step {
        const Token& nameTok = a.next("a value name");
        std::string name = nameTok.raw();
        // The name is fixed while parsing, so quotes and variables are refused: a script cannot
        // compute which value it sets. A leading digit is accepted.
        bool valid = !name.empty() && !nameTok.quoted && !nameTok.hasVariables();
        // The cast matters: std::isalnum is undefined for negative values, which a plain char can
        // hold for bytes above 127.
        for (char c : name) valid = valid && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
        if (!valid) throw LineError(fmt::format("'{}' is not a value name (letters, digits and _)", name));
        std::string source = a.word("the value's source", {"prefs", "field"});
        if (source == "prefs") {
            Token key = a.next("a preference key");
            a.end();
            // The "0" is not a value to compare with; it makes readPref answer a missing key with
            // the number 0, so the variable becomes "0" and not an empty text.
            return [=](Context& ctx) { ctx.vars[name] = toString(readPref(ctx, ctx.text(key), "0")); };
        }
        Token path = a.next("an object path");
        Token field = a.next("a field name");
        a.end();
        return [=](Context& ctx) {
            // Variables hold text, so a number read here is formatted now and parsed again where a
            // later line uses it.
            ctx.vars[name] = toString(readFieldOrThrow(ctx, ctx.object(path), ctx.text(field)));
        };
    });

    lang.addCommand("expect", parseExpect);

    lang.addCommand("dump", [](Args& a, const Language&) -> Step {
        std::string what = a.word("what to dump", {"prefs", "tree", "log", "fields"});
        // The one form of `dump` that takes a further word; the others must end after the name of
        // what to dump.
        if (what == "fields") {
            Token path = a.next("an object path");
            a.end();
            return [path](Context& ctx) { dumpFields(ctx.rt(), ctx.object(path), ctx.out); };
        }
        a.end();
        if (what == "tree") return [](Context& ctx) { dumpTree(ctx.rt(), ctx.out); };
        if (what == "log") return [](Context& ctx) { dumpLog(ctx.rt().log(), ctx.out); };
        return [](Context& ctx) { dumpPrefs(ctx.prefs(), ctx.out); };
    });

    // ---- the outside world
    lang.addCommand("prefs", [](Args& a, const Language&) -> Step {
        std::string action = a.word("the preference action", {"set", "delete", "clear"});
        if (action == "clear") {
            a.end();
            return [](Context& ctx) { ctx.prefs().deleteAll(); };
        }
        Token key = a.next("a preference key");
        if (action == "delete") {
            a.end();
            return [key](Context& ctx) { ctx.prefs().deleteKey(ctx.text(key)); };
        }
        std::string type = a.word("the preference type", {"int", "string"});
        // The store keeps 32-bit integers, so 2147483648 is refused here instead of wrapping to a
        // negative number in the cast below.
        constexpr long long lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
        // The type word decides how the value is checked and which setter runs. `int 5` stores a
        // number and `string 5` stores the text "5", and readPref gives each back in its own kind.
        Token value = type == "int" ? a.integer("an integer", lo, hi) : a.next("a text");
        a.end();
        if (type == "int")
            return [=](Context& ctx) {
                ctx.prefs().setInt(ctx.text(key), int32_t(ctx.integer(value, "an integer", lo, hi)));
            };
        return [=](Context& ctx) { ctx.prefs().setString(ctx.text(key), ctx.text(value)); };
    });

    lang.addCommand("device", [](Args& a, const Language&) -> Step {
        std::string what = a.word("the device fact", {"net", "memory-mb", "screen"});
        if (what == "net") {
            std::string net = a.word("the network", {"none", "wifi", "carrier"});
            a.end();
            using platform::NetworkReachability;
            // The last branch can stand for carrier because the word was limited to the three
            // names above.
            NetworkReachability n = net == "none"   ? NetworkReachability::NotReachable
                                    : net == "wifi" ? NetworkReachability::ViaWifi
                                                    : NetworkReachability::ViaCarrier;
            return [n](Context& ctx) { ctx.session.reachability().set(n); };
        }
        if (what == "memory-mb") {
            Token mb = a.integer("megabytes", 1, 1 << 24);
            a.end();
            return [mb](Context& ctx) { ctx.rt().device().memoryMb = int(ctx.integer(mb, "megabytes", 1, 1 << 24)); };
        }
        Token w = a.integer("the width", 1, 100000), h = a.integer("the height", 1, 100000);
        // Parsed without limits because the rule is "above 0", which the step checks itself.
        Token dpi = a.number("the dpi");
        a.end();
        return [=](Context& ctx) {
            DeviceInfo& d = ctx.rt().device();
            double density = ctx.number(dpi, "the dpi");
            // Checked before the first field is written, so a refused dpi leaves the device's
            // screen facts as they were.
            if (density <= 0) throw LineError("the dpi must be above 0");
            d.screenWidth = int(ctx.integer(w, "the width", 1, 100000));
            d.screenHeight = int(ctx.integer(h, "the height", 1, 100000));
            d.dpi = float(density);
        };
    });

    lang.addCommand("clock", [](Args& a, const Language&) -> Step {
        std::string action = a.word("the clock action", {"set", "advance"});
        if (action == "set") {
            Token time = a.next("an ISO-8601 time");
            if (!time.hasVariables() && !WallClock::parseIso8601(time.raw()))
                throw LineError(fmt::format("'{}' is not an ISO-8601 time (2026-12-23T10:00:00Z)", time.raw()));
            a.end();
            return [time](Context& ctx) {
                auto t = WallClock::parseIso8601(ctx.text(time));
                if (!t) throw LineError(fmt::format("'{}' is not an ISO-8601 time", ctx.text(time)));
                ctx.rt().clock().set(*t);
            };
        }
        Token s = a.number("seconds", -kMaxClockStep, kMaxClockStep);
        a.end();
        return [s](Context& ctx) {
            // Negative steps are allowed and move the clock back.
            const double step = ctx.number(s, "seconds", -kMaxClockStep, kMaxClockStep);
            const auto since1970 = std::chrono::duration<double>(ctx.rt().clock().now().time_since_epoch());
            // The single-step limit alone would let repeated lines add up. From 2026, about 56
            // years after 1970, one advance of a century reaches 156 and passes; a second would
            // reach 256 and is refused before the clock moves. The absolute value applies the same
            // limit to times before 1970.
            if (std::abs(since1970.count() + step) > kClockReach)
                throw LineError("the clock would move more than 250 years away from 1970");
            ctx.rt().clock().advance(step);
        };
    });

    // Forms of the language that arrive with later parts of the game.
    lang.addCommand("remote", [](Args& a, const Language&) -> Step {
        // The three actions act at different places: `set` changes the simulated service, `field`
        // writes straight into the loaded holder, and `fetch` has the holder ask for its values.
        std::string action = a.word("the remote action", {"set", "field", "fetch"});
        if (action == "fetch") {
            a.end();
            // The answer reaches the holder in the next frame, as the service's callbacks would.
            return [](Context&) { remoteHolder().CheckRemoteConfigValues(); };
        }
        Token key = a.next("a remote key");
        Token value = a.next("a value");
        a.end();
        if (action == "set")
            return [=](Context& ctx) {
                // Null when the session's values come from another source; the line is then
                // refused, naming that source if the options give one.
                auto* sim = ctx.session.simulatedRemoteConfig();
                if (!sim)
                    throw LineError(fmt::format("remote set is refused: remote configuration comes from {}",
                                                ctx.session.options().remoteConfigSource.value_or("a source")));
                sim->setValue(ctx.text(key), ctx.text(value));
            };
        return [=](Context& ctx) {
            auto& h = remoteHolder();
            std::string name = ctx.text(key);
            // The table pairs each name with a pointer to the holder's member, so a key listed
            // there works here without further code. Names must match exactly, and an unknown one
            // is an error rather than a new entry.
            for (const auto& k : game::FireBaseRemoteConfig::keys())
                if (name == k.name) {
                    h.*k.field = ctx.text(value);
                    return;
                }
            throw LineError(fmt::format("'{}' is not a remote value of the game", name));
        };
    });
    lang.addCommand("autopilot", [](Args& a, const Language&) -> Step {
        bool on = a.word("the autopilot switch", {"on", "off"}) == "on";
        a.end();
        return [on](Context& ctx) { ctx.rt().service<Autopilot>().setEnabled(on); };
    });
    lang.addCommand("screenshot", [](Args& a, const Language&) -> Step {
        Token path = a.next("a file for the picture");
        a.end();
        return [path](Context& ctx) {
            // The callback can be unset, so it is tested before the path's text is resolved or any
            // picture is asked for.
            if (!ctx.screenshot) throw LineError("screenshot needs --window");
            ctx.screenshot(ctx.text(path));
        };
    });
}

}  // namespace rr::app::script

#pragma once
#include <functional>
#include <initializer_list>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/script/compare.h"
#include "app/script/tokens.h"
#include "app/session.h"

namespace rr::app::script {

/// Larger than any number a line means; the bounds of a number with no range of its own.
inline constexpr double kHuge = 1e300;

/// An expectation that did not hold: the script stops with exit 1.
struct ExpectationFailed {
    std::string expected;
    std::string actual;
};

/// What a running line works on: the session, the values stored with `let`, and standard output.
class Context {
public:
    Context(GameSession& session, std::ostream& out) : session(session), out(out) {}

    GameSession& session;
    std::ostream& out;
    Variables vars;
    /// Writes the picture of the current frame; empty in a run without a window.
    std::function<void(const std::string& path)> screenshot;

    Runtime& rt() const { return session.runtime(); }
    std::string text(const Token& t) const { return t.resolve(vars); }
    /// The token as a number within `min`..`max`; a LineError otherwise.
    double number(const Token& t, std::string_view what, double min = -kHuge, double max = kHuge) const;
    long long integer(const Token& t, std::string_view what, long long min, long long max) const;
    /// The object at a path from its scene root, or with a name unique among the loaded objects.
    GameObject& object(const Token& path) const;
    platform::PreferenceStore& prefs() const { return session.prefs(); }
};

/// A cursor over the tokens of one line, for the parsers of commands and expectations. Every check it
/// can make before the run (a missing word, a keyword out of its set, a number that is not one) it
/// makes at once, so a malformed script stops before its first frame.
class Args {
public:
    explicit Args(std::vector<Token> tokens, size_t start = 0) : tokens_(std::move(tokens)), pos_(start) {}

    bool empty() const { return pos_ >= tokens_.size(); }
    size_t left() const { return tokens_.size() - pos_; }
    const Token* peek() const { return empty() ? nullptr : &tokens_[pos_]; }
    /// True (and consumed) when the next token is the unquoted word `w`.
    bool accept(std::string_view w);
    const Token& next(std::string_view what);
    /// The next token, which must be one of `choices` as written (no `$NAME`).
    std::string word(std::string_view what, std::initializer_list<std::string_view> choices);
    /// The next token, checked now as a number within `min`..`max` when it holds no `$NAME`.
    const Token& number(std::string_view what, double min = -kHuge, double max = kHuge);
    const Token& integer(std::string_view what, long long min, long long max);
    CompareOp op();
    /// Removes a trailing `WORD VALUE` pair and returns its value, when the line ends with one.
    std::optional<Token> takeTrailing(std::string_view word);
    void end() const;

private:
    std::vector<Token> tokens_;
    size_t pos_;
};

using Step = std::function<void(Context&)>;
using Condition = std::function<Outcome(Context&)>;

/// The words of the script language and their parsers. The standard set covers what the build serves;
/// later parts of the game add their own forms (`sim ...`, `expect sound`) with addCommand and
/// addCondition, and forms the build does not serve yet are reserved with the reason.
class Language {
public:
    using StepParser = std::function<Step(Args&, const Language&)>;
    using ConditionParser = std::function<Condition(Args&)>;

    void addCommand(std::string word, StepParser p) { commands_[std::move(word)] = std::move(p); }
    void addCondition(std::string word, ConditionParser p) { conditions_[std::move(word)] = std::move(p); }
    /// A command the language knows but this build cannot run; the line stops with `reason`.
    void reserveCommand(std::string word, std::string reason) { reservedCommands_[std::move(word)] = std::move(reason); }
    void reserveCondition(std::string word, std::string reason) {
        reservedConditions_[std::move(word)] = std::move(reason);
    }

    /// Parses one line (already split); a LineError for anything malformed.
    Step parseLine(const std::vector<Token>& tokens) const;
    /// Parses an expectation after `expect` (or after `until`), `not` included.
    Condition parseCondition(Args& args) const;
    /// The expectation after its `not`s.
    Condition parseBareCondition(Args& args) const;

    /// Everything the engine and the session serve today.
    static Language standard();

private:
    std::map<std::string, StepParser, std::less<>> commands_;
    std::map<std::string, ConditionParser, std::less<>> conditions_;
    std::map<std::string, std::string, std::less<>> reservedCommands_;
    std::map<std::string, std::string, std::less<>> reservedConditions_;
};

void addStandardCommands(Language& lang);
/// A field as `expect field` and `let` read it (a component's described field, else the object's
/// own; "Class.field" for the component of that class); a LineError naming the fields there are when it
/// has none of that name.
Value readFieldOrThrow(Context& ctx, GameObject& go, const std::string& name);
/// A preference as `expect prefs` reads it: an absent key is 0, or empty text when `expected` is not a
/// number.
Value readPref(Context& ctx, const std::string& key, const std::string& expected);
void addStandardConditions(Language& lang);
/// `sim max|admob ...`, `sim ad close` and `expect ad ...`: the simulated ad networks.
void addAdForms(Language& lang);
/// `timezone +HH:MM|-HH:MM|local`: the device's time zone.
void addTimeZoneForms(Language& lang);
/// `expect report ...`, `sim consent ...`, `sim crash ...`: the analytics, consent and crash services.
void addServiceForms(Language& lang);
/// The `sim` lines of those services (`sim consent ...`, `sim crash ...`); nullopt for another `sim`.
std::optional<Step> parseServiceSim(Args& a);

}  // namespace rr::app::script

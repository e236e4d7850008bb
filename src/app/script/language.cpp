/*
 * Parsing and running are two separate phases here. Args walks a line's tokens once, before the
 * run, and throws a LineError for whatever it can already judge. Language picks a parser by the
 * line's first word and gets back a callable that holds what it needs for later. Context serves
 * that callable during the run: it resolves tokens against the stored variables and repeats the
 * number checks, because a token with a variable has no value to check earlier.
 */
#include "app/script/language.h"

#include <fmt/format.h>

namespace rr::app::script {

// ---------------------------------------------------------------- Context

double Context::number(const Token& t, std::string_view what, double min, double max) const {
    std::string s = text(t);
    auto n = parseNumber(s);
    if (!n) throw LineError(fmt::format("{} must be a number, not '{}'", what, s));
    // Both bounds are inclusive, as in the checks Args makes at parse time.
    if (*n < min || *n > max) throw LineError(fmt::format("{} must be within {}..{}, not {}", what, min, max, *n));
    return *n;
}

long long Context::integer(const Token& t, std::string_view what, long long min, long long max) const {
    std::string s = text(t);
    auto n = parseInteger(s);
    if (!n) throw LineError(fmt::format("{} must be a whole number, not '{}'", what, s));
    if (*n < min || *n > max) throw LineError(fmt::format("{} must be within {}..{}, not {}", what, min, max, *n));
    return *n;
}

GameObject& Context::object(const Token& path) const {
    std::string p = text(path);
    // The lookup by name further down runs only after this one finds nothing, and it only picks
    // the message: a bare name shared by two loaded objects is reported as ambiguous, a text with
    // a slash as not found.
    if (GameObject* go = rt().find(p)) return *go;
    if (p.find('/') == std::string::npos && rt().findAllNamed(p).size() > 1)
        throw MissingObject(fmt::format("more than one loaded object is named '{}': give its path", p));
    throw MissingObject(fmt::format("no object at '{}'", p));
}

// ---------------------------------------------------------------- Args

bool Args::accept(std::string_view w) {
    // A quoted token never matches, so "not" in quotes stays a value. The cursor moves only on a
    // match, which lets a parser try several words in turn.
    if (empty() || tokens_[pos_].quoted || tokens_[pos_].raw() != w) return false;
    ++pos_;
    return true;
}

const Token& Args::next(std::string_view what) {
    if (empty()) throw LineError(fmt::format("missing {}", what));
    // The reference points into tokens_, and parseLine keeps its Args as a local, so a step needs
    // its own copy of the token.
    return tokens_[pos_++];
}

std::string Args::word(std::string_view what, std::initializer_list<std::string_view> choices) {
    const Token& t = next(what);
    std::string w = t.raw();
    for (auto c : choices)
        if (!t.quoted && w == c) return w;
    std::string list;
    for (auto c : choices) list += (list.empty() ? "" : ", ") + std::string(c);
    throw LineError(fmt::format("{} must be one of {}, not '{}'", what, list, w));
}

const Token& Args::number(std::string_view what, double min, double max) {
    const Token& t = next(what);
    // A token with a variable passes unchecked here, so the step must read it through
    // Context::number to have the range enforced.
    if (!t.hasVariables()) {
        auto n = parseNumber(t.raw());
        if (!n) throw LineError(fmt::format("{} must be a number, not '{}'", what, t.raw()));
        if (*n < min || *n > max) throw LineError(fmt::format("{} must be within {}..{}, not {}", what, min, max, *n));
    }
    return t;
}

const Token& Args::integer(std::string_view what, long long min, long long max) {
    const Token& t = next(what);
    if (!t.hasVariables()) {
        auto n = parseInteger(t.raw());
        if (!n) throw LineError(fmt::format("{} must be a whole number, not '{}'", what, t.raw()));
        if (*n < min || *n > max)
            throw LineError(fmt::format("{} must be within {}..{}, not {}", what, min, max, *n));
    }
    return t;
}

CompareOp Args::op() {
    const Token& t = next("a comparison (== != < <= > >=)");
    auto op = t.quoted ? std::nullopt : parseCompareOp(t.raw());
    if (!op) throw LineError(fmt::format("'{}' is not a comparison: use == != < <= > >=", t.raw()));
    return *op;
}

// With `a == 1 timeout 5` left and `timeout` asked for, this returns 5 and leaves `a == 1`. Call
// it before a parser that ends with end(), which would reject the pair as extra text.
std::optional<Token> Args::takeTrailing(std::string_view w) {
    // Only a pair that follows at least one other token: `until timeout 5` is a bad condition, not a pair.
    if (left() < 3) return std::nullopt;
    const Token& key = tokens_[tokens_.size() - 2];
    if (key.quoted || key.raw() != w) return std::nullopt;
    Token value = tokens_.back();
    tokens_.resize(tokens_.size() - 2);
    return value;
}

void Args::end() const {
    if (!empty()) throw LineError(fmt::format("unexpected '{}' at the end of the line", tokens_[pos_].raw()));
}

// ---------------------------------------------------------------- Language

Step Language::parseLine(const std::vector<Token>& tokens) const {
    Args args(tokens);
    const Token& first = args.next("a command");
    std::string word = first.raw();
    if (first.quoted || first.hasVariables()) throw LineError(fmt::format("'{}' is not a command", word));
    // Looked up before the reserved words, so a word found in both maps runs.
    if (auto it = commands_.find(word); it != commands_.end()) return it->second(args, *this);
    if (auto it = reservedCommands_.find(word); it != reservedCommands_.end()) throw LineError(it->second);
    throw LineError(fmt::format("unknown command '{}'", word));
}

Condition Language::parseCondition(Args& args) const {
    // Counted, not nested: a line of a hundred thousand `not`s costs no stack.
    size_t nots = 0;
    while (args.accept("not")) ++nots;
    Condition inner = parseBareCondition(args);
    if (nots == 0) return inner;
    return [inner, nots](Context& ctx) {
        Outcome o = inner(ctx);
        // Only an odd count flips the result: three `not`s turn true into false, two leave it
        // alone. The expected text still shows them all as written.
        if (nots % 2) o.holds = !o.holds;
        std::string prefix;
        for (size_t i = 0; i < nots; ++i) prefix += "not ";
        o.expected = prefix + o.expected;
        return o;
    };
}

Condition Language::parseBareCondition(Args& args) const {
    const Token& first = args.next("an expectation");
    std::string word = first.raw();
    if (auto it = conditions_.find(word); !first.quoted && it != conditions_.end()) return it->second(args);
    if (auto it = reservedConditions_.find(word); it != reservedConditions_.end()) throw LineError(it->second);
    throw LineError(fmt::format("unknown expectation '{}'", word));
}

Language Language::standard() {
    Language lang;
    addStandardCommands(lang);
    addStandardConditions(lang);
    addAdForms(lang);
    addTimeZoneForms(lang);
    addServiceForms(lang);
    return lang;
}

}  // namespace rr::app::script

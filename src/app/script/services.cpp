// The script forms of the outside services the game reports to: `expect report SERVICE ...`.
#include <fmt/format.h>

#include "app/script/language.h"
#include "platform/analytics/local_event_log.h"
#include "platform/analytics/local_firebase.h"
#include "platform/analytics/local_solar_engine.h"

namespace rr::app::script {

namespace {

Value jsonValue(const nlohmann::json& j) {
    // The order of the tests matters: is_number is also true for integers, so they must be taken
    // first to stay whole numbers. What is left, such as null, an array or an object, is compared
    // as its JSON text.
    if (j.is_string()) return j.get<std::string>();
    if (j.is_boolean()) return j.get<bool>();
    if (j.is_number_integer()) return int(j.get<long long>());
    if (j.is_number()) return float(j.get<double>());
    return j.dump();
}

/// Where a reporting service's stand-in keeps its records, and how a record names itself and holds its
/// fields.
struct ReportLog {
    std::string file;
    std::string nameKey;
    std::string fieldsKey;  // empty: the fields are the record's own
};

ReportLog reportLog(const std::string& service) {
    if (service == "firebase") return {platform::LocalFirebaseAnalytics::kFileName, "name", "params"};
    if (service == "solarengine") return {platform::LocalSolarEngine::kFileName, "name", ""};
    // parseReport admits only three service names, so this is the `analytics` case.
    return {platform::LocalEventLog::kFileName, "event_id", ""};
}

/// `expect report SERVICE NAME OP N`: how many records of that name the service has received;
/// `expect report SERVICE NAME FIELD OP VALUE`: a field of the last of them.
Condition parseReport(Args& a) {
    const ReportLog log = reportLog(a.word("the reporting service", {"analytics", "firebase", "solarengine"}));
    Token name = a.next("a record name");
    std::optional<Token> field;
    // The token after the name decides the form: `level_up >= 2` counts records, while `level_up
    // score == 10` reads the field `score`. It is only peeked at, so op() can still consume the
    // comparison.
    if (const Token* t = a.peek(); t && !parseCompareOp(t->raw())) field = a.next("a field");
    CompareOp op = a.op();
    Token expected = a.next("a value");
    a.end();
    // Captures copies, because the Args and its tokens are gone by the time the condition runs.
    return [=](Context& ctx) {
        const std::string id = ctx.text(name);
        int count = 0;
        const nlohmann::json* last = nullptr;
        // Read again at each evaluation, so a condition checked repeatedly sees new records. The
        // local must outlive `last`, which points into it.
        auto records = platform::readEventLog(ctx.session.stateDir() / log.file);
        for (const auto& e : records)
            if (e.value(log.nameKey, "") == id) {
                ++count;
                last = &e;
            }
        // In the count form no records is simply 0, so `== 0` can hold.
        if (!field) {
            Outcome o = compareValue(Value(count), op, ctx.text(expected));
            o.expected = fmt::format("{} records {} {}", id, compareOpText(op), ctx.text(expected));
            return o;
        }
        const std::string f = ctx.text(*field);
        // A missing record or field is a failed outcome, not an exception, so a `not` in front
        // makes the expectation hold.
        if (!last) return Outcome{false, fmt::format("a record {}", id), "none"};
        // One branch makes a temporary, so the whole expression is a value whose life this
        // reference extends. A record without the nested key gives an empty object and ends as "no
        // such field".
        const nlohmann::json& fields = log.fieldsKey.empty() ? *last : last->value(log.fieldsKey, nlohmann::json::object());
        if (!fields.contains(f)) return Outcome{false, fmt::format("{} of {}", f, id), "no such field"};
        Outcome o = compareValue(jsonValue(fields[f]), op, ctx.text(expected));
        o.expected = fmt::format("{} of {} {} {}", f, id, compareOpText(op), ctx.text(expected));
        return o;
    };
}

}  // namespace

// accept consumes only on a match, so on nullopt the cursor has not moved and the caller can try
// other `sim` forms. Once `consent` or `crash` has matched, a bad word throws instead.
std::optional<Step> parseServiceSim(Args& a) {
    if (a.accept("consent")) {
        std::string what = a.word("the consent setting", {"status", "update-error", "form-error", "choose", "reset"});
        // Set only for `status` and `choose`, the two settings whose branches below dereference
        // it.
        std::optional<std::string> value;
        if (what == "status") value = a.word("a consent status", {"required", "not-required", "obtained"});
        if (what == "choose") value = a.word("the answer", {"consent", "dismiss"});
        a.end();
        return [what, value](Context& ctx) {
            platform::SimulatedConsent& sdk = ctx.session.consent();
            ctx.session.useConsent();
            if (what == "status") {
                sdk.forceStatus(*value == "required"       ? platform::ConsentStatus::Required
                                : *value == "not-required" ? platform::ConsentStatus::NotRequired
                                                           : platform::ConsentStatus::Obtained);
            } else if (what == "update-error") {
                sdk.failNextUpdate();
            } else if (what == "form-error") {
                sdk.failNextFormLoad();
            } else if (what == "reset") {
                sdk.Reset();
            } else if (!sdk.choose(*value == "consent")) {
                // Whether a form is up is known only during the run, so this LineError comes from
                // the step, not the parser.
                throw LineError("no consent form is up to answer");
            }
        };
    }
    if (a.accept("crash")) {
        // Called only for its check; the word it returns is not needed.
        a.word("the crash-reporter setting", {"dependencies"});
        bool available = a.word("the dependency status", {"available", "unavailable"}) == "available";
        a.end();
        return [available](Context& ctx) {
            ctx.session.crashReporter().setDependencyStatus(available ? platform::DependencyStatus::Available
                                                                      : platform::DependencyStatus::UnavailableOther);
        };
    }
    return std::nullopt;
}

// A command word holds one parser, and adding it again replaces the first, so the `sim` lines go
// through parseServiceSim instead of being registered here.
void addServiceForms(Language& lang) { lang.addCondition("report", parseReport); }

}  // namespace rr::app::script

/*
 * Checks an event's name and parameters against naming and size limits, and appends those that
 * pass to a JSON lines file. logEvent runs the checks first and stops at the first broken rule,
 * handing its text to the error sink, so a refused event leaves no line. The same sink also goes
 * to the file object.
 */
#include "platform/analytics/local_firebase.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>

namespace rr::platform {

namespace {

constexpr size_t kMaxNameLength = 40;
constexpr size_t kMaxParameters = 25;
constexpr size_t kMaxTextLength = 100;
constexpr std::array<std::string_view, 3> kReservedPrefixes{"firebase_", "google_", "ga_"};

// Plain range tests keep the result free of the locale and turn away bytes outside ASCII.
bool asciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool nameChar(char c) { return asciiLetter(c) || (c >= '0' && c <= '9') || c == '_'; }

/// The rule an event or parameter name breaks, if any.
std::optional<std::string> nameError(const std::string& name) {
    if (name.empty()) return "a name must not be empty";
    if (name.size() > kMaxNameLength) return fmt::format("a name must be at most {} characters", kMaxNameLength);
    // The empty name has returned already, so `front` is valid here.
    if (!asciiLetter(name.front())) return "a name must start with a letter";
    if (!std::all_of(name.begin(), name.end(), nameChar)) return "a name may hold only letters, digits and underscores";
    // The match is case-sensitive and includes the underscore: `ga_start` is refused, `gallery`
    // passes.
    for (std::string_view prefix : kReservedPrefixes)
        if (name.starts_with(prefix)) return fmt::format("the prefix \"{}\" is reserved", prefix);
    return std::nullopt;
}

}  // namespace

std::optional<std::string> firebaseEventError(const std::string& name, std::span<const FirebaseParameter> parameters) {
    if (auto e = nameError(name)) return fmt::format("event \"{}\": {}", name, *e);
    if (parameters.size() > kMaxParameters)
        return fmt::format("event \"{}\": at most {} parameters, not {}", name, kMaxParameters, parameters.size());
    for (const FirebaseParameter& p : parameters) {
        if (auto e = nameError(p.name)) return fmt::format("event \"{}\", parameter \"{}\": {}", name, p.name, *e);
        const auto* text = std::get_if<std::string>(&p.value);
        if (text && text->size() > kMaxTextLength)
            return fmt::format("event \"{}\", parameter \"{}\": a text value must be at most {} characters", name,
                               p.name, kMaxTextLength);
    }
    return std::nullopt;
}

// `errors_` must copy the sink, since `file_`, initialised after it, moves the parameter away.
LocalFirebaseAnalytics::LocalFirebaseAnalytics(const std::filesystem::path& dir, JsonLinesFile::Clock clock,
                                               JsonLinesFile::ErrorSink errors)
    : clock_(std::move(clock)), errors_(errors), file_(dir / kFileName, std::move(errors), "Firebase events") {}

void LocalFirebaseAnalytics::logEvent(const std::string& name, std::span<const FirebaseParameter> parameters) {
    if (auto e = firebaseEventError(name, parameters)) {
        errors_("Firebase Analytics refused " + *e);
        return;
    }
    // An explicit object makes an event without parameters write `{}` rather than null.
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    // The visit stores each value with its own type; a repeated name overwrites the earlier value.
    for (const FirebaseParameter& p : parameters)
        std::visit([&](const auto& v) { params[p.name] = v; }, p.value);
    file_.append(nlohmann::ordered_json{{"name", name}, {"params", std::move(params)}, {"client_ts", clock_()}});
}

}  // namespace rr::platform

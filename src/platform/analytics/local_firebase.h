#pragma once
// Firebase Analytics on a desktop: each event as one JSON line of firebase.jsonl in the state directory,
// {"name": ..., "params": {...in their order...}, "client_ts": ...}, after the checks the service makes.
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "platform/analytics/firebase_analytics.h"
#include "platform/analytics/json_lines.h"

namespace rr::platform {

/// Why Firebase Analytics would refuse the event, naming the rule it breaks; nullopt when it takes it.
std::optional<std::string> firebaseEventError(const std::string& name, std::span<const FirebaseParameter> parameters);

class LocalFirebaseAnalytics : public FirebaseAnalytics {
public:
    static constexpr const char* kFileName = "firebase.jsonl";

    /// Refused events and a file that cannot be written are reported to `errors`.
    LocalFirebaseAnalytics(const std::filesystem::path& dir, JsonLinesFile::Clock clock, JsonLinesFile::ErrorSink errors);

    const std::filesystem::path& path() const { return file_.path(); }
    void logEvent(const std::string& name, std::span<const FirebaseParameter> parameters) override;

private:
    JsonLinesFile::Clock clock_;
    JsonLinesFile::ErrorSink errors_;
    JsonLinesFile file_;
};

}  // namespace rr::platform

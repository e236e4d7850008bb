/*
 * Settles which analytics service is used by laying command-line flags over the settings file,
 * then checking the result. The file reader and the resolver share one structure of optional
 * texts, in which an unset member means "not given" and lets the other source or a default decide.
 * Failures come back as nullopt with a message in the caller's error string.
 */
#include "app/analytics_settings.h"

#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace rr::app {

std::optional<AnalyticsFlags> readAnalyticsSettings(std::string_view text, const std::string& fileName,
                                                   std::string& error) {
    // With exceptions turned off, broken or empty text gives a discarded value, which is not an
    // object either, so one check covers both.
    auto j = nlohmann::json::parse(text, nullptr, false);
    if (!j.is_object()) {
        error = fmt::format("{} is not a JSON object", fileName);
        return std::nullopt;
    }
    AnalyticsFlags s;
    // The pointers lead into the local result, so the loop fills it in place. Keys outside this
    // table are ignored.
    const std::pair<const char*, std::optional<std::string>*> members[] = {
        {"analytics", &s.service}, {"game_key", &s.gameKey}, {"secret_key", &s.secretKey}, {"base_url", &s.baseUrl}};
    for (const auto& [name, out] : members) {
        auto it = j.find(name);
        if (it == j.end()) continue;
        // A null is refused like a number would be; to leave a member unset, the file must omit
        // it. The message names the member but not its value, which may be a secret.
        if (!it->is_string()) {
            error = fmt::format("{}: \"{}\" must be text", fileName, name);
            return std::nullopt;
        }
        *out = it->get<std::string>();
    }
    return s;
}

std::optional<AnalyticsChoice> resolveAnalytics(const AnalyticsFlags& flags,
                                                const std::optional<std::filesystem::path>& configDir,
                                                std::string& error) {
    AnalyticsFlags s;
    if (configDir) {
        const auto file = *configDir / kAnalyticsSettingsFile;
        // A file that does not open counts as absent, and the flags stand alone; one that opens
        // but cannot be read as settings stops the whole resolution.
        if (std::ifstream in(file, std::ios::binary); in) {
            std::ostringstream text;
            text << in.rdbuf();
            auto read = readAnalyticsSettings(text.str(), file.string(), error);
            if (!read) return std::nullopt;
            s = std::move(*read);
        }
    }
    // Presence decides, not content: an empty flag still replaces the file's text, so an empty key
    // flag hides a good key in the file and is refused below.
    for (auto [flag, value] : {std::pair{&flags.service, &s.service}, std::pair{&flags.gameKey, &s.gameKey},
                               std::pair{&flags.secretKey, &s.secretKey}, std::pair{&flags.baseUrl, &s.baseUrl}})
        if (*flag) *value = *flag;

    const std::string service = s.service.value_or("local");
    // Returns before the keys are looked at, so local logging works with missing or leftover keys.
    if (service == "local") return AnalyticsChoice{};
    if (service != "gameanalytics") {
        error = fmt::format("unknown analytics service \"{}\" (local or gameanalytics)", service);
        return std::nullopt;
    }
    if (!s.gameKey || s.gameKey->empty() || !s.secretKey || s.secretKey->empty()) {
        error = fmt::format("GameAnalytics needs a game key and a secret key: --ga-game-key and --ga-secret-key, "
                            "or game_key and secret_key in {}",
                            configDir ? (*configDir / kAnalyticsSettingsFile).string() : kAnalyticsSettingsFile);
        return std::nullopt;
    }
    platform::GameAnalyticsSettings ga{.gameKey = *s.gameKey, .secretKey = *s.secretKey, .build = "ramprider 0.1.0"};
    // Left alone when not given, so the settings type's own default address stays.
    if (s.baseUrl) ga.baseUrl = *s.baseUrl;
    return AnalyticsChoice{std::move(ga)};
}

}  // namespace rr::app

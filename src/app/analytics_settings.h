#pragma once
// Which analytics service the game reports to, and GameAnalytics' settings: from the command line
// over the settings file `analytics.json` of the config directory. The keys live there and nowhere in
// the code; no message names them.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/analytics/ga_uploader.h"

namespace rr::app {

struct AnalyticsFlags {
    std::optional<std::string> service = {};  // "local" or "gameanalytics"
    std::optional<std::string> gameKey = {}, secretKey = {}, baseUrl = {};
};

struct AnalyticsChoice {
    /// Set when the game reports to GameAnalytics; otherwise it keeps the local event log.
    std::optional<platform::GameAnalyticsSettings> gameAnalytics;
};

inline constexpr const char* kAnalyticsSettingsFile = "analytics.json";

/// The members of an analytics.json file's `text` ({"analytics": ..., "game_key": ..., "secret_key": ...,
/// "base_url": ...}, every member optional). Nullopt with `error` set, naming `fileName`, for text that
/// is no such object.
std::optional<AnalyticsFlags> readAnalyticsSettings(std::string_view text, const std::string& fileName,
                                                   std::string& error);

/// The flags over `configDir`/analytics.json, when there is one. Nullopt with `error` set for a file
/// readAnalyticsSettings refuses, an unknown service, or GameAnalytics without both keys.
std::optional<AnalyticsChoice> resolveAnalytics(const AnalyticsFlags& flags,
                                                const std::optional<std::filesystem::path>& configDir,
                                                std::string& error);

}  // namespace rr::app

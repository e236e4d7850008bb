#pragma once
// The reader paths the fuzz targets drive, shared with the test that replays the inputs they found.
// Refusals are expected; only a crash or a sanitizer report is a fault.
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/analytics_settings.h"
#include "app/script/runner.h"
#include "course_loader_input.h"
#include "game/menus/daily_rewards.h"
#include "game/menus/garage_values.h"
#include "game/menus/reward_values.h"
#include "game/race/ghost_manager.h"
#include "game/race/replay.h"
#include "game/riding/bike_tuning.h"
#include "game/scenes/scene_values.h"
#include "platform/analytics/ga_wire.h"
#include "platform/remote/desktop_remote_config.h"

namespace rr::fuzz {

/// A remote-configuration answer, as a server could send it.
inline void readRemoteAnswer(std::string_view text) {
    std::string error;
    platform::DesktopRemoteConfig::parseDocument(std::string(text), error);
}

/// A recorded rider's path file.
inline void readGhostPath(std::string_view text) {
    game::GhostPathError error;
    game::parseGhostPath(text, "ghost.json", error);
}

/// The bike's tuning and the menus' data files (the garage's bikes, the wheel's sectors, the calendar's
/// days, the splash scene's values), and the world-clock service's answer.
inline void readDataFiles(std::string_view text) {
    std::string error;
    game::parseBikeTuning(text, "bike.json", error);
    game::parseGarageValues(text, "garage.json", error);
    game::parseWheelValues(text, "wheel.json", error);
    game::parseDailyRewardValues(text, "daily_rewards.json", error);
    game::parseWorldClockAnswer(text);
    game::parseSplashValues(text, "splash.json", error);
}

/// A scenario script, read line by line as the runner reads it before its first frame.
inline void readScript(std::string_view text) {
    static const app::script::Language lang = app::script::Language::standard();
    app::script::ScriptLineError error;
    app::script::parseScript(text, lang, error);
}

/// A replay file. One it takes must write back to the same bytes: each replay has one way of being
/// written, so what the reader kept is all the file said.
inline void readReplayFile(std::string_view bytes) {
    game::ReplayError error;
    if (auto r = game::decodeReplay(bytes, "ride.rreplay", error); r && game::encodeReplay(*r) != bytes) std::abort();
}

/// The analytics settings file, and the choice of service its members make.
inline void readAnalyticsSettingsFile(std::string_view text) {
    std::string error;
    if (auto members = app::readAnalyticsSettings(text, app::kAnalyticsSettingsFile, error))
        app::resolveAnalytics(*members, std::nullopt, error);
}

/// GameAnalytics' answer to the init request, as a server could send it, on a device clock at the
/// start of the Unix era and on one of today.
inline void readGameAnalyticsInit(std::string_view text) {
    platform::readInitAnswer(text, 0);
    platform::readInitAnswer(text, 1767225600);
}

/// Every target: its name (the fuzz/regressions folder of the inputs it crashed on) and its reader.
struct Target {
    const char* name;
    void (*read)(std::string_view);
};
inline constexpr Target kTargets[] = {
    {"course_loader", game::loadCourseInput},
    {"remote_answer", readRemoteAnswer},
    {"ghost_path", readGhostPath},
    {"data_files", readDataFiles},
    {"script_reader", readScript},
    {"replay_reader", readReplayFile},
    {"analytics_settings", readAnalyticsSettingsFile},
    {"ga_init_answer", readGameAnalyticsInit},
};

}  // namespace rr::fuzz

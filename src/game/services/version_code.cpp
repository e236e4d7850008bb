/*
 * Turns named operations into analytics events. The registration builds the operations from
 * tables, and each one ends in countedEvent, firstTimeEvent, levelEvent or designEvent. These add
 * the version suffix through versioned() and log the event before sending it. Running counts and
 * once-only flags live in PlayerPrefs, so the stored keys matter as much as the event names.
 */
#include "game/services/version_code.h"

#include <fmt/format.h>

#include "engine/core/runtime.h"
#include "game/core/game_platform.h"
#include "game/core/player_prefs.h"
#include "game/core/pref_keys.h"

namespace rr::game {

namespace {

using platform::ProgressionStatus;

/// The counted ad events whose stored key and event name differ from the operation's name; every other
/// counter is its own operation, key and name.
struct Renamed {
    // `key` is matched against keys::kEventCounters, so a row takes effect only if its key is
    // listed there. Changing a key starts a new count, while changing a name only alters what is
    // sent.
    const char *op, *key, *name;
};
constexpr Renamed kRenamedCounters[] = {
    {"InterLoaded", "interLoaded", "interLoaded"},
    {"InterFailed", "interFailed", "interFailed"},
    {"Crosspromo1Display", "Crosspromo1Display", "CrosspromoDisplay_1"},
    {"Crosspromo2Display", "Crosspromo2Display", "CrosspromoDisplay_2"},
    {"Crosspromo3Display", "Crosspromo3Display", "CrosspromoDisplay_3"},
};

struct FirstTime {
    // `flag` is a preference key and need not resemble the operation: "Play" keeps its flag under
    // "GerageScreen". A renamed flag reads as unset, so the event would go out once more on
    // installations that already sent it. "levelScreen", "levelScreena" and "levelScreenb" are
    // three separate flags.
    const char *op, *flag, *name;
};
constexpr FirstTime kFirstTime[] = {
    {"MainMenu", "MainScreen", "MainMenu"},       {"SelectClicked", "levelScreena", "SelectClicked"},
    {"LevelScreen", "levelScreen", "Modeclicked"}, {"LevelClicked", "levelScreenb", "LevelClicked"},
    {"Play", "GerageScreen", "PlayClicked"},      {"GamePlayStart", "GamePlayStart", "GamePlayStart"},
    {"ModeScreen", "modeScreen", "Mode"},
};

struct Level {
    // `prefix` is joined to the operation's number: "Splash" with 3 sends "count_3",
    // "ClassicLevelStart" with 3 sends "Level_3".
    const char* op;
    ProgressionStatus status;
    const char *name, *prefix;
};
constexpr Level kLevel[] = {
    {"Splash", ProgressionStatus::Complete, "Splash", "count_"},
    {"ClassicLevelStart", ProgressionStatus::Start, "GameStart", "Level_"},
    {"TimeLevelStart", ProgressionStatus::Start, "GameStartTime", "Level_"},
    {"TournamnentLevelStart", ProgressionStatus::Start, "TournamentStart", "Level_"},
    {"DifficultLevelStart", ProgressionStatus::Start, "DiffficultStart", "Level_"},
    {"ClassicLevelEnd", ProgressionStatus::Complete, "GameEnd", "Level_"},
    {"TimeLevelEnd", ProgressionStatus::Complete, "GameEndTime", "Level_"},
    {"TournamnentLevelEnd", ProgressionStatus::Complete, "TournamentEnd", "Level_"},
    {"DifficultLevelEnd", ProgressionStatus::Complete, "DiffficultEnd", "Level_"},
    {"Endless", ProgressionStatus::Complete, "Endless", "Count_"},
};

constexpr const char* kPlain[] = {"Restart", "Pause", "Setting", "Store", "Exit", "RateUs"};

platform::GameAnalytics& service() { return GamePlatform::current().analytics(); }

}  // namespace

RR_DESCRIBE(VersionCode, Component) {
    d.field("_CurrentVersionCode", &VersionCode::_CurrentVersionCode).field("count", &VersionCode::count);
    for (std::string_view key : keys::kEventCounters) {
        const Renamed* r = nullptr;
        for (const Renamed& row : kRenamedCounters)
            if (key == row.key) r = &row;
        std::string op(r ? r->op : key), name(r ? r->name : key);
        // `name` is captured as a string because the local ends with this iteration. `key` stays a
        // view, so the text in kEventCounters has to outlive the registered operation.
        d.op(op, ArgKind::None, [key, name](VersionCode& v, const Value&) { v.countedEvent(key, name); });
    }
    for (const FirstTime& f : kFirstTime)
        d.op(f.op, ArgKind::None, [f](VersionCode& v, const Value&) { v.firstTimeEvent(f.flag, f.name); });
    // Declared with ArgKind::Int because the handler reads the argument with std::get<int>, which
    // throws on any other alternative.
    for (const Level& l : kLevel)
        d.op(l.op, ArgKind::Int,
             [l](VersionCode& v, const Value& p) { v.levelEvent(l.status, l.name, l.prefix, std::get<int>(p)); });
    for (const char* name : kPlain)
        d.op(name, ArgKind::None, [name](VersionCode& v, const Value&) { v.designEvent(name); });
}

void VersionCode::awake() { instance.set(this); }

void VersionCode::start() {
    service().initialize();
    // Replaces whatever number was set on the component earlier. Until it changes again, "Pause"
    // goes out as "Pause_V5".
    _CurrentVersionCode = 5;
}

void VersionCode::onDestroy() { instance.clearIf(this); }

std::string VersionCode::versioned(std::string_view name) const {
    // Written as the default number formatting writes a float: 6, not 6.0.
    return fmt::format("{}_V{}", name, _CurrentVersionCode);
}

void VersionCode::countedEvent(std::string_view key, std::string_view name) {
    // Stored before it is sent, so an event the service loses still advances the count.
    count = PlayerPrefs::GetInt(key) + 1;
    // With 3 stored under "interLoaded", the count becomes 4, 4 is stored, and the event is
    // "interLoaded_V5" with "count_4" while the version is 5.
    PlayerPrefs::SetInt(key, count);
    std::string part1 = versioned(name), part2 = fmt::format("count_{}", count);
    runtime().log().info(fmt::format("VersionCode: {} {}", part1, part2));
    service().addProgressionEvent(ProgressionStatus::Complete, part1, part2);
}

void VersionCode::firstTimeEvent(std::string_view flagKey, std::string_view name) {
    // The flag carries no version, so a new version number does not send the event again. It is
    // set before the event goes out, so an event the service loses is not repeated.
    if (PlayerPrefs::GetInt(flagKey) != 0) return;
    PlayerPrefs::SetInt(flagKey, 1);
    designEvent(name);
}

// ClassicLevelStart with 12 at version 5 sends Start, "GameStart_V5", "Level_12". Nothing is
// stored, so repeating a level sends the same event again, and `p` is written as given, without a
// range check.
void VersionCode::levelEvent(ProgressionStatus status, std::string_view name, std::string_view prefix, int p) {
    std::string part1 = versioned(name), part2 = fmt::format("{}{}", prefix, p);
    runtime().log().info(fmt::format("VersionCode: {} {} {}", platform::statusName(status), part1, part2));
    service().addProgressionEvent(status, part1, part2);
}

// A design event has only the versioned name, with no second part for a count or level.
// firstTimeEvent sends through here as well.
void VersionCode::designEvent(std::string_view name) {
    std::string id = versioned(name);
    runtime().log().info(fmt::format("VersionCode: {}", id));
    service().addDesignEvent(id);
}

}  // namespace rr::game

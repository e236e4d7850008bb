#include "game/core/platform_setup.h"

#include <cstdlib>

#include "game/core/game_platform.h"
#include "platform/prefs/data_dir.h"
#include "platform/prefs/sqlite_store.h"
#include "platform/remote/desktop_remote_config.h"

namespace rr::game {

void setUpDesktopPlatform(Runtime& rt, const PlatformOptions& opts) {
    auto& p = rt.service<GamePlatform>();
    // The store reports on the main thread (every store call is made there).
    if (auto dir = platform::resolveDataDir(opts.dataDir))
        p.setPrefs(std::make_unique<platform::SqlitePreferenceStore>(*dir, [&rt](std::string e) { rt.log().error(e); }));
    else
        rt.log().error("preference store: no data directory (set --data-dir, RAMPRIDER_DATA_DIR or HOME); "
                       "progress is kept in memory for this run only");

    p.setReachability(std::make_unique<platform::SettableReachability>(opts.reachability));

    std::optional<std::string> source = opts.remoteConfig;
    if (!source || source->empty())
        if (const char* env = std::getenv("RAMPRIDER_REMOTE_CONFIG"); env && *env) source = env;
    if (source) {
        // Fetch failures are reported on the fetch thread; the log is the main thread's.
        auto* queue = &p.mainThread();
        p.setRemoteConfig(std::make_unique<platform::DesktopRemoteConfig>(
            *source, [queue, &rt](std::string e) { queue->post([&rt, e] { rt.log().warning(e); }); }));
    }
}

}  // namespace rr::game

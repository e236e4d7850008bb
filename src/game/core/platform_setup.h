#pragma once
#include <optional>
#include <string>

#include "platform/device/reachability.h"

namespace rr {
class Runtime;
}

namespace rr::game {

/// How a desktop session reaches its device and services; the command line fills it.
struct PlatformOptions {
    /// The `--data-dir` option; otherwise RAMPRIDER_DATA_DIR, XDG_DATA_HOME, then HOME decide.
    std::optional<std::string> dataDir;
    /// The `--remote-config SOURCE` option (file path or HTTP URL); otherwise RAMPRIDER_REMOTE_CONFIG.
    std::optional<std::string> remoteConfig;
    platform::NetworkReachability reachability = platform::NetworkReachability::ViaWifi;
};

/// Gives the runtime's GamePlatform the desktop's store (SQLite under the data directory, in memory when
/// there is none), its reachability and, when a source is given, the file/HTTP remote configuration.
/// Faults of the store and of fetches go to the runtime's log.
void setUpDesktopPlatform(Runtime& rt, const PlatformOptions& opts);

}  // namespace rr::game

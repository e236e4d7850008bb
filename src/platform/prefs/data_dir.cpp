#include "platform/prefs/data_dir.h"

#include <cstdlib>

namespace rr::platform {

std::optional<std::filesystem::path> resolveDataDir(const std::optional<std::string>& cli, const EnvLookup& env) {
    auto set = [&](const char* name) -> const char* {
        const char* v = env(name);
        return (v && *v) ? v : nullptr;
    };
    if (cli && !cli->empty()) return std::filesystem::path(*cli);
    if (const char* d = set("RAMPRIDER_DATA_DIR")) return std::filesystem::path(d);
    if (const char* x = set("XDG_DATA_HOME"); x && std::filesystem::path(x).is_absolute())
        return std::filesystem::path(x) / "ramprider";
    if (const char* home = set("HOME")) return std::filesystem::path(home) / ".local" / "share" / "ramprider";
    return std::nullopt;
}

}  // namespace rr::platform

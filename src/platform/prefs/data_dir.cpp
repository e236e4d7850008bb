#include "platform/prefs/data_dir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace rr::platform {

std::optional<std::string> accountHome() {
    const passwd* pw = ::getpwuid(::getuid());
    if (!pw || !pw->pw_dir || !*pw->pw_dir) return std::nullopt;
    return std::string(pw->pw_dir);
}

std::optional<std::filesystem::path> resolveDataDir(const std::optional<std::string>& cli, const EnvLookup& env,
                                                    const HomeLookup& home) {
    auto set = [&](const char* name) -> const char* {
        const char* v = env(name);
        return (v && *v) ? v : nullptr;
    };
    if (cli && !cli->empty()) return std::filesystem::path(*cli);
    if (const char* d = set("RAMPRIDER_DATA_DIR")) return std::filesystem::path(d);
    if (const char* x = set("XDG_DATA_HOME"); x && std::filesystem::path(x).is_absolute())
        return std::filesystem::path(x) / "ramprider";
    std::optional<std::string> h;
    if (const char* v = set("HOME")) h = v;
    else if (home) h = home();
    if (h) return std::filesystem::path(*h) / ".local" / "share" / "ramprider";
    return std::nullopt;
}

}  // namespace rr::platform

/*
 * Picks the game's directories by trying each source in turn and stopping at the first that gives
 * a path. The environment and the account lookup are passed in as functions, and the resolvers
 * neither create a directory nor check that it exists.
 */
#include "platform/prefs/data_dir.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace rr::platform {

std::optional<std::string> accountHome() {
    const passwd* pw = ::getpwuid(::getuid());
    if (!pw || !pw->pw_dir || !*pw->pw_dir) return std::nullopt;
    // Copied because getpwuid returns static storage that a later call may overwrite.
    return std::string(pw->pw_dir);
}

namespace {

const char* setVar(const EnvLookup& env, const char* name) {
    const char* v = env(name);
    return (v && *v) ? v : nullptr;
}

/// $XDG_NAME/ramprider when it is absolute, else HOME/fallback/ramprider.
std::optional<std::filesystem::path> xdgDir(const char* xdgVar, const char* fallback, const EnvLookup& env,
                                            const HomeLookup& home) {
    if (const char* x = setVar(env, xdgVar); x && std::filesystem::path(x).is_absolute())
        return std::filesystem::path(x) / "ramprider";
    std::optional<std::string> h;
    if (const char* v = setVar(env, "HOME")) h = v;
    else if (home) h = home();
    if (h) return std::filesystem::path(*h) / fallback / "ramprider";
    return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> resolveDataDir(const std::optional<std::string>& cli, const EnvLookup& env,
                                                    const HomeLookup& home) {
    // An explicit choice is used as given: it may be relative, and no "ramprider" is appended.
    if (cli && !cli->empty()) return std::filesystem::path(*cli);
    if (const char* d = setVar(env, "RAMPRIDER_DATA_DIR")) return std::filesystem::path(d);
    return xdgDir("XDG_DATA_HOME", ".local/share", env, home);
}

std::optional<std::filesystem::path> resolveStateDir(const EnvLookup& env, const HomeLookup& home) {
    return xdgDir("XDG_STATE_HOME", ".local/state", env, home);
}

std::optional<std::filesystem::path> resolveConfigDir(const EnvLookup& env, const HomeLookup& home) {
    return xdgDir("XDG_CONFIG_HOME", ".config", env, home);
}

}  // namespace rr::platform

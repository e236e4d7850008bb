/*
 * Checks the order in which sources for the data folder are tried. The first test feeds
 * resolveDataDir a command-line value, a map standing in for the environment and a made-up account
 * home, so its table does not depend on the machine. The second uses the running user's own
 * account entry. The option and the game's variable are taken as given, while XDG and home folders
 * get a suffix.
 */
#include <pwd.h>
#include <unistd.h>

#include <map>

#include <gtest/gtest.h>

#include "platform/prefs/data_dir.h"

namespace rr::platform {
namespace {

TEST(DataDir, OptionThenVariableThenXdgThenHomeThenTheAccountEntry) {
    struct Case {
        const char* name;
        std::optional<std::string> cli;
        std::map<std::string, std::string> env;
        std::optional<std::string> want;
        std::optional<std::string> account = std::nullopt;  // the home of the user's account entry
    };
    const std::map<std::string, std::string> all = {
        {"RAMPRIDER_DATA_DIR", "/var/rr"}, {"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/p"}};
    // The first four rows take away the winning source one at a time, so each shows which comes
    // next.
    const Case cases[] = {
        {"option wins", "/opt/d", all, "/opt/d"},
        {"variable next", std::nullopt, all, "/var/rr"},
        {"xdg next", std::nullopt, {{"XDG_DATA_HOME", "/xdg"}, {"HOME", "/home/p"}}, "/xdg/ramprider"},
        {"home last", std::nullopt, {{"HOME", "/home/p"}}, "/home/p/.local/share/ramprider"},
        {"empty values are unset", "", {{"RAMPRIDER_DATA_DIR", ""}, {"XDG_DATA_HOME", ""}, {"HOME", "/h"}},
         "/h/.local/share/ramprider"},
        {"relative xdg is ignored", std::nullopt, {{"XDG_DATA_HOME", "rel"}, {"HOME", "/h"}},
         "/h/.local/share/ramprider"},
        {"account entry without HOME", std::nullopt, {{"HOME", ""}}, "/home/acct/.local/share/ramprider", "/home/acct"},
        {"HOME before the account entry", std::nullopt, {{"HOME", "/h"}}, "/h/.local/share/ramprider", "/home/acct"},
        {"nothing at all", std::nullopt, {}, std::nullopt},
    };
    for (const auto& c : cases) {
        auto got = resolveDataDir(
            c.cli,
            [&](const char* n) -> const char* {
                auto it = c.env.find(n);
                // Null means unset and "" means set but empty; the resolver must pass over both.
                // The pointer stays valid because c.env outlives the call.
                return it == c.env.end() ? nullptr : it->second.c_str();
            },
            [&] { return c.account; });
        EXPECT_EQ(got ? std::optional(got->string()) : std::nullopt, c.want) << c.name;
    }
}

// Without HOME, progress goes beside the account's own home, not to a folder removed at exit.
TEST(DataDir, WithoutHomeTheAccountEntrysHomeIsUsed) {
    const passwd* pw = getpwuid(getuid());
    if (!pw || !pw->pw_dir || !*pw->pw_dir) GTEST_SKIP() << "this user's account names no home";
    // With no third argument the resolver finds the account's home by itself, and it must agree
    // with getpwuid above.
    auto got = resolveDataDir(std::nullopt, [](const char*) -> const char* { return nullptr; });
    EXPECT_EQ(got, std::filesystem::path(pw->pw_dir) / ".local" / "share" / "ramprider");
}

}  // namespace
}  // namespace rr::platform

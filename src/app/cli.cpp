#include "app/cli.h"

#include <cstdio>
#include <iostream>

#include <CLI/CLI.hpp>

#include "app/demo.h"
#include "app/prefs_stress.h"
#include "game/core/platform_setup.h"

namespace rr::app {

int runCli(int argc, char** argv) {
    CLI::App cli{"ramprider: a motorbike stunt-racing game"};
    cli.require_subcommand(0, 1);
    cli.fallthrough();

    // Where a session keeps its progress and finds its remote configuration; handed to
    // game::setUpDesktopPlatform by every command that builds a game session.
    game::PlatformOptions platform;
    cli.add_option("--data-dir", platform.dataDir, "Directory for the saved progress (prefs.db)");
    cli.add_option("--remote-config", platform.remoteConfig, "Remote configuration document: a file path or HTTP URL");
    bool offline = false;
    cli.add_flag("--offline", offline, "Report no network reachability (no remote fetch)");

    DemoOptions demo;
    auto* demoCmd = cli.add_subcommand("demo", "Run the headless engine demo and print what it did");
    demoCmd->add_option("--seconds", demo.seconds, "Seconds of game time to run")->check(CLI::PositiveNumber);
    demoCmd->add_option("--seed", demo.seed, "Seed for the runtime's randomness");

    int stressTrials = 1000;
    std::string stressDir;
    auto* stressCmd = cli.add_subcommand("prefs-stress", "Kill a preference-store writer at random moments and check the store");
    stressCmd->add_option("--trials", stressTrials, "Number of kills")->check(CLI::PositiveNumber);
    stressCmd->add_option("--dir", stressDir, "Directory for the store (a temporary one when absent)");

    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "ramprider: %s\n", e.what());
        return 2;
    }
    if (offline) platform.reachability = platform::NetworkReachability::NotReachable;
    if (*stressCmd) return runPrefsStress(stressTrials, stressDir);
    if (*demoCmd || cli.get_subcommands().empty()) return runDemo(demo);
    return 0;
}

}  // namespace rr::app

#include "app/cli.h"

#include <cstdio>
#include <iostream>

#include <CLI/CLI.hpp>

#include "app/demo.h"

namespace rr::app {

int runCli(int argc, char** argv) {
    CLI::App cli{"ramprider: a motorbike stunt-racing game"};
    cli.require_subcommand(0, 1);

    DemoOptions demo;
    auto* demoCmd = cli.add_subcommand("demo", "Run the headless engine demo and print what it did");
    demoCmd->add_option("--seconds", demo.seconds, "Seconds of game time to run")->check(CLI::PositiveNumber);
    demoCmd->add_option("--seed", demo.seed, "Seed for the runtime's randomness");

    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "ramprider: %s\n", e.what());
        return 2;
    }
    if (*demoCmd || cli.get_subcommands().empty()) return runDemo(demo);
    return 0;
}

}  // namespace rr::app

/*
 * Declares the command line with CLI11, parses it once and hands the filled options to the
 * function behind the chosen subcommand. The options write straight into locals of runCli, so
 * these have to outlive the parse, and what they hold beforehand serves as the default. The
 * validators turn bad values away during the parse, before a command has started. Afterwards the
 * optional paths are copied over if given, and the first branch that matches supplies the exit
 * code. A command line that does not parse exits with 2.
 */
#include "app/cli.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iostream>

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include "app/check_courses.h"
#include "app/demo.h"
#include "app/play.h"
#include "app/bench/bench_command.h"
#include "app/prefs_stress.h"
#include "app/replay/replay_ride.h"
#include "app/replay/replay_viewer.h"
#include "app/script/runner.h"
#include "app/sim.h"

namespace rr::app {

namespace {

// Number checks said in one short line. CLI11's own range checks let NaN through (every comparison
// with it is false), and print their bounds to hundreds of digits.
CLI::Validator finiteWithin(double lo, double hi) {
    // The lambda copies lo and hi because the validator is used after this function has returned.
    return CLI::Validator(
        [lo, hi](std::string& text) -> std::string {
            double v = 0;
            // An empty string is how a CLI11 validator accepts a value. Both bounds belong to the
            // range: with 0.5 to 1, the values 0.5 and 1 pass and 1.01 does not.
            if (CLI::detail::lexical_cast(text, v) && std::isfinite(v) && v >= lo && v <= hi) return {};
            return fmt::format("{} is not a number from {} to {}", text, lo, hi);
        },
        fmt::format("NUMBER {} to {}", lo, hi));
}

// A seed is a whole number from 0 to 2^64 - 1; "-1" or 2^64 would otherwise wrap round.
const CLI::Validator kSeed(
    [](std::string& text) -> std::string {
        uint64_t v = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        // from_chars stops at the first character that is not a digit, so "12x" yields 12 without
        // an error, and only the check on end turns it away. An empty text fails as well, and a
        // number too large is reported through ec.
        if (!text.empty() && ec == std::errc() && end == text.data() + text.size()) return {};
        return fmt::format("{} is not a whole number from 0 to 18446744073709551615", text);
    },
    "SEED");

// Longest run of game time a headless command takes on: a day.
constexpr double kMaxSeconds = 86400;

}  // namespace

int runCli(int argc, char** argv) {
    CLI::App cli{"ramprider: a motorbike stunt-racing game"};
    // At most one subcommand, and none is allowed too, which lets --screenshot stand without play
    // and a bare call run the demo.
    cli.require_subcommand(0, 1);

    DemoOptions demo;
    auto* demoCmd = cli.add_subcommand("demo", "Run the headless engine demo and print what it did");
    demoCmd->add_option("--seconds", demo.seconds, "Seconds of game time to run")
        ->check(finiteWithin(0, kMaxSeconds));
    demoCmd->add_option("--seed", demo.seed, "Seed for the runtime's randomness")->check(kSeed);

    PlayOptions play;
    auto* playCmd = cli.add_subcommand("play", "Open the game window");
    // The same three options go on the top level and on play and fill the same fields, so
    // "ramprider --frames 10" and "ramprider play --frames 10" ask for the same thing.
    for (CLI::App* a : {static_cast<CLI::App*>(&cli), playCmd}) {
        a->add_option("--scene", play.scene, "Scene to show (see play --list-scenes)");
        a->add_option("--screenshot", play.screenshot, "Render --frames frames, then write the picture to this PNG");
        a->add_option("--frames", play.frames, "Stop after this many frames")->check(CLI::NonNegativeNumber);
    }
    playCmd->add_option("--width", play.width, "Window width in pixels")->check(CLI::Range(320, 16384));
    playCmd->add_option("--height", play.height, "Window height in pixels")->check(CLI::Range(180, 16384));
    playCmd->add_flag("--fullscreen", play.fullscreen, "Start in full screen (F11 or Alt+Enter toggles)");
    // The leading exclamation mark makes this a negative flag: giving --no-vsync stores false in
    // play.vsync.
    playCmd->add_flag("!--no-vsync", play.vsync, "Do not wait for the display's vertical sync");
    playCmd->add_flag("--list-scenes", play.listScenes, "Print the scene names and exit");
    playCmd->add_option("--mode", play.mode, "Ride this mode (1 classic, 2 time, 3 tournament, 4 difficult)")
        ->check(CLI::Range(1, 4));
    // CLI11 looks the needed option up by name at this point, so --mode has to be added first. A
    // --level without --mode is a parse error.
    playCmd->add_option("--level", play.level, "Ride this level of --mode")->needs("--mode");
    playCmd->add_option("--data-dir", play.dataDir, "Keep the player's progress here (else RAMPRIDER_DATA_DIR, XDG_DATA_HOME)");
    playCmd->add_option("--remote-config", play.remoteConfig, "Read remote configuration from this file or URL");
    playCmd->add_flag("--dev", play.dev, "Turn the development keys on (C clears the level, G drops falling balls)");
    playCmd->add_option("--analytics", play.analytics.service, "Report to: local (the event log, default) or gameanalytics")
        ->check(CLI::IsMember({"local", "gameanalytics"}));
    playCmd->add_option("--ga-game-key", play.analytics.gameKey, "GameAnalytics' game key (else analytics.json)");
    playCmd->add_option("--ga-secret-key", play.analytics.secretKey, "GameAnalytics' secret key (else analytics.json)");
    playCmd->add_option("--ga-url", play.analytics.baseUrl, "GameAnalytics' address (else analytics.json, else its own)");
    int stressTrials = 1000;
    std::string stressDir;
    auto* stressCmd = cli.add_subcommand("prefs-stress", "Kill a preference-store writer at random moments and check the store");
    stressCmd->add_option("--trials", stressTrials, "Number of kills")->check(CLI::PositiveNumber);
    stressCmd->add_option("--dir", stressDir, "Directory for the store (a temporary one when absent)");

    BenchOptions bench;
    auto* benchCmd = cli.add_subcommand("bench", "Measure speed, memory and allocations: medians of repeated runs");
    benchCmd->add_flag("--json", bench.json, "Print one JSON object instead of a summary");
    benchCmd->add_option("--repetitions", bench.repetitions, "Runs each median is taken over")->check(CLI::Range(1, 1000));
    // The processes the command starts itself; not for people.
    benchCmd->add_option("--child", bench.child)->group("");
    // An empty group name keeps both options out of the help text, though they still parse.
    benchCmd->add_option("--spawned-at", bench.spawnedAtNs)->group("");

    std::string scriptFile;
    script::ScriptOptions scriptOpts;
    // Kept as a plain string so that empty can mean not given; it is copied into scriptOpts after
    // the parse.
    std::string scriptDataDir;
    auto* scriptCmd = cli.add_subcommand("script", "Run a scenario script headless; exit 0 passed, 1 failed, 2 bad line");
    scriptCmd->add_option("FILE", scriptFile, "The scenario script")->required();
    scriptCmd->add_option("--data-dir", scriptDataDir, "Keep the preference store here (default: a temporary directory)");
    scriptCmd->add_option("--seed", scriptOpts.seed, "Seed for the runtime's randomness")->check(kSeed);
    scriptCmd->add_option("--frame-rate", scriptOpts.frameRate, "Frames per second of real time")
        ->check(finiteWithin(1, 1000));
    scriptCmd->add_option("--remote-config", scriptOpts.remoteConfigSource, "Read remote configuration from this file or URL");
    scriptCmd->add_flag("--window", scriptOpts.window, "Show the run in the front end");
    scriptCmd->add_flag("--dev", scriptOpts.devKeys, "Turn the development keys on");

    SimOptions sim;
    // These are strings for the same reason, and simReplay below follows the same pattern.
    std::string simDataDir, simCoursesDir, simGhost, simTrace;
    auto* simCmd = cli.add_subcommand("sim", "Ride one level headless and print what came of it; exit 2 when it cannot be ridden");
    simCmd->add_option("--mode", sim.mode, "1 classic, 2 time, 3 tournament, 4 difficult")->required();
    simCmd->add_option("--level", sim.level, "The level (the tournament in mode 3)")->required();
    simCmd->add_flag("--autopilot", sim.autopilot, "Let the autopilot ride");
    simCmd->add_flag("--json", sim.json, "Print the result as one JSON object");
    simCmd->add_option("--data-dir", simDataDir, "Keep the preference store here (default: a temporary directory)");
    simCmd->add_option("--courses-dir", simCoursesDir, "Ride the courses of this folder's index.json");
    simCmd->add_option("--seed", sim.seed, "Seed for the runtime's randomness")->check(kSeed);
    simCmd->add_option("--frame-rate", sim.frameRate, "Frames per second of real time")
        ->check(finiteWithin(1, 1000));
    // Zero is accepted here, and the upper bound is the day that the demo's --seconds shares.
    simCmd->add_option("--timeout", sim.timeout, "Simulated seconds before giving up")
        ->check(finiteWithin(0, kMaxSeconds));
    simCmd->add_option("--record-ghost", simGhost, "Write the bike's path to this file for a recorded rider");
    simCmd->add_option("--pace", sim.pace, "The autopilot's share of top speed")->check(finiteWithin(0.5, 1));
    simCmd->add_option("--trace", simTrace, "Write what the autopilot saw and did each frame to this file");
    std::string simReplay;
    simCmd->add_option("--record-replay", simReplay, "Write the ride's replay to this file");

    auto* replayCmd = cli.add_subcommand("replay", "Check or watch a recorded ride");
    // A plain "replay" is a parse error, because one of the nested subcommands below has to follow
    // it.
    replayCmd->require_subcommand(1);
    ReplayVerifyOptions verify;
    verify.coursesDir = std::filesystem::path(RAMPRIDER_DATA_DIR_DEFAULT) / "courses";
    auto* verifyCmd = replayCmd->add_subcommand(
        "verify", "Ride a replay again headless; exit 0 when it ends as recorded, 1 when not, 2 when it cannot be used");
    verifyCmd->add_option("FILE", verify.file, "The replay")->required();
    verifyCmd->add_flag("--json", verify.json, "Print the result as one JSON object");
    verifyCmd->add_option("--repeat", verify.repeat, "Ride it this many times in this process; all must agree")
        ->check(CLI::Range(1, 100000));
    verifyCmd->add_option("--courses-dir", verify.coursesDir, "Ride the courses of this folder's index.json");
    ReplayPlayOptions watch;
    // This copies the default before the parse, so a --courses-dir given to verify does not reach
    // play.
    watch.coursesDir = verify.coursesDir;
    // The validator accepts 0 and up, so -1 cannot come from the user and marks the option as
    // absent, while a pause at 0 still counts.
    double watchPauseAt = -1;
    auto* watchCmd = replayCmd->add_subcommand(
        "play",
        "Watch a replay in the window: Space plays and pauses, Up and Down change the speed, Left and Right or the "
        "bar seek, C switches to the orbit camera");
    watchCmd->add_option("FILE", watch.file, "The replay")->required();
    // The text is compared as a number, so "2" and "2.0" both match, while 3 is refused.
    watchCmd->add_option("--speed", watch.view.speed, "0.25, 0.5, 1, 2 or 4 times the ride's own speed")
        ->check(CLI::IsMember({0.25, 0.5, 1.0, 2.0, 4.0}));
    watchCmd->add_option("--pause-at", watchPauseAt, "Pause when the race clock reaches this, and close")
        ->check(finiteWithin(0, kMaxSeconds));
    watchCmd->add_option("--screenshot", watch.view.screenshot, "With --pause-at: write the paused picture to this PNG");
    watchCmd->add_option("--start-at", watch.view.startAt, "Start this many seconds of riding into the replay")
        ->check(finiteWithin(0, kMaxSeconds));
    watchCmd->add_flag("--orbit", watch.view.orbit, "Start with the orbit camera");
    watchCmd->add_option("--courses-dir", watch.coursesDir, "Ride the courses of this folder's index.json");

    CheckOptions check;
    // This is the folder above the courses: runCheckCourses appends "courses" itself, unlike the
    // --courses-dir options, which name that folder directly.
    check.dataDir = RAMPRIDER_DATA_DIR_DEFAULT;
    auto* checkCmd = cli.add_subcommand("check-courses", "Ride every course with the autopilot and check the content; exit 1 when any fails");
    checkCmd->add_option("--data-dir", check.dataDir, "The game data folder whose courses/ are checked");
    checkCmd->add_option("--jobs", check.jobs, "Courses ridden side by side")->check(CLI::Range(1, 256));
    checkCmd->add_flag("--write-time-limits", check.writeTimeLimits, "Write courses/time_limits.json from the autopilot's times");

    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "ramprider: %s\n", e.what());
        return 2;
    }
    // The counts cover options given at the top level; those after play belong to playCmd. Because
    // this test comes first, a top-level --frames opens the window even when another subcommand
    // follows.
    bool playOptionsGiven = cli.count("--screenshot") + cli.count("--frames") + cli.count("--scene") > 0;
    if (*playCmd || playOptionsGiven) return runPlay(play);
    if (*stressCmd) return runPrefsStress(stressTrials, stressDir);
    if (*benchCmd) return runBench(bench);
    if (*scriptCmd) {
        if (!scriptDataDir.empty()) scriptOpts.dataDir = scriptDataDir;
        return script::runScriptFile(scriptFile, scriptOpts);
    }
    if (*simCmd) {
        // The copies are conditional so that an option left out keeps the field's default instead
        // of becoming an empty path.
        if (!simDataDir.empty()) sim.dataDir = simDataDir;
        if (!simCoursesDir.empty()) sim.coursesDir = simCoursesDir;
        if (!simGhost.empty()) sim.recordGhost = simGhost;
        if (!simTrace.empty()) sim.trace = simTrace;
        if (!simReplay.empty()) sim.recordReplay = simReplay;
        return runSimCommand(sim);
    }
    // The nested subcommands are tested directly, so replayCmd needs no branch of its own.
    if (*verifyCmd) return runReplayVerify(verify);
    if (*watchCmd) {
        if (watchPauseAt >= 0) watch.view.pauseAt = watchPauseAt;
        return runReplayPlay(watch);
    }
    if (*checkCmd) {
        std::error_code ec;
        // The link names the running binary whatever the working directory is. That matters
        // because runProgram does no PATH search when it starts the program again for each course;
        // argv[0] is used if the link cannot be read.
        check.program = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (ec) check.program = argv[0];
        return runCheckCourses(check);
    }
    // This branch comes after the play test, so an empty subcommand list here means that none of
    // the top-level play options was given either.
    if (*demoCmd || cli.get_subcommands().empty()) return runDemo(demo);
    // A subcommand declared above without a branch of its own would end up here, doing nothing and
    // reporting success.
    return 0;
}

}  // namespace rr::app

#include "app/bench/bench_command.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/bench/alloc_counter.h"
#include "app/bench/lent_world.h"
#include "app/bench/physics_rig.h"
#include "app/bench/prefs_fixture.h"
#include "app/bench/replay_figures.h"
#include "app/bench/ride.h"
#include "app/bench/window_bench.h"
#include "app/session.h"
#ifdef RAMPRIDER_HAS_FRONTEND
#include "frontend/window.h"
#endif
#include "engine/physics/physics_world.h"
#include "game/content/course.h"
#include "game/core/modes.h"
#include "game/race/level_manager.h"

extern char** environ;

namespace rr::app {

namespace {

// CLOCK_MONOTONIC is one clock for every process of the machine, so a child can read it against the
// moment its parent spawned it.
int64_t monotonicNs() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

double secondsOf(const std::function<void()>& f) {
    int64_t t0 = monotonicNs();
    f();
    return double(monotonicNs() - t0) * 1e-9;
}

std::optional<double> median(std::vector<double> v) {
    if (v.empty()) return std::nullopt;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// ---------------------------------------------------------------- in this process

constexpr int kRigPieces = 300;  // the static boxes of a long course
constexpr int kPacingCap = 60;
constexpr int kRigRounds = 10;
constexpr int kRigSteps = 200;

struct PhysicsFigures {
    double wrapperUs = 0, bareUs = 0, tunedUs = 0;
};

PhysicsFigures measurePhysics() {
    bench::WrapperRig wrapper(kRigPieces);
    bench::BareRig bare(kRigPieces, false);
    bench::BareRig tuned(kRigPieces, true);
    for (int i = 0; i < 200; ++i) {  // contact pairs, pools and caches settle first
        wrapper.step();
        bare.step();
        tuned.step();
    }
    // The rigs take short turns, so a burst of load from elsewhere on the machine falls on all alike.
    double wrapperS = 0, bareS = 0, tunedS = 0;
    for (int r = 0; r < kRigRounds; ++r) {
        wrapperS += secondsOf([&] {
            for (int i = 0; i < kRigSteps; ++i) wrapper.step();
        });
        bareS += secondsOf([&] {
            for (int i = 0; i < kRigSteps; ++i) bare.step();
        });
        tunedS += secondsOf([&] {
            for (int i = 0; i < kRigSteps; ++i) tuned.step();
        });
    }
    constexpr double steps = kRigRounds * kRigSteps;
    return {wrapperS * 1e6 / steps, bareS * 1e6 / steps, tunedS * 1e6 / steps};
}

constexpr int kSteadyFrames = 600;
constexpr double kFrameTime = 1.0 / 60;

struct FrameFigures {
    double frameUs = 0, bareUs = 0, timeScale = 0;
    std::optional<double> allocsPerFrame;
    bool stillRiding = false;
};

FrameFigures measureFrame(const bench::LongRoad& road) {
    bench::Ride r(road.dir);
    // Ten seconds of riding from the start of the race: the bike is at top speed and every pool the
    // ride fills has grown to its size.
    for (int i = 0; i < 60 * 60 && !r.lm().canStartTimer; ++i) r.rideFrame();
    r.rideFor(600);
    FrameFigures f;
    f.timeScale = r.rt.time().timeScale;
    auto frames = [&] {
        for (int i = 0; i < kSteadyFrames; ++i) r.rt.frame(kFrameTime);
    };
    f.frameUs = secondsOf(frames) * 1e6 / kSteadyFrames;
    int64_t allocs = bench::allocationsDuring(frames);
    if (bench::allocationsCounted()) f.allocsPerFrame = double(allocs) / kSteadyFrames;
    f.stillRiding = r.lm().canClear && r.lm().canFail;
    // The same bodies in Bullet alone, with its default settings: one 0.02 s step per frame, as 60
    // frames a second at time scale 1.2 give.
    bench::LentWorld bare(PhysicsWorld::of(r.rt), *r.lm().MainRigidBody);
    f.bareUs = secondsOf([&] {
                   for (int i = 0; i < kSteadyFrames; ++i) bare.step();
               }) *
               1e6 / kSteadyFrames;
    return f;
}

// Scene 3 with classic course 1, through the first frame, which builds the course; tearing the
// runtime down afterwards is not part of it.
double measureSceneBuildMs() {
    std::optional<bench::Ride> ride;
    double s = secondsOf([&] {
        ride.emplace(game::courseDataDir());
        ride->rt.frame(kFrameTime);
    });
    return s * 1e3;
}

struct PrefsFigures {
    double writeUs = 0, readUs = 0;
};

PrefsFigures measurePrefs() {
    constexpr int kWrites = 200, kReads = 20000;
    bench::BenchStore b;
    int32_t coins = 0;
    double w = secondsOf([&] {
        for (int i = 0; i < kWrites; ++i) b.store->setInt(game::PrefKeys::_COINS_PP, ++coins);
    });
    int64_t sum = 0;
    double r = secondsOf([&] {
        for (int i = 0; i < kReads; ++i) sum += b.store->getInt(game::PrefKeys::_COINS_PP);
    });
    if (sum != int64_t(coins) * kReads)
        throw std::runtime_error("the store read back a value it was not given");
    return {w * 1e6 / kWrites, r * 1e6 / kReads};
}

// ---------------------------------------------------------------- in processes of their own

constexpr const char* kChildMark = "bench-child ";

struct ChildRun {
    bool ok = false;
    std::string output;  // standard output and error together
};

// A fresh copy of this very binary, so a figure about a process start or a process's memory is one
// of the game itself and not of whatever this process has built up.
ChildRun spawnSelf(std::vector<std::string> args, bool stampSpawn, std::vector<std::string> wrapper = {}) {
    ChildRun run;
    std::error_code ec;
    std::string exe = std::filesystem::read_symlink("/proc/self/exe", ec).string();
    int fds[2];
    if (ec || ::pipe2(fds, O_CLOEXEC) != 0) {
        run.output = "cannot prepare a child process";
        return run;
    }
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    ::posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    args.insert(args.begin(), {exe, "bench"});
    if (stampSpawn) args.insert(args.end(), {"--spawned-at", std::to_string(monotonicNs())});
    // A wrapper (xvfb-run) is found on the PATH and runs this binary itself.
    args.insert(args.begin(), wrapper.begin(), wrapper.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int rc = ::posix_spawnp(&pid, args.front().c_str(), &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (rc != 0) {
        ::close(fds[0]);
        run.output = "cannot start " + exe;
        return run;
    }
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        run.output.append(buf, size_t(n));
    }
    ::close(fds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// The values after the child's mark and `what`, from the line that carries them.
std::optional<std::istringstream> childReport(const ChildRun& run, const std::string& what) {
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(kChildMark + what + " ", 0) == 0)
            return std::istringstream(line.substr(std::string(kChildMark).size() + what.size()));
    return std::nullopt;
}

// The child reports its own time since the spawn call, read at the end of the menu's first frame: the
// exit comes later, after a teardown a player never waits for, so timing to the exit would overstate it.
std::optional<double> measureStartToMenuMs(std::string& problem) {
    ChildRun run = spawnSelf({"--child", "menu"}, true);
    int64_t ns = -1;
    if (auto r = childReport(run, "menu_ns"); run.ok && r && (*r >> ns) && ns >= 0) return double(ns) * 1e-6;
    problem = "start_to_menu_ms: the child did not reach the menu: " + run.output;
    return std::nullopt;
}

struct WindowFigures {
    double firstFrameMs = 0, fps = 0;
};

// The window's child; on a machine with no display it runs on a virtual screen of its own.
std::optional<WindowFigures> measureWindow(std::string& problem) {
    std::vector<std::string> wrapper;
    if (bench::windowChildLaunch().needsVirtualScreen) wrapper = {"xvfb-run", "-a", "-s", "-screen 0 1280x720x24"};
    ChildRun run = spawnSelf({"--child", "window"}, false, wrapper);
    long long firstNs = 0, wallNs = 0;
    int frames = 0;
    if (auto r = childReport(run, "window"); run.ok && r && (*r >> firstNs >> frames >> wallNs) && wallNs > 0 && frames > 0)
        return WindowFigures{double(firstNs) * 1e-6, double(frames) / (double(wallNs) * 1e-9)};
    problem = "window_fps: the window's child failed: " + run.output;
    return std::nullopt;
}

struct RideFigures {
    double speedX = 0, peakRssMb = 0, firstBuildMs = 0;
    bool cleared = false;
};

// The ride runs in a process of its own, so that its peak resident size is the ride's and the game's,
// not this process's after its other measurements.
std::optional<RideFigures> measureRide(std::string& problem) {
    ChildRun run = spawnSelf({"--child", "ride"}, false);
    int frames = 0, cleared = 0;
    int64_t wallNs = 0, firstBuildNs = 0, peakKb = 0;
    if (auto r = childReport(run, "ride"); run.ok && r &&
                                           (*r >> frames >> wallNs >> cleared >> firstBuildNs >> peakKb) &&
                                           wallNs > 0 && peakKb > 0)
        return RideFigures{double(frames) / 60 / (double(wallNs) * 1e-9), double(peakKb) / 1024,
                           double(firstBuildNs) * 1e-6, cleared == 1};
    problem = "ride_speed_x: the ride's child failed: " + run.output;
    return std::nullopt;
}

// The high-water mark of this process's own memory since its exec. Not getrusage's ru_maxrss: after a
// spawn that shares the parent's memory until exec, Linux counts the parent's peak into the child's.
int64_t peakResidentKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6));
    return 0;
}

int runChild(const BenchOptions& opts) {
    if (opts.child == "menu") {
        GameSession session;
        if (!session.load(game::scene::kSplash)) return 1;
        SceneManager& scenes = session.runtime().scenes();
        for (int i = 0; i < 60 * 60 && scenes.activeScene().buildIndex() != game::scene::kMenu; ++i)
            session.frame();
        if (scenes.activeScene().buildIndex() != game::scene::kMenu) return 1;
        std::printf("%smenu_ns %lld\n", kChildMark, static_cast<long long>(monotonicNs() - opts.spawnedAtNs));
        return 0;
    }
    if (opts.child == "ride") {
        // The first scene of a process also makes what every later one shares (the synthesized
        // sounds); that is start-up, so it is timed on its own and the ride after it.
        double firstBuild = secondsOf([] {
            bench::Ride warm(game::courseDataDir());
            warm.rt.frame(kFrameTime);
        });
        bench::CourseRun run;
        double s = secondsOf([&] { run = bench::rideWholeCourse(1); });
        std::printf("%sride %d %lld %d %lld %lld\n", kChildMark, run.frames, static_cast<long long>(s * 1e9),
                    run.cleared ? 1 : 0, static_cast<long long>(firstBuild * 1e9),
                    static_cast<long long>(peakResidentKb()));
        return 0;
    }
    if (opts.child == "window") return bench::runWindowChild(kChildMark);
    std::fprintf(stderr, "ramprider: bench --child is \"menu\", \"ride\" or \"window\"\n");
    return 2;
}

// The window's frame pacing at a frame-rate cap: each frame's interval, from one pacer's return to the
// next, over the cap's period. The frames do almost nothing, so the pacer alone decides.
struct PacingFigures {
    double medianRatio = 0, worstRatio = 0;
};

std::optional<PacingFigures> measurePacing(int cap) {
#ifdef RAMPRIDER_HAS_FRONTEND
    constexpr int kFrames = 40;
    frontend::FramePacer pacer;
    pacer.wait(cap);
    std::vector<double> intervals;
    int64_t last = monotonicNs();
    for (int i = 0; i < kFrames; ++i) {
        pacer.wait(cap);
        int64_t now = monotonicNs();
        intervals.push_back(double(now - last) * 1e-9 * cap);
        last = now;
    }
    return PacingFigures{*median(intervals), *std::max_element(intervals.begin(), intervals.end())};
#else
    (void)cap;
    return std::nullopt;
#endif
}

// ---------------------------------------------------------------- the report

nlohmann::ordered_json figure(const std::optional<double>& v) {
    if (!v) return nullptr;
    return std::round(*v * 1e4) / 1e4;
}

std::string shown(const std::optional<double>& v, const char* format) {
    if (!v) return "not measured";
    char buf[64];
    std::snprintf(buf, sizeof buf, format, *v);
    return buf;
}

}  // namespace

int runBench(const BenchOptions& opts) {
    if (!opts.child.empty()) return runChild(opts);

    std::vector<double> wrapperUs, bareUs, tunedRatio, physicsRatio, frameUs, frameBareUs, frameRatio,
        timeScale, allocs, buildMs, rideSpeed, rss, firstBuildMs, menuMs, writeUs, readUs, pacing, pacingWorst,
        replayVerifyX, replaySeekMs, replaySnapshotMb, windowFirstMs, windowFps;
    std::vector<std::string> problems;
    std::optional<double> replayBytesPerMin;
    bool allCleared = true, allRiding = true;
    {
        bench::LongRoad road;
        std::string replayProblem;
        std::optional<bench::ReplayFixture> replay = bench::ReplayFixture::record(game::courseDataDir(), replayProblem);
        if (replay) replayBytesPerMin = replay->bytesPerMinute();
        else problems.push_back(replayProblem);
        // The long road ridden for over three minutes, to seek in.
        std::optional<bench::ReplayFixture> longRide = bench::ReplayFixture::record(road.dir, replayProblem);
        if (!longRide) problems.push_back(replayProblem);
        // Each run measures everything once, so a slow spell of the machine touches one run of each figure.
        for (int rep = 0; rep < opts.repetitions; ++rep) {
            PhysicsFigures p = measurePhysics();
            wrapperUs.push_back(p.wrapperUs);
            bareUs.push_back(p.bareUs);
            physicsRatio.push_back(p.wrapperUs / p.bareUs);
            tunedRatio.push_back(p.wrapperUs / p.tunedUs);

            FrameFigures f = measureFrame(road);
            frameUs.push_back(f.frameUs);
            frameBareUs.push_back(f.bareUs);
            frameRatio.push_back(f.frameUs / f.bareUs);
            timeScale.push_back(f.timeScale);
            if (f.allocsPerFrame) allocs.push_back(*f.allocsPerFrame);
            allRiding = allRiding && f.stillRiding;

            buildMs.push_back(measureSceneBuildMs());

            std::string problem;
            if (auto r = measureRide(problem)) {
                rideSpeed.push_back(r->speedX);
                rss.push_back(r->peakRssMb);
                firstBuildMs.push_back(r->firstBuildMs);
                allCleared = allCleared && r->cleared;
            } else {
                problems.push_back(problem);
            }
            if (auto m = measureStartToMenuMs(problem))
                menuMs.push_back(*m);
            else
                problems.push_back(problem);

            if (replay) {
                if (auto x = replay->verifySpeedX(problem)) replayVerifyX.push_back(*x);
                else problems.push_back(problem);
            }
            if (longRide) {
                if (auto seek = longRide->seekToMiddle(problem)) {
                    replaySeekMs.push_back(seek->ms);
                    replaySnapshotMb.push_back(seek->snapshotMb);
                } else {
                    problems.push_back(problem);
                }
            }
            if (auto w = measureWindow(problem)) {
                windowFirstMs.push_back(w->firstFrameMs);
                windowFps.push_back(w->fps);
            } else {
                problems.push_back(problem);
            }

            PrefsFigures pr = measurePrefs();
            writeUs.push_back(pr.writeUs);
            readUs.push_back(pr.readUs);

            if (auto pf = measurePacing(kPacingCap)) {
                pacing.push_back(pf->medianRatio);
                pacingWorst.push_back(pf->worstRatio);
            }
        }
    }
    if (!allRiding)
        problems.push_back(
            "frame_vs_physics_ratio: the long road's ride ended before its frames were measured");
    if (!allCleared) problems.push_back("ride_speed_x: the ride did not clear course 1");

    bool counted = bench::allocationsCounted();
    // A zero is only worth reporting from a counter that is seen to count.
    if (counted) {
        // Through a volatile pointer, so the compiler cannot drop the pair of new and delete.
        std::vector<int>* volatile probe = nullptr;
        int64_t n = bench::allocationsDuring([&] { probe = new std::vector<int>(64); });
        delete probe;
        if (n < 2) {
            problems.push_back("allocs_per_frame: the counting allocator missed a known allocation");
            allocs.clear();
        }
    }
    nlohmann::ordered_json j;
    j["repetitions"] = opts.repetitions;
    j["physics_wrapper_ratio"] = figure(median(physicsRatio));
    j["frame_vs_physics_ratio"] = figure(median(frameRatio));
    j["scene3_build_ms"] = figure(median(buildMs));
    j["ride_speed_x"] = figure(median(rideSpeed));
    j["peak_rss_mb"] = figure(median(rss));
    j["start_to_menu_ms"] = figure(median(menuMs));
    j["window_first_frame_ms"] = figure(median(windowFirstMs));
    j["window_fps"] = figure(median(windowFps));
    j["prefs_write_us"] = figure(median(writeUs));
    j["prefs_read_us"] = figure(median(readUs));
    j["allocs_per_frame"] = figure(median(allocs));
    j["frame_pacing_ratio"] = figure(median(pacing));
    j["frame_pacing_worst_ratio"] = figure(median(pacingWorst));
    j["frame_pacing_cap"] = kPacingCap;
    j["replay_verify_x"] = figure(median(replayVerifyX));
    j["replay_seek_ms"] = figure(median(replaySeekMs));
    j["replay_snapshot_mb"] = figure(median(replaySnapshotMb));
    j["replay_bytes_per_min"] = figure(replayBytesPerMin);
    j["allocs_counted"] = counted;
    if (!counted) j["allocs_note"] = "this build has no counting allocator (RAMPRIDER_COUNT_ALLOCS is off)";
    j["physics_step_us"] = figure(median(wrapperUs));
    j["physics_bare_step_us"] = figure(median(bareUs));
    j["physics_rig_boxes"] = kRigPieces;
    // Against a bare loop that shares the course's box shape and skips refreshing static bounds.
    j["physics_wrapper_vs_tuned_ratio"] = figure(median(tunedRatio));
    j["scene3_first_build_ms"] = figure(median(firstBuildMs));
    j["frame_us"] = figure(median(frameUs));
    j["frame_bare_physics_us"] = figure(median(frameBareUs));
    j["frame_time_scale"] = figure(median(timeScale));
    j["ride_cleared"] = allCleared && !rideSpeed.empty();
    j["peak_rss_of"] = "the ride's own child process (its VmHWM)";
    j["problems"] = problems;

    if (opts.json) {
        std::printf("%s\n", j.dump(2).c_str());
    } else {
        auto m = [](const std::vector<double>& v) { return median(v); };
        std::printf("ramprider bench: every figure is the median of %d run%s\n", opts.repetitions,
                    opts.repetitions == 1 ? "" : "s");
        std::printf("  physics step, ours against bare Bullet   %s  (%s against %s, %d course boxes)\n",
                    shown(m(physicsRatio), "%.2fx").c_str(), shown(m(wrapperUs), "%.1f us").c_str(),
                    shown(m(bareUs), "%.1f us").c_str(), kRigPieces);
        std::printf("  the same against a tuned bare loop       %s\n", shown(m(tunedRatio), "%.2fx").c_str());
        std::printf("  gameplay frame against Bullet alone      %s  (%s against %s, time scale %s)\n",
                    shown(m(frameRatio), "%.2fx").c_str(), shown(m(frameUs), "%.1f us").c_str(),
                    shown(m(frameBareUs), "%.1f us").c_str(), shown(m(timeScale), "%.2g").c_str());
        std::printf("  building scene 3 with course 1           %s\n", shown(m(buildMs), "%.2f ms").c_str());
        std::printf(
            "  the same, first in a fresh process       %s (it makes the sounds every scene shares)\n",
            shown(m(firstBuildMs), "%.1f ms").c_str());
        std::printf("  riding course 1 headless                 %s real time%s\n",
                    shown(m(rideSpeed), "%.0fx").c_str(), allCleared ? "" : " (not cleared)");
        std::printf("  verifying a replay of that ride          %s real time\n",
                    shown(m(replayVerifyX), "%.0fx").c_str());
        std::printf("  a seek to the middle of a 3-minute ride  %s (from the snapshot before it)\n",
                    shown(m(replaySeekMs), "%.1f ms").c_str());
        std::printf("  memory of each snapshot kept to seek     %s\n", shown(m(replaySnapshotMb), "%.1f MB").c_str());
        std::printf("  replay file per minute of riding         %s\n", shown(replayBytesPerMin, "%.0f bytes").c_str());
        std::printf("  peak resident size of that ride          %s (its own process)\n",
                    shown(m(rss), "%.1f MB").c_str());
        std::printf("  process start to the menu's first frame  %s\n", shown(m(menuMs), "%.1f ms").c_str());
        std::printf("  frame interval at a %d cap, over 1/%d s   %s  (the longest of a run %s)\n", kPacingCap,
                    kPacingCap, shown(m(pacing), "%.3f").c_str(), shown(m(pacingWorst), "%.3f").c_str());
        std::printf("  process start to the window's first frame %s\n", shown(m(windowFirstMs), "%.1f ms").c_str());
        std::printf("  gameplay frames a second, software GL    %s (1280 x 720, no vsync)\n",
                    shown(m(windowFps), "%.1f").c_str());
        std::printf("  preference write / read                  %s / %s\n",
                    shown(m(writeUs), "%.1f us").c_str(), shown(m(readUs), "%.3f us").c_str());
        if (counted)
            std::printf("  heap allocations in a riding frame       %s\n", shown(m(allocs), "%.2f").c_str());
        else
            std::printf(
                "  heap allocations in a riding frame       not counted: built without "
                "RAMPRIDER_COUNT_ALLOCS\n");
        for (const auto& p : problems) std::printf("  problem: %s\n", p.c_str());
    }
    return problems.empty() ? 0 : 1;
}

}  // namespace rr::app

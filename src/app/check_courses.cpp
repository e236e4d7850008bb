/*
 * Rides the index's courses in child processes and turns the outcomes into printed verdicts and an
 * exit code. runCheckCourses lists one CourseRun per filled slot, and a pool of threads claims
 * them, starting the sim command through runProgram and parsing the JSON it prints. The list must
 * keep its size while the threads run, since they hold references into it. After the join, new
 * limits may be written, and then judge, judgeFlips and the rival check decide. The exit code is 0
 * for a pass, 1 for failing content and 2 when the check itself cannot be carried out.
 */
#include "app/check_courses.h"

#include <fcntl.h>
#include <stdlib.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <thread>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <nlohmann/json.hpp>

#include "app/replay/rival_courses.h"
#include "game/content/course.h"
#include "game/content/data_file.h"
#include "game/core/modes.h"
#include "platform/files/own_temp_dir.h"

extern char** environ;

namespace rr::app {

namespace {

const char* modeName(int mode) {
    switch (mode) {
        case game::mode::kClassic: return "classic";
        case game::mode::kTournament: return "tournament";
        case game::mode::kDifficult: return "difficult";
        default: return "mode";
    }
}

}  // namespace

bool runProgram(const std::vector<std::string>& args, const std::filesystem::path& errFile, std::string& out,
                int& status) {
    // Workers start side by side: a pipe another thread opens meanwhile must not reach this child, or
    // that worker's read would wait for this child to end too.
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child applies these actions in the order they are added. The pipe must be copied to
    // standard output before the last action closes everything from descriptor 3 up, and the copy
    // does not inherit the close-on-exec flag, so it survives the exec.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which outlive the spawn, and the null after them
    // ends the list.
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so the first argument has to be a usable path, and args
    // must not be empty.
    int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (rc != 0) {
        ::close(pipeFds[0]);
        return false;
    }
    char buf[4096];
    // A read of 0 means that no write end is open any more. The parent closed its own copy above;
    // had it kept it, this loop would wait forever.
    for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) != 0;) {
        // An interrupted read is tried again. Other errors end the reading, but the child is still
        // reaped below.
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        out.append(buf, size_t(n));
    }
    ::close(pipeFds[0]);
    // The wait comes after the pipe is drained, because a child blocked on a full pipe would not
    // exit. It is retried when a signal interrupts it.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return true;
}

namespace {

/// The last error line a worker wrote, as the reason a course could not be ridden.
std::string lastLine(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    const std::string prefix = "ramprider sim: ";
    // Searching from position 0 matches the prefix just at the start of the line, so "ramprider
    // sim: no such level" becomes "no such level". A missing or empty log leaves last empty and
    // gets the fixed wording.
    if (last.rfind(prefix, 0) == 0) last = last.substr(prefix.size());
    return last.empty() ? "the ride stopped without a word" : last;
}

std::string describe(const CourseRun& run) {
    std::string name = fmt::format("{} {:>2} {:<22}", modeName(run.mode), run.level, run.file);
    if (!run.result) return fmt::format("{} not ridden: {}", name, run.error);
    const SimResult& r = *run.result;
    // Cleared is tested before failed, so "timeout" stands for a ride that was neither.
    return fmt::format("{} {:<8} {:7.2f} s  {} respawns  {} ball failures  air {:.2f} s  {} flips  ({:.0f} ms)", name,
                       r.cleared ? "cleared" : r.failed ? "failed" : "timeout", r.time, r.respawns, r.ballFailures,
                       r.longestAir, r.flips, r.wallMs);
}

}  // namespace

// Rounding up keeps the whole-second limit from falling under the margin: 40.2 s gives 54.27 and
// is written as 55, while judge asks for at least 50.25.
int limitToWrite(float sceneTime) { return int(std::ceil(double(sceneTime) * kWrittenLimitMargin)); }

// The tests run in order and the first that fails gives the reason, so the missing result has to
// be ruled out before anything reads it. For a scene time of 40 s the limit must reach 50: 49
// fails and 50 passes. An empty limit skips that test.
std::optional<std::string> judge(const CourseRun& run, std::optional<float> limit) {
    if (!run.result) return "could not be ridden: " + run.error;
    const SimResult& r = *run.result;
    if (!r.cleared) return std::string(r.failed ? "the autopilot failed it" : "the autopilot did not finish in time");
    if (run.mode == game::mode::kDifficult && r.ballFailures >= kMaxBallFailures)
        return fmt::format("{} ball failures (fewer than {} wanted)", r.ballFailures, kMaxBallFailures);
    if (run.mode == game::mode::kClassic && run.level >= kFirstFlipLevel && r.longestAir < kFlipFlight)
        return fmt::format("no kicker: the longest flight is {:.2f} s, under the {:.1f} s a back flip takes", r.longestAir,
                           kFlipFlight);
    // The time mode's clock runs from the scene's start, through the countdown, so that is the time
    // the limit has to cover.
    if (limit && double(*limit) < kTimeLimitMargin * double(r.sceneTime))
        return fmt::format("time limit {:.0f} s is under {} x the autopilot's {:.2f} s", *limit, kTimeLimitMargin,
                           r.sceneTime);
    return std::nullopt;
}

std::optional<std::string> judgeFlips(const std::vector<CourseRun>& runs) {
    int classic = 0, flipped = 0;
    for (const CourseRun& run : runs) {
        if (run.mode != game::mode::kClassic) continue;
        ++classic;
        if (run.result && run.result->flips > 0) ++flipped;
    }
    // Doubling avoids a rounded half: of 5 classic courses, 2 with a flip fail (4 < 5) and 3 pass,
    // whereas 5 / 2 would let 2 through. Courses that could not be ridden still count in the
    // total, and a list with no classic course passes.
    if (2 * flipped >= classic) return std::nullopt;
    return fmt::format("the autopilot landed a flip on {} of {} classic courses (at least half wanted)", flipped, classic);
}

int runCheckCourses(const CheckOptions& opts) {
    const auto start = std::chrono::steady_clock::now();
    const std::filesystem::path coursesDir = opts.dataDir / "courses";
    const std::filesystem::path indexFile = coursesDir / "index.json";
    auto text = game::readDataFile(indexFile);
    if (!text) {
        std::fprintf(stderr, "check-courses: %s cannot be read\n", indexFile.c_str());
        return 2;
    }
    game::CourseError err;
    auto index = game::parseCourseIndex(*text, indexFile.string(), err);
    if (!index) {
        std::fprintf(stderr, "check-courses: %s\n", err.message().c_str());
        return 2;
    }
    std::vector<float> written;
    const std::filesystem::path limitsFile = coursesDir / "time_limits.json";
    // The limits file is optional: without it written stays empty, and timeLimitFor still has the
    // index's limits to work from. A file that exists but cannot be read or parsed stops the
    // check.
    if (std::filesystem::exists(limitsFile)) {
        auto limitsText = game::readDataFile(limitsFile);
        auto limits = limitsText ? game::parseTimeLimits(*limitsText, limitsFile.string(), err) : std::nullopt;
        if (!limits) {
            std::fprintf(stderr, "check-courses: %s\n",
                         limitsText ? err.message().c_str() : (limitsFile.string() + ": cannot be read").c_str());
            return 2;
        }
        written = *limits;
    }

    std::vector<CourseRun> runs;
    std::vector<std::string> notes;
    // Slot i becomes level i + 1. A slot past the end of the list, or with an empty name, goes
    // into a note instead of a run: 3 names for 5 slots give levels 1 to 3 and a note naming 4 and
    // 5.
    auto add = [&](int mode, int slots, const std::vector<std::string>& files) {
        std::vector<std::string> empty;
        for (int i = 0; i < slots; ++i) {
            if (size_t(i) >= files.size() || files[size_t(i)].empty()) {
                empty.push_back(std::to_string(i + 1));
                continue;
            }
            runs.push_back({mode, i + 1, files[size_t(i)], std::nullopt, ""});
        }
        if (!empty.empty())
            notes.push_back(fmt::format("{} levels without a course in the index: {}", modeName(mode),
                                        fmt::join(empty, " ")));
    };
    std::vector<std::string> classic, difficult, tournament;
    std::vector<float> indexLimits;
    for (auto& e : index->classic) {
        classic.push_back(e.file);
        indexLimits.push_back(e.timeLimit);
    }
    for (auto& e : index->difficult) difficult.push_back(e.file);
    for (auto& e : index->tournament) tournament.push_back(e.file);
    add(game::mode::kClassic, game::mode::kClassicLevels, classic);
    add(game::mode::kDifficult, game::mode::kDifficultLevels, difficult);
    add(game::mode::kTournament, game::mode::kTournaments, tournament);

    // Each course is ridden in a process of its own: runtimes share nothing, and a crash on one course
    // is reported as that course's fault instead of ending the check.
    std::error_code ec;
    std::filesystem::path work;
    try {
        work = platform::makeOwnTempDir("check");
    } catch (const std::system_error&) {
        std::fprintf(stderr, "check-courses: cannot make a temporary directory for the workers' logs\n");
        return 2;
    }
    // The atomic increment gives each index to one thread. A thread that draws an index past the
    // end stops.
    std::atomic<size_t> next{0};
    std::mutex printing;
    // done is changed under the printing lock; failures is touched after the threads have joined,
    // so it needs none.
    int done = 0, failures = 0;
    auto worker = [&] {
        for (size_t i; (i = next++) < runs.size();) {
            CourseRun& run = runs[i];
            // Mode and level together name the log, as in 1-7.log, so workers side by side do not
            // overwrite one another's.
            std::filesystem::path errFile = work / fmt::format("{}-{}.log", run.mode, run.level);
            std::vector<std::string> args = {opts.program.string(), "sim", "--mode", std::to_string(run.mode),
                                             "--level", std::to_string(run.level), "--autopilot", "--json",
                                             "--courses-dir", coursesDir.string()};
            std::string out;
            int status = 0;
            if (!runProgram(args, errFile, out, status)) {
                run.error = fmt::format("cannot start {}", opts.program.string());
            } else if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
                // Exit code 0 is not enough on its own: output that does not parse leaves result
                // empty, and the run is reported as not ridden.
                run.result = simResultFromJson(out);
                if (!run.result) run.error = "the ride's result is not readable";
            } else if (WIFSIGNALED(status)) {
                run.error = fmt::format("the ride crashed (signal {})", WTERMSIG(status));
            } else {
                run.error = lastLine(errFile);
            }
            // The lock is taken after the ride, so the rides overlap and just the counting and
            // printing take turns. These lines come in the order the rides finish.
            std::lock_guard lock(printing);
            ++done;
            std::printf("[%2d/%zu] %s\n", done, runs.size(), describe(run).c_str());
            std::fflush(stdout);
        }
    };
    std::vector<std::thread> pool;
    // A job count of zero or less still gets one worker; with none, no course would be ridden.
    for (int j = 0; j < std::max(1, opts.jobs); ++j) pool.emplace_back(worker);
    for (auto& t : pool) t.join();
    // The logs can go once the workers have joined, since lastLine reads them inside the worker.
    std::filesystem::remove_all(work, ec);

    if (opts.writeTimeLimits) {
        // Every classic slot gets a limit; one the autopilot could not clear keeps what it had.
        std::vector<float> limits;
        for (int level = 1; level <= int(classic.size()); ++level) limits.push_back(game::timeLimitFor(written, indexLimits, level));
        // The subscript stays in range because add makes no run for a level beyond the classic
        // list, and limits has one entry for each name in it.
        for (const CourseRun& run : runs)
            if (run.mode == game::mode::kClassic && run.result && run.result->cleared)
                limits[size_t(run.level - 1)] = float(limitToWrite(run.result->sceneTime));
        nlohmann::ordered_json j;
        j["format"] = 1;
        j["timeLimits"] = nlohmann::json::array();
        for (float l : limits) j["timeLimits"].push_back(int(l));
        std::ofstream out(limitsFile);
        out << j.dump(1) << '\n';
        if (!out) {
            std::fprintf(stderr, "check-courses: %s cannot be written\n", limitsFile.c_str());
            return 2;
        }
        // The verdicts below then judge against the new limits instead of those read at the start.
        written = limits;
        std::printf("wrote %zu time limits to %s\n", limits.size(), limitsFile.c_str());
    }

    // Judging after the join, in list order, keeps the report the same whichever ride finished
    // first.
    for (size_t i = 0; i < runs.size(); ++i) {
        const CourseRun& run = runs[i];
        std::optional<float> limit;
        // Other modes leave limit empty, so judge does not test their time.
        if (run.mode == game::mode::kClassic) limit = game::timeLimitFor(written, indexLimits, run.level);
        if (auto why = judge(run, limit)) {
            ++failures;
            std::printf("FAIL %s %d (%s): %s\n", modeName(run.mode), run.level, run.file.c_str(), why->c_str());
        }
    }
    if (auto why = judgeFlips(runs)) {
        ++failures;
        std::printf("FAIL %s\n", why->c_str());
    }
    for (const std::string& p : rivalCourseProblems(coursesDir, *index)) {
        ++failures;
        std::printf("FAIL %s\n", p.c_str());
    }
    // Notes tell of empty slots and do not count as failures.
    for (const std::string& n : notes) std::printf("note: %s\n", n.c_str());
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%zu courses ridden with %d jobs in %.1f s: %s\n", runs.size(), std::max(1, opts.jobs), seconds,
                failures == 0 ? "all pass" : fmt::format("{} fail", failures).c_str());
    return failures == 0 ? 0 : 1;
}

}  // namespace rr::app

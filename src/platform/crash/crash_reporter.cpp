/*
 * Leaves a short text report when the process dies, for takePendingReports to read in a later run,
 * and simulates a dependency check. Switching fatal reporting on installs process-wide signal and
 * terminate handlers, which work from static data because they have no reporter object at hand.
 * Checks run on worker threads, which waitIdle joins.
 */
#include "platform/crash/crash_reporter.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <sstream>

namespace rr::platform {

std::string_view dependencyStatusName(DependencyStatus s) {
    switch (s) {
        case DependencyStatus::Available: return "Available";
        case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
        case DependencyStatus::UnavailablePermission: return "UnavailablePermission";
        case DependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
        case DependencyStatus::UnavailableUpdaterequired: return "UnavailableUpdaterequired";
        case DependencyStatus::UnavailableOther: return "UnavailableOther";
    }
    return "UnavailableOther";
}

namespace {

// Everything the handler touches is set up before it can run: the report's path in a fixed buffer,
// the alternate stack, the earlier handlers. It calls only async-signal-safe functions.
char reportPath[4096];
struct sigaction earlier[32];
constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
std::terminate_handler earlierTerminate = nullptr;
// The first fault is the crash: the abort a sanitizer's report or a terminate handler ends with keeps it.
volatile sig_atomic_t reported = 0;

const char* signalName(int sig) {
    switch (sig) {
        case SIGSEGV: return "SIGSEGV (segmentation fault)";
        case SIGABRT: return "SIGABRT (abort)";
        case SIGBUS: return "SIGBUS (bus error)";
        case SIGFPE: return "SIGFPE (arithmetic fault)";
        case SIGILL: return "SIGILL (illegal instruction)";
    }
    return "a fatal signal";
}

// `write` may take only part of the text, so the loop goes on from where it stopped; zero or an
// error ends it, so a dying process cannot spin here.
void writeAll(int fd, const char* s) {
    for (size_t left = std::strlen(s); left > 0;) {
        ssize_t n = ::write(fd, s, left);
        if (n <= 0) return;
        s += n;
        left -= size_t(n);
    }
}

/// Writes the report; `what` and `detail` are plain text the caller owns.
void writeReport(const char* what, const char* detail) {
    if (reported) return;
    // Set before the file is opened, so that a second fault during the writing cannot start over
    // and truncate the report.
    reported = 1;
    // Truncating replaces an older report that was not collected. A segmentation fault leaves
    // `fatal: SIGSEGV (segmentation fault)`.
    int fd = ::open(reportPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    writeAll(fd, "fatal: ");
    writeAll(fd, what);
    if (detail && *detail) {
        writeAll(fd, ": ");
        writeAll(fd, detail);
    }
    writeAll(fd, "\n");
    ::close(fd);
}

void onFatalSignal(int sig) {
    writeReport(signalName(sig), nullptr);
    // The earlier owner of the signal (the default action, or a sanitizer's report) takes it from here.
    sigaction(sig, &earlier[sig], nullptr);
    // The signal is blocked while its handler runs, so the raised one stays pending and reaches
    // the restored owner on return.
    raise(sig);
}

void onTerminate() {
    std::string detail;
    // Null when terminate was called with no exception in flight; the detail then stays empty and
    // the report omits it.
    if (auto e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& x) {
            detail = x.what();
        } catch (...) {
            detail = "an exception of unknown type";
        }
    }
    writeReport("uncaught exception", detail.c_str());
    if (earlierTerminate) earlierTerminate();
    // A terminate handler must not return, so this ends the process when the earlier one is absent
    // or comes back.
    std::abort();
}

void installHandlers(const std::filesystem::path& file) {
    static std::once_flag once;
    std::call_once(once, [&] {
        // The static buffer starts zeroed and this copy leaves its last byte alone, so the path
        // stays terminated.
        std::strncpy(reportPath, file.c_str(), sizeof reportPath - 1);
        // A stack overflow leaves no stack to report it on; a sanitizer may have given this thread one.
        stack_t current{};
        if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
            // Static, because the memory stays in use as a signal stack after this call; 1 << 16
            // is 65536 bytes.
            static char altStack[1 << 16];
            stack_t ss{};
            ss.ss_sp = altStack;
            ss.ss_size = sizeof altStack;
            sigaltstack(&ss, nullptr);
        }
        struct sigaction sa {};
        sa.sa_handler = onFatalSignal;
        sa.sa_flags = SA_ONSTACK;
        sigemptyset(&sa.sa_mask);
        // Comes after the path and the stack are set, since a signal may arrive as soon as its
        // handler is in.
        for (int sig : kFatalSignals) sigaction(sig, &sa, &earlier[sig]);
        earlierTerminate = std::set_terminate(onTerminate);
    });
}

}  // namespace

LocalCrashReporter::LocalCrashReporter(std::filesystem::path stateDir, bool catchCrashes)
    : dir_(std::move(stateDir)), catchCrashes_(catchCrashes) {}

// Destroying a joinable std::thread terminates the process, so the checks are joined first; held
// ones still run their callbacks here.
LocalCrashReporter::~LocalCrashReporter() { waitIdle(); }

void LocalCrashReporter::waitIdle() {
    std::vector<std::thread> running;
    {
        std::lock_guard lk(m_);
        for (auto& job : held_) checks_.emplace_back(std::move(job));
        held_.clear();
        running.swap(checks_);
    }
    // Joined without the lock, since a callback may call `log` or another method that takes it,
    // and would deadlock. A check's own thread must not call this.
    for (auto& t : running) t.join();
}

void LocalCrashReporter::setDependencyStatus(DependencyStatus s) {
    std::lock_guard lk(m_);
    status_ = s;
}

void LocalCrashReporter::checkAndFixDependencies(std::function<void(DependencyStatus)> done) {
    std::lock_guard lk(m_);
    // The status is copied now: a check held while it is Available answers that even if the status
    // changes before `waitIdle`.
    auto job = [done = std::move(done), status = status_] { done(status); };
    if (hold_) held_.emplace_back(std::move(job));
    else checks_.emplace_back(std::move(job));
}

void LocalCrashReporter::setReportUncaughtExceptionsAsFatal(bool on) {
    {
        std::lock_guard lk(m_);
        reportingFatal_ = on;
    }
    if (!on || !catchCrashes_) return;
    std::error_code ec;
    // The handler's `open` creates a file but no directory, so the directory is made here.
    std::filesystem::create_directories(dir_, ec);
    installHandlers(dir_ / kReportFile);
}

void LocalCrashReporter::log(std::string_view line) {
    std::lock_guard lk(m_);
    log_.emplace_back(line);
}

bool LocalCrashReporter::reportingFatal() {
    std::lock_guard lk(m_);
    return reportingFatal_;
}

std::vector<std::string> LocalCrashReporter::logLines() {
    std::lock_guard lk(m_);
    return log_;
}

// The file holds one report, so the result has at most one element, with trailing newlines
// removed.
std::vector<std::string> LocalCrashReporter::takePendingReports() {
    const auto file = dir_ / kReportFile;
    std::ifstream in(file);
    if (!in) return {};
    std::stringstream ss;
    ss << in.rdbuf();
    in.close();
    std::error_code ec;
    std::filesystem::remove(file, ec);
    std::string text = ss.str();
    while (!text.empty() && text.back() == '\n') text.pop_back();
    if (text.empty()) return {};
    return {text};
}

}  // namespace rr::platform

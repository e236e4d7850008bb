#pragma once
// The crash-reporting SDK as the game uses it: a dependency check, the switch that records uncaught
// exceptions and fatal signals as fatal crashes, its own log, and the reports a crashed run left.
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <filesystem>

namespace rr::platform {

enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdating,
    UnavailableUpdaterequired,
    UnavailableOther,
};

std::string_view dependencyStatusName(DependencyStatus s);

class CrashReporter {
public:
    virtual ~CrashReporter() = default;
    /// Checks, and where it can fixes, what the reporter needs; `done` runs on a worker thread.
    virtual void checkAndFixDependencies(std::function<void(DependencyStatus)> done) = 0;
    /// From now on an uncaught exception or a fatal signal of the game is recorded as a fatal crash.
    virtual void setReportUncaughtExceptionsAsFatal(bool on) = 0;
    /// A line of the crash-reporting log; any thread.
    virtual void log(std::string_view line) = 0;
    /// The reports that earlier runs left when they crashed, each handed out once.
    virtual std::vector<std::string> takePendingReports() = 0;
};

/// The desktop stand-in: crashes are written by an async-signal-safe handler to `crash-report.txt` in
/// the state directory, and handed out at the next start. The dependency check answers what a test or
/// script set, on a thread of its own.
class LocalCrashReporter : public CrashReporter {
public:
    static constexpr const char* kReportFile = "crash-report.txt";

    /// With `catchCrashes` false (tests, scripts) the switch is only noted: the process keeps the
    /// handlers it has.
    explicit LocalCrashReporter(std::filesystem::path stateDir, bool catchCrashes = true);
    ~LocalCrashReporter() override;

    void setDependencyStatus(DependencyStatus s);
    void checkAndFixDependencies(std::function<void(DependencyStatus)> done) override;
    /// Held checks start only in `waitIdle`, so that their answers reach the game on the same frame in
    /// every run (scripts, tests); otherwise each starts at once.
    void holdChecks(bool hold) { hold_ = hold; }
    /// Runs the held checks and waits for every check under way.
    void waitIdle();
    /// Installs the handlers process-wide (once); those of an earlier owner of the signals (a sanitizer)
    /// run after ours.
    void setReportUncaughtExceptionsAsFatal(bool on) override;
    void log(std::string_view line) override;
    std::vector<std::string> takePendingReports() override;
    std::vector<std::string> logLines();
    bool reportingFatal();

private:
    std::filesystem::path dir_;
    bool catchCrashes_;
    std::mutex m_;
    bool reportingFatal_ = false;
    DependencyStatus status_ = DependencyStatus::Available;
    std::vector<std::string> log_;
    std::vector<std::thread> checks_;
    bool hold_ = false;
    std::vector<std::function<void()>> held_;
};

}  // namespace rr::platform

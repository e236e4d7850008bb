/*
 * Brings up crash reporting and relays the outcome to the game's log. start() asks the reporter to
 * check its dependencies. The continuation configures the reporter directly, while its log lines
 * go through the queue that update() drains, so they appear only while the component is being
 * updated.
 */
#include "game/services/fire_base_crashlytic.h"

#include <fmt/format.h>

#include "engine/core/runtime.h"
#include "game/core/game_platform.h"

namespace rr::game {

RR_DESCRIBE(FireBaseCrashlytic, Component) {}

void FireBaseCrashlytic::start() {
    platform::CrashReporter* reporter = GamePlatform::current().crashReporter();
    if (!reporter) return;
    // Captured weakly: a check that ends after the component has released its queue drops its
    // lines instead of keeping the queue alive.
    std::weak_ptr<platform::MainThreadQueue> queue = mainThread_;
    Log* log = &runtime().log();
    auto toLog = [queue, log](bool error, std::string line) {
        if (auto q = queue.lock()) q->post([log, error, line] { error ? log->error(line) : log->info(line); });
    };
    // The continuation touches only the reporter; the game's log gets its lines on the main thread.
    reporter->checkAndFixDependencies([reporter, toLog](platform::DependencyStatus status) {
        // Any status but Available ends the setup here, so the reporter is not configured and
        // earlier reports are not taken.
        if (status != platform::DependencyStatus::Available) {
            toLog(true, fmt::format("Could not resolve all Firebase dependencies: {}",
                                    platform::dependencyStatusName(status)));
            return;
        }
        reporter->log("Firebase Crashlytics initialized successfully.");
        reporter->setReportUncaughtExceptionsAsFatal(true);
        toLog(false, "Firebase Crashlytics initialized successfully.");
        for (const std::string& report : reporter->takePendingReports())
            toLog(true, "The game crashed in an earlier run and reports it: " + report);
    });
}

void FireBaseCrashlytic::update() { mainThread_->drain(); }

}  // namespace rr::game

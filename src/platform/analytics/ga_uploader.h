#pragma once
// The analytics service that reports to GameAnalytics over its REST API (v2). Events wait in a SQLite
// queue beside the event log, so they survive a restart or a killed process, and a worker thread sends
// them in signed, gzipped batches.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/analytics/game_analytics.h"
#include "platform/http/http_client.h"

struct sqlite3;

namespace rr::platform {

struct GameAnalyticsSettings {
    std::string gameKey;
    std::string secretKey;
    std::string baseUrl = "https://api.gameanalytics.com";
    /// The game's build, as GameAnalytics groups it.
    std::string build;
    /// How long a request may take before it counts as unanswered.
    std::chrono::milliseconds timeout{10000};
    /// How long events gather before a batch goes.
    std::chrono::milliseconds sendInterval{20000};
    /// The wait after an unanswered request; it doubles with each one after, up to five minutes.
    std::chrono::milliseconds retryDelay{5000};
};

class GameAnalyticsUploader : public GameAnalytics {
public:
    using ErrorSink = std::function<void(std::string)>;
    using Clock = std::function<int64_t()>;  // unix seconds of the device

    static constexpr const char* kQueueFile = "ga_queue.db";
    static constexpr size_t kMaxBatch = 500;

    /// Opens (or makes) the queue in `dir` and starts the worker. Faults go to `errors`, which never sees
    /// the game key or the secret.
    GameAnalyticsUploader(std::filesystem::path dir, GameAnalyticsSettings settings, ErrorSink errors,
                          Clock clock = systemSeconds);
    ~GameAnalyticsUploader() override;
    GameAnalyticsUploader(const GameAnalyticsUploader&) = delete;
    GameAnalyticsUploader& operator=(const GameAnalyticsUploader&) = delete;

    void initialize() override;
    void addProgressionEvent(ProgressionStatus status, std::string_view part1, std::string_view part2) override;
    void addDesignEvent(std::string_view eventId) override;

    /// Events waiting in the queue.
    size_t pending();
    /// Waits until the queue is empty, sending has stopped, or `limit` has passed; true when empty.
    bool waitUntilSent(std::chrono::milliseconds limit);
    /// The service's init answer said enabled false: nothing more is sent in this run.
    bool disabled();

    static int64_t systemSeconds();

private:
    void add(nlohmann::json event);
    /// A new session: its number, id and "user" event.
    void startSession();
    nlohmann::json baseFields(std::string_view category);
    void run();
    bool sendInit();
    /// Sends the oldest events (the lock is let go while they are on their way); false when unanswered.
    void dropUpTo(int64_t lastId);
    void settleBatchInFlight();
    bool sendBatch(std::unique_lock<std::mutex>& lk);
    /// A signed, gzipped POST of `json`; a failure is reported unless the uploader is stopping.
    HttpAnswer post(const std::string& path, const std::string& json, std::function<void()> onSent = {});
    std::string meta(const char* key, const std::string& def);
    void setMeta(const char* key, const std::string& value);
    void exec(const char* sql);
    void fault(std::string message);

    GameAnalyticsSettings settings_;
    ErrorSink errors_;
    Clock clock_;
    std::filesystem::path dbPath_;
    std::string osVersion_;

    std::mutex m_;  // guards the database and everything below
    std::condition_variable wake_;
    sqlite3* db_ = nullptr;
    std::string userId_, sessionId_;
    int sessionNum_ = 0;
    bool initAnswered_ = false, disabled_ = false;
    std::atomic<bool> stopping_ = false;  // read by a transfer under way, without the lock
    int64_t serverOffset_ = 0;  // server_ts minus the device's time when the init answer came
    std::string lastFault_;
    std::thread worker_;
};

}  // namespace rr::platform

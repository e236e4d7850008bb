#pragma once
#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <thread>

#include "platform/remote/remote_config_service.h"

namespace rr::platform {

/// What one fetch brought back: its status and, for a successful one, the values it fetched
/// (nullopt when the service said nothing changed).
struct FetchResult {
    LastFetchStatus status = LastFetchStatus::Failure;
    std::optional<std::map<std::string, std::string>> values;
};

/// The bookkeeping every remote-configuration service shares: fetched and active values, the last fetch's
/// information and the cache expiration. Each fetch runs on a thread of its own and completes its task
/// there, as the phone SDK does.
class ThreadedRemoteConfig : public RemoteConfigService {
public:
    ~ThreadedRemoteConfig() override { waitIdle(); }

    RemoteTaskPtr fetchAsync(std::chrono::seconds cacheExpiration) override;
    RemoteConfigInfo info() const override;
    RemoteTaskPtr activateAsync() override;
    std::string getValue(std::string_view key) const override;
    std::vector<std::pair<std::string, std::string>> allValues() const override;

    /// The clock that stamps fetches and ages the cache, read on the thread that asks for a fetch (the
    /// system clock unless set). Sessions hand in the game's wall clock so a run does not depend on when
    /// it happens.
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    void setClock(Clock c) { clock_ = std::move(c); }

    /// Waits for every fetch under way to complete (tests and scripts use it to step deterministically).
    void waitIdle();
    /// The game is closing: fetches that wait on a server give up, and this waits for every fetch to end.
    void shutDown();
    /// Fetches actually made (a fetch answered from the cache does not count).
    int fetchCount() const;

protected:
    /// Does the fetch itself, on the fetch's own thread.
    virtual FetchResult produce() = 0;
    /// Members of subclasses that `produce` reads must be destroyed after the threads end.
    void stopThreads() { shutDown(); }
    /// True once the game is closing; a fetch that waits polls it.
    bool closing() const { return closing_; }

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::string> fetched_;
    std::map<std::string, std::string> active_;
    RemoteConfigInfo info_;
    std::optional<std::chrono::system_clock::time_point> lastSuccess_;
    int fetchCount_ = 0;
    Clock clock_ = [] { return std::chrono::system_clock::now(); };
    std::mutex threadsMutex_;
    std::vector<std::thread> threads_;
    std::atomic<bool> closing_ = false;
};

}  // namespace rr::platform

#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace rr::platform {

enum class LastFetchStatus { Success, Failure, Pending };

/// The status name as the remote-configuration SDK spells it ("Success", "Failure", "Pending").
std::string_view toString(LastFetchStatus s);

/// What the service knows of its last fetch.
struct RemoteConfigInfo {
    LastFetchStatus lastFetchStatus = LastFetchStatus::Pending;
    std::chrono::system_clock::time_point fetchTime{};
};

/// The fetch time as the game logs it: "2026-12-23 06:30:00" in UTC.
std::string formatFetchTime(std::chrono::system_clock::time_point t);

/// The outcome of an asynchronous service call. It completes once, on whichever thread the service
/// finishes on, and then runs its continuations there; callers hand them to the main thread themselves.
class RemoteTask {
public:
    bool isCompleted() const {
        std::lock_guard lock(mutex_);
        return completed_;
    }
    void complete();
    /// Runs `fn` when the task completes, or at once on the calling thread when it already has.
    void then(std::function<void()> fn);

private:
    mutable std::mutex mutex_;
    bool completed_ = false;
    std::vector<std::function<void()>> continuations_;
};
using RemoteTaskPtr = std::shared_ptr<RemoteTask>;

/// The remote-configuration SDK as the game uses it: fetch, look at the fetch, activate, read values.
/// Values are text; a key the active configuration lacks reads as the empty string, as the SDK's
/// static default does.
class RemoteConfigService {
public:
    virtual ~RemoteConfigService() = default;
    /// Fetches unless a successful fetch is younger than `cacheExpiration` (zero always fetches).
    virtual RemoteTaskPtr fetchAsync(std::chrono::seconds cacheExpiration) = 0;
    virtual RemoteConfigInfo info() const = 0;
    /// Makes the last fetched values the active ones.
    virtual RemoteTaskPtr activateAsync() = 0;
    virtual std::string getValue(std::string_view key) const = 0;
    /// Every key and value of the active configuration, sorted by key.
    virtual std::vector<std::pair<std::string, std::string>> allValues() const = 0;
};

}  // namespace rr::platform

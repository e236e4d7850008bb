/*
 * Plays a configuration service from values held in memory. A fetch waits while the service is
 * held, copies status, latency and values under the lock, then sleeps for the latency, so changes
 * made during the sleep reach later fetches only. The setters and the fetch threads share this
 * class's own mutex, separate from the base's.
 */
#include "platform/remote/simulated_remote_config.h"

namespace rr::platform {

void SimulatedRemoteConfig::setStatus(LastFetchStatus s) {
    std::lock_guard lock(mutex_);
    status_ = s;
}

void SimulatedRemoteConfig::setLatency(double seconds) {
    std::lock_guard lock(mutex_);
    latency_ = seconds < 0 ? 0 : seconds;
}

void SimulatedRemoteConfig::setValue(const std::string& key, const std::string& value) {
    std::lock_guard lock(mutex_);
    values_[key] = value;
}

void SimulatedRemoteConfig::removeValue(const std::string& key) {
    std::lock_guard lock(mutex_);
    values_.erase(key);
}

void SimulatedRemoteConfig::setValues(std::map<std::string, std::string> values) {
    std::lock_guard lock(mutex_);
    values_ = std::move(values);
}

void SimulatedRemoteConfig::hold() {
    std::lock_guard lock(mutex_);
    held_ = true;
}

void SimulatedRemoteConfig::release() {
    {
        std::lock_guard lock(mutex_);
        held_ = false;
    }
    released_.notify_all();
}

FetchResult SimulatedRemoteConfig::produce() {
    double latency;
    FetchResult r;
    {
        std::unique_lock lock(mutex_);
        // The condition is tested before waiting and after each wake-up, so a release that came
        // earlier is not missed.
        released_.wait(lock, [this] { return !held_; });
        latency = latency_;
        r.status = status_;
        if (status_ == LastFetchStatus::Success) r.values = values_;
    }
    // Sleeps without the lock, or setters on other threads would block for the whole latency.
    if (latency > 0) std::this_thread::sleep_for(std::chrono::duration<double>(latency));
    return r;
}

}  // namespace rr::platform

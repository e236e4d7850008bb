#pragma once
#include <condition_variable>

#include "platform/remote/remote_config_base.h"

namespace rr::platform {

/// A remote-configuration service that tests and scripts set up: the status the next fetches report,
/// how long they take (real seconds, on the fetch thread) and the values the service holds.
class SimulatedRemoteConfig : public ThreadedRemoteConfig {
public:
    ~SimulatedRemoteConfig() override {
        release();
        stopThreads();
    }

    void setStatus(LastFetchStatus s);
    void setLatency(double seconds);
    void setValue(const std::string& key, const std::string& value);
    void removeValue(const std::string& key);
    void setValues(std::map<std::string, std::string> values);
    /// While held, fetches wait until `release` instead of a latency, so a script or test picks the frame
    /// a fetch ends on.
    void hold();
    void release();

protected:
    FetchResult produce() override;

private:
    std::mutex mutex_;
    LastFetchStatus status_ = LastFetchStatus::Success;
    std::condition_variable released_;
    bool held_ = false;
    double latency_ = 0;
    std::map<std::string, std::string> values_;
};

}  // namespace rr::platform

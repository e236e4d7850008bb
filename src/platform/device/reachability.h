#pragma once
#include <atomic>

namespace rr::platform {

/// How the device can reach the network, as the phone reports it.
enum class NetworkReachability { NotReachable, ViaCarrier, ViaWifi };

class Reachability {
public:
    virtual ~Reachability() = default;
    virtual NetworkReachability reachability() const = 0;
    bool online() const { return reachability() != NetworkReachability::NotReachable; }
};

/// Reachability that whoever builds the session sets: the app from its options, a script or a test.
class SettableReachability : public Reachability {
public:
    explicit SettableReachability(NetworkReachability r = NetworkReachability::NotReachable) : r_(r) {}
    NetworkReachability reachability() const override { return r_.load(); }
    void set(NetworkReachability r) { r_.store(r); }

private:
    std::atomic<NetworkReachability> r_;
};

}  // namespace rr::platform

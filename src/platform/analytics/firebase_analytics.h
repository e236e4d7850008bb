#pragma once
// The Firebase Analytics SDK as the game uses it: named events with an ordered list of typed parameters.
#include <cstdint>
#include <span>
#include <string>
#include <variant>

namespace rr::platform {

struct FirebaseParameter {
    using Value = std::variant<std::string, std::int64_t, double>;
    std::string name;
    Value value;
};

class FirebaseAnalytics {
public:
    virtual ~FirebaseAnalytics() = default;
    /// Logs `name` with `parameters` in their order. An event the service refuses (its naming and size
    /// rules) is dropped with an error in the log; the game goes on.
    virtual void logEvent(const std::string& name, std::span<const FirebaseParameter> parameters) = 0;
};

}  // namespace rr::platform

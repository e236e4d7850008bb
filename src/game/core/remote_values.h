#pragma once
// The remotely tunable values as every floor reads them. The remote-configuration holder, a service
// above the race, answers; without one in the scene every value reads as empty.
#include <string_view>

#include "engine/core/object.h"
#include "engine/core/statics.h"

namespace rr::game {

class RemoteValues : public Component {
public:
    static inline Published<RemoteValues> current;

    /// The value of a remote key (its in-code default until a fetch is activated); empty for a key the
    /// game does not know.
    virtual std::string_view remoteValue(std::string_view key) const = 0;
};

/// The current value of `key`, or empty when no holder is in the scene.
inline std::string_view remoteValue(std::string_view key) {
    const RemoteValues* v = RemoteValues::current.get();
    return v ? v->remoteValue(key) : std::string_view{};
}

}  // namespace rr::game

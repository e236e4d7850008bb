#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace rr::platform {

/// An SDK event that any number of handlers subscribe to, each receiving every raise. SDKs raise their
/// events on the game's main thread only, so neither subscribing nor raising needs a lock.
template <class... Args>
class AdEvent {
public:
    using Handler = std::function<void(Args...)>;
    using Token = uint64_t;

    Token subscribe(Handler h) {
        handlers_.emplace_back(++lastToken_, std::move(h));
        return lastToken_;
    }
    void unsubscribe(Token t) {
        std::erase_if(handlers_, [t](const auto& e) { return e.first == t; });
    }

    /// Calls every handler subscribed before the raise began; one that subscribes during it waits for the
    /// next raise.
    void raise(Args... args) const {
        auto snapshot = handlers_;
        for (auto& [token, h] : snapshot) h(args...);
    }

private:
    std::vector<std::pair<Token, Handler>> handlers_;
    Token lastToken_ = 0;
};

}  // namespace rr::platform

#pragma once
// The remotely tunable values as every floor reads them. The remote-configuration holder, a service
// above the race, answers; without one in the scene every value reads as empty.
#include <charconv>
#include <optional>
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

namespace detail {
template <class T>
std::optional<T> parseRemoteNumber(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    T v{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return v;
}
}  // namespace detail

/// A remote value read as a decimal number ("12.5"), blanks around it allowed; empty when it is not one.
inline std::optional<float> parseRemoteDecimal(std::string_view text) { return detail::parseRemoteNumber<float>(text); }
/// A remote value read as a whole number; empty when it is not one.
inline std::optional<int> parseRemoteInteger(std::string_view text) { return detail::parseRemoteNumber<int>(text); }

}  // namespace rr::game

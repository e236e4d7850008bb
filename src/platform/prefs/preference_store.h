#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace rr::platform {

/// Everything the game remembers: a flat map from key names to 32-bit integers or strings.
/// Every write is committed before the call returns; `flush` also makes it durable against power loss.
class PreferenceStore {
public:
    using Entry = std::variant<int32_t, std::string>;
    virtual ~PreferenceStore() = default;

    /// The integer under `key`, or `def` when the key is absent or holds a string.
    virtual int32_t getInt(std::string_view key, int32_t def = 0) const = 0;
    /// The string under `key`, or `def` when the key is absent or holds an integer.
    virtual std::string getString(std::string_view key, std::string_view def = "") const = 0;
    virtual void setInt(std::string_view key, int32_t value) = 0;
    virtual void setString(std::string_view key, std::string_view value) = 0;
    virtual bool hasKey(std::string_view key) const = 0;
    virtual void deleteKey(std::string_view key) = 0;
    virtual void deleteAll() = 0;
    virtual void flush() = 0;
    /// Every entry, sorted by key (for dumps and debug views).
    virtual std::vector<std::pair<std::string, Entry>> entries() const = 0;
};

}  // namespace rr::platform

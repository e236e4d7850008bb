#pragma once
#include <map>

#include "platform/prefs/preference_store.h"

namespace rr::platform {

/// A store that lives only as long as the process: for tests and for running without a data directory.
class MemoryPreferenceStore : public PreferenceStore {
public:
    int32_t getInt(std::string_view key, int32_t def = 0) const override;
    std::string getString(std::string_view key, std::string_view def = "") const override;
    void setInt(std::string_view key, int32_t value) override;
    void setString(std::string_view key, std::string_view value) override;
    bool hasKey(std::string_view key) const override;
    void deleteKey(std::string_view key) override;
    void deleteAll() override;
    void flush() override {}
    std::vector<std::pair<std::string, Entry>> entries() const override;
    /// The entry itself, or null when absent.
    const Entry* find(std::string_view key) const;
    void set(std::string_view key, Entry e) { map_.insert_or_assign(std::string(key), std::move(e)); }

private:
    std::map<std::string, Entry, std::less<>> map_;
};

}  // namespace rr::platform

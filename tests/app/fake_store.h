/*
 * Keeps preferences in a sorted in-memory map whose entries hold a typed value, so what is set
 * lasts only as long as the object and a read must ask for the type that was written.
 */
#pragma once
// A map behind the preference-store interface, for the runner's tests only.
#include <map>

#include "platform/prefs/preference_store.h"

namespace rr::test {

class FakeStore : public platform::PreferenceStore {
public:
    int32_t getInt(std::string_view key, int32_t def) const override {
        auto it = map_.find(std::string(key));
        // A missing key and a value of another type both end as null, so either gives the default:
        // after setString("a", "5"), getInt("a", 1) returns 1.
        auto* v = it == map_.end() ? nullptr : std::get_if<int32_t>(&it->second);
        return v ? *v : def;
    }
    std::string getString(std::string_view key, std::string_view def) const override {
        auto it = map_.find(std::string(key));
        auto* v = it == map_.end() ? nullptr : std::get_if<std::string>(&it->second);
        return v ? *v : std::string(def);
    }
    // Replaces whatever the key held, even a string, so a key has one type at a time.
    void setInt(std::string_view key, int32_t value) override { map_[std::string(key)] = value; }
    void setString(std::string_view key, std::string_view value) override { map_[std::string(key)] = std::string(value); }
    bool hasKey(std::string_view key) const override { return map_.count(std::string(key)) > 0; }
    void deleteKey(std::string_view key) override { map_.erase(std::string(key)); }
    void deleteAll() override { map_.clear(); }
    void flush() override {}
    // A copy in key order, which later writes do not change.
    std::vector<std::pair<std::string, Entry>> entries() const override { return {map_.begin(), map_.end()}; }

private:
    std::map<std::string, Entry> map_;
};

}  // namespace rr::test

/*
 * Keeps preferences in one ordered map, where an entry is either an integer or a string and a
 * getter of the other type falls back to its default. There is no lock, so threads sharing a store
 * must take turns.
 */
#include "platform/prefs/memory_store.h"

namespace rr::platform {

int32_t MemoryPreferenceStore::getInt(std::string_view key, int32_t def) const {
    auto it = map_.find(key);
    if (it == map_.end()) return def;
    // Yields null when the key holds a string, so nothing is converted: "7" does not read as 7.
    const auto* v = std::get_if<int32_t>(&it->second);
    return v ? *v : def;
}

std::string MemoryPreferenceStore::getString(std::string_view key, std::string_view def) const {
    auto it = map_.find(key);
    if (it == map_.end()) return std::string(def);
    const auto* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string(def);
}

void MemoryPreferenceStore::setInt(std::string_view key, int32_t value) {
    // Replaces the whole entry, so a key that held a string becomes an integer.
    map_.insert_or_assign(std::string(key), Entry{value});
}

void MemoryPreferenceStore::setString(std::string_view key, std::string_view value) {
    map_.insert_or_assign(std::string(key), Entry{std::string(value)});
}

const PreferenceStore::Entry* MemoryPreferenceStore::find(std::string_view key) const {
    auto it = map_.find(key);
    // Points into the map: valid until this key is deleted or the store is cleared.
    return it == map_.end() ? nullptr : &it->second;
}

bool MemoryPreferenceStore::hasKey(std::string_view key) const { return map_.find(key) != map_.end(); }

void MemoryPreferenceStore::deleteKey(std::string_view key) {
    if (auto it = map_.find(key); it != map_.end()) map_.erase(it);
}

void MemoryPreferenceStore::deleteAll() { map_.clear(); }

std::vector<std::pair<std::string, PreferenceStore::Entry>> MemoryPreferenceStore::entries() const {
    return {map_.begin(), map_.end()};
}

}  // namespace rr::platform

/*
 * Gives tests one way to create a store of either kind, chosen by a StoreKind value, and collects
 * the messages of the file-backed ones.
 */
#pragma once
#include <memory>
#include <ostream>
#include <string_view>
#include <vector>

#include "platform/prefs/memory_store.h"
#include "platform/prefs/sqlite_store.h"
#include "scratch_dir.h"

namespace rr::platform {

enum class StoreKind { Memory, Sqlite };

inline std::vector<StoreKind> allStoreKinds() { return {StoreKind::Memory, StoreKind::Sqlite}; }
inline std::string_view storeKindName(StoreKind k) { return k == StoreKind::Memory ? "Memory" : "Sqlite"; }
inline void PrintTo(StoreKind k, std::ostream* os) { *os << storeKindName(k); }

/// Makes stores of each kind; file-backed ones live in a scratch directory removed with the maker.
class StoreMakers {
public:
    // SQLite stores from one maker share a directory, hence one database. Their sink points at
    // this object, so it must outlive them.
    std::unique_ptr<PreferenceStore> make(StoreKind k) {
        if (k == StoreKind::Memory) return std::make_unique<MemoryPreferenceStore>();
        return std::make_unique<SqlitePreferenceStore>(dir_.path(), [this](std::string e) { errors.push_back(e); });
    }
    std::vector<std::string> errors;

private:
    test::ScratchDir dir_;
};

}  // namespace rr::platform

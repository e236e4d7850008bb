#pragma once
#include <filesystem>
#include <memory>

#include "platform/prefs/sqlite_store.h"

namespace rr::bench {

/// The real SQLite store in a fresh temporary directory, holding the few dozen keys a played-in install
/// has; the directory goes with the object.
struct BenchStore {
    BenchStore();
    ~BenchStore();
    BenchStore(const BenchStore&) = delete;
    BenchStore& operator=(const BenchStore&) = delete;
    std::filesystem::path dir;
    std::unique_ptr<platform::SqlitePreferenceStore> store;
};

}  // namespace rr::bench

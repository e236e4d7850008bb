/*
 * Fills a throwaway SQLite store with 60 integers and one date string, and deletes it afterwards.
 */
#include "app/bench/prefs_fixture.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace rr::bench {

BenchStore::BenchStore() {
    std::string t = (std::filesystem::temp_directory_path() / "rr-bench-XXXXXX").string();
    if (!::mkdtemp(t.data())) throw std::runtime_error("cannot create a temporary directory for the store");
    dir = t;
    store = std::make_unique<platform::SqlitePreferenceStore>(dir);
    for (int i = 0; i < 60; ++i) store->setInt("Key" + std::to_string(i), i);
    store->setString("LastRewardTime", "2026-12-23T06:00:00.0000000+00:00");
}

BenchStore::~BenchStore() {
    // The store closes before its directory goes; the error code keeps a failed removal from
    // throwing out of the destructor.
    store.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace rr::bench

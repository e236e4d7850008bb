#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "platform/prefs/sqlite_store.h"

namespace {

/// A store in a fresh temporary directory, with the few dozen keys a played-in install holds.
struct BenchStore {
    BenchStore() {
        std::string t = (std::filesystem::temp_directory_path() / "rr-bench-XXXXXX").string();
        dir = mkdtemp(t.data());
        store = std::make_unique<rr::platform::SqlitePreferenceStore>(dir);
        for (int i = 0; i < 60; ++i) store->setInt("Key" + std::to_string(i), i);
        store->setString("LastRewardTime", "2026-12-23T06:00:00.0000000+00:00");
    }
    ~BenchStore() {
        store.reset();
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
    std::unique_ptr<rr::platform::SqlitePreferenceStore> store;
};

// One committed integer write, as the game makes when coins change.
void BM_PrefsSetInt(benchmark::State& state) {
    BenchStore b;
    int32_t coins = 0;
    for (auto _ : state) b.store->setInt("Coins", ++coins);
}
BENCHMARK(BM_PrefsSetInt)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

void BM_PrefsGetInt(benchmark::State& state) {
    BenchStore b;
    b.store->setInt("Coins", 400);
    for (auto _ : state) benchmark::DoNotOptimize(b.store->getInt("Coins"));
}
BENCHMARK(BM_PrefsGetInt)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

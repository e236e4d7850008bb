#pragma once
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "platform/prefs/memory_store.h"
#include "platform/prefs/preference_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace rr::platform {

/// Receives one line per fault the store meets; the game routes it to its log.
using ErrorSink = std::function<void(std::string)>;

/// The preference store on disk: one SQLite database in WAL mode, `prefs.db` in the data directory.
///
/// Reads come from memory. Every write is committed before it returns (a crash of the process loses
/// nothing); `flush` checkpoints the log with fsync, which makes the writes survive power loss too. A file
/// that is not a usable database (damaged, or a table of another shape) is moved aside under a
/// time-stamped name and a fresh store started with every row that could still be read from it. A value
/// of a kind the game never writes reads as absent. When a write cannot reach the disk (read-only
/// directory, full disk), the game goes on with the values in memory and the next write that succeeds,
/// or the close, persists every change made meanwhile.
class SqlitePreferenceStore : public PreferenceStore {
public:
    static constexpr const char* kFileName = "prefs.db";

    explicit SqlitePreferenceStore(std::filesystem::path dataDir, ErrorSink onError = {});
    ~SqlitePreferenceStore() override;
    SqlitePreferenceStore(const SqlitePreferenceStore&) = delete;
    SqlitePreferenceStore& operator=(const SqlitePreferenceStore&) = delete;

    int32_t getInt(std::string_view key, int32_t def = 0) const override { return cache_.getInt(key, def); }
    std::string getString(std::string_view key, std::string_view def = "") const override {
        return cache_.getString(key, def);
    }
    void setInt(std::string_view key, int32_t value) override;
    void setString(std::string_view key, std::string_view value) override;
    bool hasKey(std::string_view key) const override { return cache_.hasKey(key); }
    void deleteKey(std::string_view key) override;
    void deleteAll() override;
    void flush() override;
    std::vector<std::pair<std::string, Entry>> entries() const override { return cache_.entries(); }

    const std::filesystem::path& path() const { return path_; }
    /// True while changes wait in memory for the disk to take them.
    bool hasUnsavedChanges() const { return clearPending_ || !dirty_.empty(); }

private:
    bool open();
    void close();
    bool checkUsable(std::string& why);
    bool checkSchema(std::string& why);
    /// Reads every row of the open, unusable file that still reads into `salvaged_`.
    void salvage();
    /// Takes the salvaged rows the game has no value of, as changes to write.
    void adoptSalvaged();
    void moveAside(const std::string& why);
    void loadInto(MemoryPreferenceStore& into);
    void persist(std::string_view key);
    bool writePending();
    /// One attempt at writing the pending changes; SQLite's result.
    int writeDirty();
    bool failedForSpace(int rc) const;
    void fail(const char* what, int rc, std::string_view detail);

    std::filesystem::path dir_;
    std::filesystem::path path_;
    ErrorSink onError_;
    MemoryPreferenceStore cache_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* remove_ = nullptr;
    std::set<std::string, std::less<>> dirty_;  // keys whose stored row lags the cache
    bool clearPending_ = false;
    std::set<int> reportedFaults_;  // one line per kind of fault until a write succeeds again
    bool reportedOddValues_ = false;
    MemoryPreferenceStore salvaged_;  // rows read from a file moved aside, until the fresh store takes them
};

}  // namespace rr::platform

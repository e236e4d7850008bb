#include "platform/prefs/sqlite_store.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <limits>
#include <system_error>

#include <fmt/format.h>
#include <sqlite3.h>

namespace fs = std::filesystem;

namespace rr::platform {

namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID";
// The table as SQLite keeps it in the schema of every store the game made.
constexpr std::string_view kTable =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID";

std::string text(const unsigned char* t) { return t ? reinterpret_cast<const char*>(t) : ""; }

/// `s` on one line, cut to `n` characters, for a message.
std::string brief(std::string s, size_t n = 60) {
    for (char& c : s)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    return s.size() <= n ? s : s.substr(0, n - 3) + "...";
}

/// The row's value as the game stores it: a 32-bit integer or text. Nullopt for anything else (a
/// real number, a blob, an integer out of range), which the game never writes.
std::optional<PreferenceStore::Entry> readValue(sqlite3_stmt* st, int col) {
    switch (sqlite3_column_type(st, col)) {
        case SQLITE_INTEGER: {
            sqlite3_int64 v = sqlite3_column_int64(st, col);
            if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
                return std::nullopt;
            return int32_t(v);
        }
        case SQLITE_TEXT:
            return std::string(reinterpret_cast<const char*>(sqlite3_column_blob(st, col)),
                               size_t(sqlite3_column_bytes(st, col)));
        default: return std::nullopt;
    }
}

std::string readKey(sqlite3_stmt* st) {
    const void* k = sqlite3_column_blob(st, 0);
    return k ? std::string(static_cast<const char*>(k), size_t(sqlite3_column_bytes(st, 0))) : std::string();
}

fs::path withSuffix(const fs::path& p, std::string_view suffix) { return fs::path(p.string() + std::string(suffix)); }

void removeCompanions(const fs::path& db) {
    std::error_code ec;
    fs::remove(withSuffix(db, "-wal"), ec);
    fs::remove(withSuffix(db, "-shm"), ec);
}

std::string utcStamp() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    return fmt::format("{:04}{:02}{:02}T{:02}{:02}{:02}Z", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                       tm.tm_min, tm.tm_sec);
}

bool isCorruption(int rc) { return (rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT; }

enum class Check { Usable, Corrupt, Inaccessible };

}  // namespace

SqlitePreferenceStore::SqlitePreferenceStore(fs::path dataDir, ErrorSink onError)
    : dir_(std::move(dataDir)), path_(dir_ / kFileName), onError_(std::move(onError)) {
    if (!onError_) onError_ = [](std::string line) { std::fprintf(stderr, "%s\n", line.c_str()); };
    if (open()) {
        loadInto(cache_);
        adoptSalvaged();
        if (hasUnsavedChanges()) writePending();
        return;
    }
    // The disk will not take writes; still start from what it holds, read without touching the directory.
    std::error_code ec;
    if (fs::exists(path_, ec)) {
        std::string uri = "file:" + path_.string() + "?immutable=1";
        if (sqlite3_open_v2(uri.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK)
            loadInto(cache_);
        close();
    }
    adoptSalvaged();
}

SqlitePreferenceStore::~SqlitePreferenceStore() {
    // Space may have come back since the last write failed; the failure was reported when it came.
    if (hasUnsavedChanges()) writePending();
    close();
}

void SqlitePreferenceStore::close() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(remove_);
    upsert_ = remove_ = nullptr;
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
}

void SqlitePreferenceStore::fail(const char* what, int rc, std::string_view detail) {
    if (!reportedFaults_.insert(rc & 0xff).second) return;
    onError_(fmt::format("preference store {}: {} ({}); {}", path_.string(), what,
                         db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc), detail));
}

bool SqlitePreferenceStore::open() {
    constexpr std::string_view kInMemory = "the game keeps its values in memory until a write succeeds";
    std::error_code ec;
    fs::create_directories(dir_, ec);
    if (ec) {
        if (reportedFaults_.insert(SQLITE_CANTOPEN).second)
            onError_(fmt::format("preference store {}: cannot create the data directory ({}); {}", path_.string(),
                                 ec.message(), kInMemory));
        return false;
    }
    // A half-made fresh database of an earlier run that died while creating it.
    const fs::path fresh = withSuffix(path_, ".new");
    fs::remove(fresh, ec);
    removeCompanions(fresh);

    if (fs::exists(path_, ec)) {
        std::string why;
        int rc = SQLITE_OK;
        Check c = [&] {
            if (fs::file_size(path_, ec) == 0 && !ec) {
                why = "the file is empty";
                return Check::Corrupt;
            }
            rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
            if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
            if (rc == SQLITE_OK && (!checkUsable(why) || !checkSchema(why))) return Check::Corrupt;
            if (isCorruption(rc)) {
                why = sqlite3_errmsg(db_);
                return Check::Corrupt;
            }
            return rc == SQLITE_OK ? Check::Usable : Check::Inaccessible;
        }();
        if (c == Check::Inaccessible) {
            fail("cannot open the store", rc, kInMemory);
            close();
            return false;
        }
        if (c == Check::Corrupt) {
            if (db_) salvage();
            close();
            moveAside(why);
            if (fs::exists(path_, ec)) return false;  // could not move it; reported there
        }
    }
    if (!db_) {
        // Made under another name and renamed into place, so a crash while creating it never leaves a
        // half-made prefs.db behind.
        removeCompanions(path_);  // a log left by a file that is gone must not replay into the new one
        sqlite3* fdb = nullptr;
        int rc = sqlite3_open_v2(fresh.c_str(), &fdb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        // Small pages: the store is a few hundred short rows, and every commit logs whole pages.
        if (rc == SQLITE_OK) rc = sqlite3_exec(fdb, "PRAGMA page_size=1024", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_exec(fdb, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_exec(fdb, kSchema, nullptr, nullptr, nullptr);
        std::string msg = fdb ? sqlite3_errmsg(fdb) : sqlite3_errstr(rc);
        sqlite3_close(fdb);
        if (rc == SQLITE_OK) {
            fs::rename(fresh, path_, ec);
            if (ec) rc = SQLITE_CANTOPEN, msg = ec.message();
        }
        if (rc != SQLITE_OK) {
            fs::remove(fresh, ec);
            if (reportedFaults_.insert(rc & 0xff).second)
                onError_(fmt::format("preference store {}: cannot create the store ({}); {}", path_.string(), msg,
                                     kInMemory));
            return false;
        }
        rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            fail("cannot open the store", rc, kInMemory);
            close();
            return false;
        }
    }

    // NORMAL in WAL mode: a commit is in the log before it returns (safe against a process crash); the log
    // is synced at checkpoints, which `flush` forces.
    int rc = sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v3(db_, "INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)", -1,
                                SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v3(db_, "DELETE FROM prefs WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT, &remove_,
                                nullptr);
    if (rc != SQLITE_OK) {
        fail("cannot prepare the store", rc, kInMemory);
        close();
        return false;
    }
    sqlite3_busy_timeout(db_, 2000);
    return true;
}

bool SqlitePreferenceStore::checkUsable(std::string& why) {
    // SQLite reads pages lazily, so a truncated or damaged file only shows itself when every page is read.
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db_, "PRAGMA integrity_check(1)", -1, &st, nullptr);
    std::string result;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            const auto* t = sqlite3_column_text(st, 0);
            result = t ? reinterpret_cast<const char*>(t) : "";
            rc = SQLITE_OK;
        }
    }
    if (rc != SQLITE_OK && !isCorruption(rc)) {
        sqlite3_finalize(st);
        return true;  // not a verdict on the file; the caller sees the failure on its next statement
    }
    if (rc != SQLITE_OK) result = sqlite3_errmsg(db_);
    sqlite3_finalize(st);
    if (result == "ok") return true;
    why = "integrity check: " + brief(result, 120);
    return false;
}

bool SqlitePreferenceStore::checkSchema(std::string& why) {
    // Every object named for the game's table: it must be that table, as the game made it. Another
    // shape (other columns, a view, a trigger or an index that refuses writes) would fail every write.
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(
        db_, "SELECT type, name, sql FROM sqlite_schema WHERE tbl_name = 'prefs' COLLATE NOCASE", -1, &st, nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        const std::string type = text(sqlite3_column_text(st, 0)), name = text(sqlite3_column_text(st, 1)),
                          sql = text(sqlite3_column_text(st, 2));
        rc = SQLITE_OK;
        if (type == "table" && name == "prefs" && sql == kTable) continue;
        why = type == "table" ? fmt::format("its table of preferences is not the game's: {}", brief(sql))
                              : fmt::format("it holds a {} \"{}\" on the table of preferences", type, brief(name));
        sqlite3_finalize(st);
        return false;
    }
    sqlite3_finalize(st);
    return true;  // a schema that cannot be read shows itself at the next statement
}

void SqlitePreferenceStore::salvage() {
    // Read from each end in key order: a damaged page stops a scan, and loses only the rows between
    // the two places the scans stopped.
    salvaged_.deleteAll();
    for (const char* sql :
         {"SELECT key, value FROM prefs ORDER BY key", "SELECT key, value FROM prefs ORDER BY key DESC"}) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW) {
                std::string key = readKey(st);
                if (salvaged_.hasKey(key)) break;  // the scans met: nothing lies between them
                if (auto v = readValue(st, 1)) salvaged_.set(key, std::move(*v));
            }
        sqlite3_finalize(st);
    }
}

void SqlitePreferenceStore::adoptSalvaged() {
    if (!clearPending_)
        for (auto& [k, v] : salvaged_.entries())
            if (!cache_.hasKey(k) && dirty_.find(k) == dirty_.end()) {
                cache_.set(k, v);
                dirty_.emplace(k);
            }
    salvaged_.deleteAll();
}

void SqlitePreferenceStore::moveAside(const std::string& why) {
    std::error_code ec;
    fs::path bad = withSuffix(path_, ".corrupt-" + utcStamp());
    for (int n = 1; fs::exists(bad, ec); ++n) bad = withSuffix(path_, fmt::format(".corrupt-{}-{}", utcStamp(), n));
    fs::rename(path_, bad, ec);
    if (ec) {
        onError_(fmt::format("preference store {}: not a usable database ({}), and it cannot be moved to {} ({}); "
                             "the game keeps its values in memory",
                             path_.string(), why, bad.string(), ec.message()));
        reportedFaults_.insert(SQLITE_CORRUPT);
        salvaged_.deleteAll();
        return;
    }
    std::error_code walEc;
    if (fs::exists(withSuffix(path_, "-wal"), walEc))
        fs::rename(withSuffix(path_, "-wal"), withSuffix(bad, "-wal"), walEc);
    removeCompanions(path_);
    const size_t saved = salvaged_.entries().size();
    const std::string kept = saved == 0 ? "" : fmt::format(" with the {} values that could still be read", saved);
    onError_(fmt::format("preference store {}: not a usable database ({}); moved it to {} and started a fresh store{}",
                         path_.string(), why, bad.string(), kept));
}

void SqlitePreferenceStore::loadInto(MemoryPreferenceStore& into) {
    sqlite3_stmt* st = nullptr;
    std::vector<std::string> odd;
    int rc = sqlite3_prepare_v2(db_, "SELECT key, value FROM prefs", -1, &st, nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        std::string key = readKey(st);
        if (auto v = readValue(st, 1)) into.set(key, std::move(*v));
        else odd.push_back(std::move(key));
        rc = SQLITE_OK;
    }
    if (rc != SQLITE_DONE) fail("cannot read the store", rc, "the game starts with the values it could read");
    sqlite3_finalize(st);
    if (!odd.empty() && !reportedOddValues_) {
        reportedOddValues_ = true;
        std::string keys;
        for (size_t i = 0; i < odd.size() && i < 5; ++i) keys += (i ? ", " : "") + brief(odd[i], 40);
        if (odd.size() > 5) keys += fmt::format(" and {} more", odd.size() - 5);
        onError_(fmt::format("preference store {}: {} values are neither text nor a whole number the game stores "
                             "(-2147483648 to 2147483647) and read as absent: {}",
                             path_.string(), odd.size(), keys));
    }
}

void SqlitePreferenceStore::setInt(std::string_view key, int32_t value) {
    cache_.setInt(key, value);
    persist(key);
}

void SqlitePreferenceStore::setString(std::string_view key, std::string_view value) {
    cache_.setString(key, value);
    persist(key);
}

void SqlitePreferenceStore::deleteKey(std::string_view key) {
    if (!cache_.hasKey(key) && !hasUnsavedChanges()) return;
    cache_.deleteKey(key);
    persist(key);
}

void SqlitePreferenceStore::deleteAll() {
    cache_.deleteAll();
    dirty_.clear();
    clearPending_ = true;
    writePending();
}

void SqlitePreferenceStore::persist(std::string_view key) {
    if (dirty_.find(key) == dirty_.end()) dirty_.emplace(key);
    writePending();
}

bool SqlitePreferenceStore::writePending() {
    if (!db_) {
        // The disk refused us earlier: try again, and keep what the disk has that the game never saw.
        if (!open()) return false;
        MemoryPreferenceStore disk;
        loadInto(disk);
        if (!clearPending_)
            for (auto& [k, v] : disk.entries())
                if (!cache_.hasKey(k) && dirty_.find(k) == dirty_.end()) cache_.set(k, v);
        adoptSalvaged();
    }
    int rc = writeDirty();
    if (failedForSpace(rc)) {
        // The log only shrinks at a checkpoint, and the automatic one waits for a thousand pages: on a
        // nearly full disk it never comes. Checkpointing empties the log into the database's own pages.
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
        rc = writeDirty();
    }
    if (rc != SQLITE_OK) {
        fail("a write did not reach the disk", rc, "the game keeps the values in memory until a write succeeds");
        return false;
    }
    dirty_.clear();
    clearPending_ = false;
    reportedFaults_.clear();
    return true;
}

bool SqlitePreferenceStore::failedForSpace(int rc) const {
    if ((rc & 0xff) == SQLITE_FULL) return true;  // the disk is full
    const int e = sqlite3_system_errno(db_);      // a quota or a file-size limit reached
    return (rc & 0xff) == SQLITE_IOERR && (e == ENOSPC || e == EDQUOT || e == EFBIG);
}

int SqlitePreferenceStore::writeDirty() {
    const bool batch = clearPending_ || dirty_.size() > 1;
    int rc = batch ? sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) : SQLITE_OK;
    if (rc == SQLITE_OK && clearPending_) rc = sqlite3_exec(db_, "DELETE FROM prefs", nullptr, nullptr, nullptr);
    for (auto it = dirty_.begin(); rc == SQLITE_OK && it != dirty_.end(); ++it) {
        const std::string& key = *it;
        const Entry* e = cache_.find(key);
        sqlite3_stmt* st = e ? upsert_ : remove_;
        sqlite3_bind_text(st, 1, key.data(), int(key.size()), SQLITE_STATIC);
        if (const auto* i = e ? std::get_if<int32_t>(e) : nullptr) sqlite3_bind_int(st, 2, *i);
        else if (const auto* str = e ? std::get_if<std::string>(e) : nullptr)
            sqlite3_bind_text(st, 2, str->data(), int(str->size()), SQLITE_STATIC);
        rc = sqlite3_step(st);
        rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
    }
    if (rc == SQLITE_OK && batch) rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return rc;
}

void SqlitePreferenceStore::flush() {
    if (hasUnsavedChanges() && !writePending()) return;
    if (!db_) return;
    int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr);
    if (rc != SQLITE_OK) fail("cannot make the writes durable", rc, "they are committed but may not survive power loss");
}

}  // namespace rr::platform

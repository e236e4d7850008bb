/*
 * Checks how SqlitePreferenceStore behaves over a real file on disk: what survives reopening, what
 * happens to a damaged or foreign prefs.db, and how writes fare when the directory or disk refuses
 * them. Most tests follow one path: prepare a scratch directory, open a store with a sink that
 * collects its messages, close it by ending a scope, then open a second store to see what reached
 * the file. The number of messages matters as much as the values, since a fault should be reported
 * once and not on each write. Cases that alter process-wide state, such as user, limits or
 * SQLite's system calls, run in a forked child and report through an exit code.
 */
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <functional>
#include <map>

#include <fmt/format.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/prefs/sqlite_store.h"
#include "scratch_dir.h"

namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace rr::platform {
namespace {

// The sink holds a pointer to this object, so an Errors must outlive each store given its sink and
// must not move meanwhile; tests declare it before the store for that reason.
struct Errors {
    std::vector<std::string> lines;
    ErrorSink sink() {
        return [this](std::string l) { lines.push_back(std::move(l)); };
    }
};

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeAll(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Lists the databases that were moved aside. A log moved along with its database is left out, so
// prefs.db.corrupt-X with prefs.db.corrupt-X-wal counts as one. The order is whatever the
// directory gives.
std::vector<fs::path> setAside(const fs::path& dir) {
    std::vector<fs::path> out;
    for (auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().starts_with("prefs.db.corrupt-") &&
            !e.path().filename().string().ends_with("-wal"))
            out.push_back(e.path());
    return out;
}

TEST(SqliteStore, ReopeningKeepsEveryValue) {
    test::ScratchDir dir;
    Errors errors;
    {
        // The inner scope destroys the first store, so the checks below read what a fresh store
        // loads from the file and not this one's memory.
        SqlitePreferenceStore s(dir.path(), errors.sink());
        s.setInt("Coins", 1200);
        s.setInt("BikeLock3", 1);
        s.setString("LastRewardTime", "2026-12-23T06:00:00.0000000+00:00");
        s.setString("Sound", "typed over");
        // Writing an int over a string must replace the type on disk too: after reopening, Sound
        // reads as 0 and its string read falls back to the default.
        s.setInt("Sound", 0);
        s.setInt("LastFreeTurnTimeTicks", 5);
        s.deleteKey("LastFreeTurnTimeTicks");
    }
    EXPECT_TRUE(fs::exists(dir.path() / "prefs.db"));
    SqlitePreferenceStore s(dir.path(), errors.sink());
    EXPECT_EQ(s.getInt("Coins"), 1200);
    EXPECT_EQ(s.getInt("BikeLock3"), 1);
    EXPECT_EQ(s.getString("LastRewardTime"), "2026-12-23T06:00:00.0000000+00:00");
    // The default of 1 tells a stored 0 apart from an absent key.
    EXPECT_EQ(s.getInt("Sound", 1), 0);
    EXPECT_EQ(s.getString("Sound", "int"), "int");
    EXPECT_FALSE(s.hasKey("LastFreeTurnTimeTicks"));
    // Coins, BikeLock3, LastRewardTime and Sound remain; the deleted key must not come back.
    EXPECT_EQ(s.entries().size(), 4u);
    s.deleteAll();
    s.flush();
    EXPECT_TRUE(SqlitePreferenceStore(dir.path(), errors.sink()).entries().empty());
    EXPECT_TRUE(errors.lines.empty());
}

TEST(SqliteStore, CreatesTheDataDirectory) {
    test::ScratchDir dir;
    Errors errors;
    // The temporary store closes at the end of the statement, so the next line opens the same path
    // anew. Neither a nor b exists beforehand.
    SqlitePreferenceStore(dir.path() / "a" / "b", errors.sink()).setInt("Coins", 1);
    EXPECT_EQ(SqlitePreferenceStore(dir.path() / "a" / "b", errors.sink()).getInt("Coins"), 1);
    EXPECT_TRUE(errors.lines.empty());
}

/// A database file with enough rows to span many pages, closed so everything sits in the main file.
std::string realDatabaseBytes(const fs::path& scratch) {
    fs::path d = scratch / "source";
    {
        SqlitePreferenceStore s(d, [](std::string) {});
        // 300 values of 200 bytes make 60,000 bytes of text, and the letter follows the index, so
        // key27 holds 200 times 'b'.
        for (int i = 0; i < 300; ++i) s.setString("key" + std::to_string(i), std::string(200, char('a' + i % 26)));
    }
    return readAll(d / "prefs.db");
}

TEST(SqliteStore, UnusableFilesAreMovedAsideAndAFreshStoreStarts) {
    test::ScratchDir scratch;
    const std::string real = realDatabaseBytes(scratch.path());
    // Guards the truncated case: cutting at 8192 bytes must remove more than half of the file.
    ASSERT_GT(real.size(), 16384u);

    // SQLite itself opens a zero-byte file as a new database, yet the store is expected to set it
    // aside as well. The damaged header replaces just the 100 bytes of SQLite's file header and
    // leaves the length and later pages as they were.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"not a database", "Coins=400\nCurrentLevel=3\n"},
        {"truncated", real.substr(0, 8192)},
        {"damaged header", std::string(100, 'x') + real.substr(100)},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        test::ScratchDir dir;
        writeAll(dir.path() / "prefs.db", bytes);
        Errors errors;
        {
            SqlitePreferenceStore s(dir.path(), errors.sink());
            EXPECT_TRUE(s.entries().empty());
            s.setInt("Coins", 7);
        }
        auto aside = setAside(dir.path());
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(readAll(aside[0]), bytes) << "the bad file is kept as it was";
        ASSERT_EQ(errors.lines.size(), 1u);
        EXPECT_THAT(errors.lines[0], HasSubstr((dir.path() / "prefs.db").string()));
        EXPECT_THAT(errors.lines[0], HasSubstr(aside[0].string()));
        // This store reports to the same list, so a count still at one proves that the fresh file
        // opens without a message.
        EXPECT_EQ(SqlitePreferenceStore(dir.path(), errors.sink()).getInt("Coins"), 7);
        EXPECT_EQ(errors.lines.size(), 1u);
    }
}

TEST(SqliteStore, ADamagedStoreIsSalvagedRowByRowIntoTheFreshOne) {
    test::ScratchDir scratch;
    const fs::path source = scratch.path() / "source";
    std::map<std::string, std::string> written;
    {
        SqlitePreferenceStore s(source, [](std::string) {});
        s.setInt("Coins", 4200);
        for (int i = 0; i < 300; ++i) {
            written["key" + std::to_string(i)] = std::string(200, char('a' + i % 26));
            s.setString("key" + std::to_string(i), written["key" + std::to_string(i)]);
        }
    }
    std::string damaged = readAll(source / "prefs.db");
    // Overwrites 3072 bytes, offsets 20480 to 23551, leaving the header and the file length
    // intact. The index is unchecked, so the source must stay longer than that; the 60,000 bytes
    // of values see to it.
    for (size_t i = 20 * 1024; i < 23 * 1024; ++i) damaged[i] = char(0xA5);  // three pages in the middle

    test::ScratchDir dir;
    writeAll(dir.path() / "prefs.db", damaged);
    Errors errors;
    size_t kept = 0;
    {
        SqlitePreferenceStore s(dir.path(), errors.sink());
        EXPECT_EQ(s.getInt("Coins"), 4200);
        for (const auto& [key, value] : s.entries())
            if (key != "Coins") {
                // A key that was never written gets an empty string from written[key], so a
                // made-up row with any text fails here, and a row salvaged as an int makes
                // std::get throw.
                EXPECT_EQ(std::get<std::string>(value), written[key]) << key;
                ++kept;
            }
        EXPECT_GT(kept, 250u) << "only the rows of the damaged pages are lost";
        // The upper bound proves that the damage really hit rows; without it the test could pass
        // on an unharmed file.
        EXPECT_LT(kept, 300u);
        // Salvaged rows must already be in the new file, not just in memory.
        EXPECT_FALSE(s.hasUnsavedChanges());
    }
    ASSERT_EQ(setAside(dir.path()).size(), 1u);
    EXPECT_EQ(readAll(setAside(dir.path())[0]), damaged);
    ASSERT_EQ(errors.lines.size(), 1u);
    // The message counts Coins too, which the loop skipped: with 285 strings kept it must say 286.
    EXPECT_THAT(errors.lines[0], HasSubstr(fmt::format("with the {} values that could still be read", kept + 1)));
    EXPECT_EQ(errors.lines[0].find('\n'), std::string::npos) << errors.lines[0];
    SqlitePreferenceStore again(dir.path(), errors.sink());
    EXPECT_EQ(again.entries().size(), kept + 1);
    EXPECT_EQ(errors.lines.size(), 1u);
}

/// Runs SQL on a database file the way another program would.
void runSql(const fs::path& db, const char* sql) {
    // sqlite3_open creates a missing file, so this also builds databases from nothing. A failed
    // ASSERT leaves just this helper, and the calling test goes on.
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(h, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(h);
}

TEST(SqliteStore, AStoreOfAnotherShapeIsMovedAsideWithWhatReads) {
    struct Case {
        const char* name;
        const char* sql;
        size_t readable;  // rows that still read as the game's values
    };
    // The first table has no key or value column, so nothing can be read from it. The next two
    // yield their row although the table has a further column or is a view. The last has fitting
    // columns and refuses inserts, so its fault shows only when something is written.
    const Case cases[] = {
        {"other columns", "CREATE TABLE prefs (name TEXT, amount INTEGER); INSERT INTO prefs VALUES ('Coins', 5);", 0},
        {"an extra column", "CREATE TABLE prefs (key TEXT PRIMARY KEY, value, note); INSERT INTO prefs VALUES ('Coins', 5, 'x');", 1},
        {"a view", "CREATE TABLE t (key, value); INSERT INTO t VALUES ('Coins', 5); CREATE VIEW prefs AS SELECT * FROM t;", 1},
        {"a trigger that refuses writes",
         "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID;"
         "INSERT INTO prefs VALUES ('Coins', 5);"
         "CREATE TRIGGER no BEFORE INSERT ON prefs BEGIN SELECT RAISE(ABORT, 'no'); END;",
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScratchDir dir;
        runSql(dir.path() / "prefs.db", c.sql);
        Errors errors;
        {
            SqlitePreferenceStore s(dir.path(), errors.sink());
            EXPECT_EQ(s.getInt("Coins"), c.readable ? 5 : 0);
            s.setInt("Level", 2);
            EXPECT_FALSE(s.hasUnsavedChanges());
        }
        EXPECT_EQ(setAside(dir.path()).size(), 1u);
        ASSERT_EQ(errors.lines.size(), 1u);
        EXPECT_THAT(errors.lines[0], HasSubstr("not a usable database"));
        SqlitePreferenceStore again(dir.path(), errors.sink());
        EXPECT_EQ(again.getInt("Level"), 2);
        // The salvaged rows plus Level: 1 for the first case, 2 for the others.
        EXPECT_EQ(again.entries().size(), c.readable + 1);
        EXPECT_EQ(errors.lines.size(), 1u) << "a second start finds nothing to say";
    }
}

TEST(SqliteStore, ValuesOfAKindTheGameNeverWritesReadAsAbsentWithOneMessage) {
    test::ScratchDir dir;
    { SqlitePreferenceStore(dir.path(), [](std::string) {}).setInt("Level", 3); }
    // The first two numbers lie outside the 32-bit range, the second by just one; 1.5 is a REAL
    // and x'00ff' a BLOB. Max and Min sit exactly on the limits and must be accepted. The INSERT
    // names no columns, so it relies on the table the store above created having exactly two.
    runSql(dir.path() / "prefs.db",
           "INSERT INTO prefs VALUES ('Coins', 9999999999), ('Low', -2147483649), ('Speed', 1.5), ('Raw', x'00ff'),"
           "('Max', 2147483647), ('Min', -2147483648), ('Name', 'Ana')");
    Errors errors;
    SqlitePreferenceStore s(dir.path(), errors.sink());
    for (const char* absent : {"Coins", "Low", "Speed", "Raw"}) {
        EXPECT_FALSE(s.hasKey(absent)) << absent;
        EXPECT_EQ(s.getInt(absent, -7), -7) << absent;
    }
    EXPECT_EQ(s.getInt("Max"), 2147483647);
    EXPECT_EQ(s.getInt("Min"), -2147483648);
    EXPECT_EQ(s.getInt("Level"), 3);
    EXPECT_EQ(s.getString("Name"), "Ana");
    ASSERT_EQ(errors.lines.size(), 1u);
    EXPECT_THAT(errors.lines[0], HasSubstr("4 values"));
    for (const char* key : {"Coins", "Low", "Speed", "Raw"}) EXPECT_THAT(errors.lines[0], HasSubstr(key));
    // A new write must replace the unreadable row that still holds this key.
    s.setInt("Coins", 10);
    EXPECT_EQ(SqlitePreferenceStore(dir.path(), errors.sink()).getInt("Coins"), 10);
}

TEST(SqliteStore, AStaleLogIsNotReplayedIntoAFreshStore) {
    test::ScratchDir scratch;
    test::ScratchDir dir;
    writeAll(dir.path() / "prefs.db", "");
    // SQLite looks for the log of prefs.db under this name, so a leftover one would sit beside the
    // new database unless the store deals with it.
    writeAll(dir.path() / "prefs.db-wal", std::string(4096, 'w'));
    Errors errors;
    SqlitePreferenceStore s(dir.path(), errors.sink());
    s.setInt("Coins", 3);
    EXPECT_EQ(SqlitePreferenceStore(dir.path(), errors.sink()).getInt("Coins"), 3);
    EXPECT_EQ(errors.lines.size(), 1u);
}

/// Runs `body` in a child process and returns its exit status (0 when every check inside passed).
int inChild(const std::function<int()>& body) {
    // Buffered output would otherwise be copied by fork and could be printed twice. The child ends
    // with _exit, which skips the destructors of the parent's objects it inherited, so it doesn't
    // remove the scratch directory; locals of `body` are destroyed before that. A death by signal
    // gives 128 plus its number, so signal 9 returns 137.
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Root writes anywhere, so the read-only case runs in a child that has become an unprivileged user:
// permissions then stop the writes for real instead of an injected fault.
TEST(SqliteStore, ADirectoryTheGameMayNotWriteKeepsItRunning) {
    test::ScratchDir scratch;
    const fs::path dir = scratch.path() / "data";
    fs::create_directory(dir);
    uid_t uid = getuid();
    gid_t gid = getgid();
    if (uid == 0) {
        const passwd* nobody = getpwnam("nobody");
        if (!nobody) GTEST_SKIP() << "running as root with no unprivileged user to switch to";
        uid = nobody->pw_uid;
        gid = nobody->pw_gid;
        ASSERT_EQ(chown(scratch.path().c_str(), uid, gid), 0);
        ASSERT_EQ(chown(dir.c_str(), uid, gid), 0);
    }
    int rc = inChild([&] {
        // The group has to change first, because after setuid the process no longer has the right
        // to do it.
        if (getuid() != uid && (setgid(gid) != 0 || setuid(uid) != 0)) return 10;
        {
            SqlitePreferenceStore s(dir, [](std::string) {});
            s.setInt("Coins", 100);
        }
        // Without write permission on the directory, SQLite can't create its log beside the
        // database. The child owns the directory, so it can restore the mode later.
        if (chmod(dir.c_str(), 0555) != 0) return 11;
        std::vector<std::string> errors;
        {
            // The store opens on a file it cannot write beside: every write stays in memory.
            SqlitePreferenceStore s(dir, [&](std::string l) { errors.push_back(l); });
            if (s.getInt("Coins") != 100) return 12;
            s.setInt("Coins", 150);
            s.setString("LastRewardTime", "t");
            s.setInt("Coins", 160);
            if (s.getInt("Coins") != 160 || !s.hasUnsavedChanges()) return 13;
            if (errors.empty() || errors.size() > 2) return 14;  // one per kind of fault, not one per write
            if (chmod(dir.c_str(), 0755) != 0) return 15;
            // One write that succeeds must also save the earlier ones: the reopened store has to
            // show Coins 160, LastRewardTime and BikeLock2.
            s.setInt("BikeLock2", 1);
            if (s.hasUnsavedChanges()) return 16;
        }
        SqlitePreferenceStore s(dir, [](std::string) {});
        if (s.getInt("Coins") != 160 || s.getString("LastRewardTime") != "t" || s.getInt("BikeLock2") != 1) return 17;
        return 0;
    });
    EXPECT_EQ(rc, 0);
}

// A full disk, made real with a file-size limit on a child process.
TEST(SqliteStore, AFullDiskKeepsValuesInMemoryUntilAWriteSucceeds) {
    test::ScratchDir dir;
    int rc = inChild([&] {
        // By default this signal kills the process at the limit; ignored, the write fails with an
        // error that SQLite can report.
        signal(SIGXFSZ, SIG_IGN);
        std::vector<std::string> errors;
        SqlitePreferenceStore s(dir.path(), [&](std::string l) { errors.push_back(l); });
        s.setInt("Coins", 1);
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        // Only the soft limit drops, so the process may raise it again without privileges.
        small.rlim_cur = 64 * 1024;
        setrlimit(RLIMIT_FSIZE, &small);
        int written = 0;
        while (!s.hasUnsavedChanges() && written < 1000) s.setString("big" + std::to_string(written++), std::string(4000, 'z'));
        if (!s.hasUnsavedChanges()) return 20;
        // Twenty more failing writes must add no message, and the last one leaves 2 + 19 = 21 in
        // memory.
        for (int i = 0; i < 20; ++i) s.setInt("Coins", 2 + i);
        if (errors.size() != 1) return 21;
        if (s.getInt("Coins") != 21) return 22;
        setrlimit(RLIMIT_FSIZE, &old);
        s.setInt("Coins", 22);
        if (s.hasUnsavedChanges()) return 23;
        SqlitePreferenceStore again(dir.path(), [](std::string) {});
        // Key number written - 1 is the one whose write first failed, so finding it proves that
        // the value held back was saved along with Coins.
        if (again.getInt("Coins") != 22 || again.getString("big" + std::to_string(written - 1)).size() != 4000) return 24;
        return 0;
    });
    EXPECT_EQ(rc, 0);
}

// A nearly full disk as SQLite meets it: its own write call, swapped for one that finds the disk full
// (ENOSPC) past `spareBytes` in any file.
using Pwrite = ssize_t (*)(int, const void*, size_t, off_t);
// SQLite takes a plain function pointer, which can't carry captures, so the real call and the
// limit are globals. The limit is read on each call and can change while the store is open.
Pwrite realPwrite = nullptr;
off_t spareBytes = 0;
ssize_t pwriteOnANearlyFullDisk(int fd, const void* buf, size_t n, off_t at) {
    // This test comes first so that the subtraction below stays positive. With 65536 to spare,
    // 4096 bytes at offset 65000 are cut to 536, and the attempt to write the rest at 65536 gets
    // ENOSPC.
    if (at >= spareBytes) {
        errno = ENOSPC;
        return -1;
    }
    return realPwrite(fd, buf, std::min(n, size_t(spareBytes - at)), at);
}

// With 64 KB to spare, the log alone fills the disk long before SQLite's automatic checkpoint would
// run; with none, a value waits in memory and is saved once space comes back, at the latest on closing.
TEST(SqliteStore, ALogThatFillsTheDiskIsCheckpointedAndNoWriteIsLost) {
    test::ScratchDir dir;
    int rc = inChild([&] {
        std::vector<std::string> errors;
        {
            SqlitePreferenceStore s(dir.path(), [&](std::string l) { errors.push_back(l); });
            sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
            // The swap affects every SQLite connection in the process, which is why it happens in
            // the child. A null result means SQLite has no call of that name, and the test stops
            // with 29.
            realPwrite = reinterpret_cast<Pwrite>(vfs->xGetSystemCall(vfs, "pwrite64"));
            auto swapIn = [&](Pwrite call) {
                return vfs->xSetSystemCall(vfs, "pwrite64", reinterpret_cast<sqlite3_syscall_ptr>(call)) == SQLITE_OK;
            };
            if (!realPwrite || !swapIn(pwriteOnANearlyFullDisk)) return 29;
            spareBytes = 64 * 1024;
            for (int coins = 1; coins <= 2000; ++coins) {
                s.setInt("Coins", coins);
                // Checked after each write, so a failure that a later write would repair still
                // counts.
                if (s.hasUnsavedChanges()) return 30;
            }
            if (!errors.empty()) return 31;
            // No offset lies below zero, so from here each write through this call fails.
            spareBytes = 0;
            s.setInt("Coins", 2001);
            s.setInt("Coins", 2002);
            if (!s.hasUnsavedChanges() || s.getInt("Coins") != 2002 || errors.size() != 1) return 32;
            // The real call returns before the scope ends, leaving the store's closing as the one
            // chance to save 2002.
            if (!swapIn(realPwrite)) return 33;
        }
        if (errors.size() != 1) return 34;
        if (SqlitePreferenceStore(dir.path(), [](std::string) {}).getInt("Coins") != 2002) return 35;
        return 0;
    });
    EXPECT_EQ(rc, 0);
}

}  // namespace
}  // namespace rr::platform

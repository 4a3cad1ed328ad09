// The preference store on its own: values, defaults, change tracking, durability and bad files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <thread>

#include "engine/engine.h"
#include "engine/pref_store.h"
#include "prefs/store_files.h"

namespace hm::engine {
namespace {

// Drives PrefStore through cycles of setting, closing and reopening, then checks the result with a
// second store object, a separate SQLite connection or the bytes on disk. Value tests pass Samples
// through Put and ExpectStored. Change-tracking tests compare changeCount and flushCount around a
// step. Bad-file tests plant bytes at the store's path before Open, and the durability tests kill
// a forked child that owns the store. Where a test reopens a file, the earlier store is closed,
// destroyed or killed first, so what the next one reads came from disk.
std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// Every value kind the game stores, including the awkward ones.
struct Sample {
    std::string key;
    // The alternative held picks the setter and getter used, so 0 and 0.0f would be two different
    // samples.
    PrefValue value;
};
std::vector<Sample> Samples() {
    // The explicit length keeps the embedded NUL; built from the literal alone, the string would
    // end after "a".
    const std::string withNul("a\0b", 3);
    // Keys must stay distinct, because the reopen test compares the number of stored keys with the
    // number of samples. The C++ type of each literal matters too: 7 is stored as an int, 1.1f as
    // a float.
    return {
        {"intZero", 0},
        {"intMin", std::numeric_limits<int>::min()},
        {"intMax", std::numeric_limits<int>::max()},
        {"intMinusOne", -1},
        {"floatTenth", 1.1f},
        {"floatNegZero", -0.0f},
        {"floatDenormal", std::numeric_limits<float>::denorm_min()},
        {"floatInf", -std::numeric_limits<float>::infinity()},
        {"floatNaN", std::bit_cast<float>(0x7fc12345u)},
        {"floatMax", std::numeric_limits<float>::max()},
        {"strEmpty", std::string()},
        {"strRussian", std::string("Миссия")},
        {"strNul", withNul},
        {"strSql", std::string("x'); DROP TABLE prefs; --")},
        {"key with spaces and 'quotes'", std::string("v")},
        {"", 7},  // the empty key is a key like any other
    };
}
// get_if gives null when the variant holds another alternative, so the chain falls through to the
// string case; a new kind in PrefValue would make std::get throw there.
void Put(PrefStore& s, const Sample& x) {
    if (auto* i = std::get_if<int>(&x.value)) s.SetInt(x.key, *i);
    else if (auto* f = std::get_if<float>(&x.value)) s.SetFloat(x.key, *f);
    else s.SetString(x.key, std::get<std::string>(x.value));
}
// A failed ASSERT here leaves only this helper, so the caller's loop goes on to the next sample;
// the trace names the key that failed.
void ExpectStored(const PrefStore& s, const Sample& x) {
    SCOPED_TRACE("key '" + x.key + "'");
    ASSERT_TRUE(s.HasKey(x.key));
    if (auto* i = std::get_if<int>(&x.value)) {
        // The defaults 12345, 99.0f and "default" match no sample, so a getter that fell back to
        // its default cannot pass by chance.
        EXPECT_EQ(s.GetInt(x.key, 12345), *i);
    } else if (auto* f = std::get_if<float>(&x.value)) {
        // Comparing floats with == would reject the NaN sample even when it is right and accept
        // 0.0f for -0.0f. As bits, 0x7fc12345 must come back with its payload intact.
        EXPECT_EQ(Bits(s.GetFloat(x.key, 99.0f)), Bits(*f));
    } else {
        EXPECT_EQ(s.GetString(x.key, "default"), std::get<std::string>(x.value));
    }
}

TEST_F(PrefStoreTest, EveryValueComesBackBitForBitAfterReopen) {
    {
        PrefStore s;
        ASSERT_TRUE(s.Open(dir.path()));
        for (const auto& x : Samples()) Put(s, x);
        s.Close();
    }
    PrefStore s;
    ASSERT_TRUE(s.Open(dir.path()));
    for (const auto& x : Samples()) ExpectStored(s, x);
    // Catches what the per-key checks cannot: extra keys in the store beside the expected ones.
    EXPECT_EQ(s.Snapshot().size(), Samples().size());
    EXPECT_FALSE(ErrorLoggedContaining("Preference store"));
}

TEST_F(PrefStoreTest, FileIsInWalMode) {
    PrefStore s;
    ASSERT_TRUE(s.Open(dir.path()));
    s.SetInt("a", 1);
    s.Flush();
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal");
    // The text checked above belongs to the statement, so it must be compared before this call.
    // The statement must also go before the connection, which sqlite3_close refuses to close while
    // one is left.
    sqlite3_finalize(st);
    sqlite3_close(db);
}

TEST_F(PrefStoreTest, AbsentKeyGivesTheReadersDefault) {
    PrefStore s;
    s.OpenInMemory();
    EXPECT_EQ(s.GetInt("nothing", 0), 0);
    // A second default for the same key shows that the first read did not store its own.
    EXPECT_EQ(s.GetInt("nothing", 1), 1);
    EXPECT_EQ(Bits(s.GetFloat("nothing", 0.3f)), Bits(0.3f));
    EXPECT_EQ(s.GetString("nothing", "dflt"), "dflt");
    EXPECT_EQ(s.GetString("nothing", {}), "");
    EXPECT_FALSE(s.HasKey("nothing"));
}

TEST_F(PrefStoreTest, KeyOfAnotherTypeReadsAsTheDefaultAndASetReplacesTheType) {
    PrefStore s;
    ASSERT_TRUE(s.Open(dir.path()));
    s.SetInt("k", 5);
    // Reads under the wrong type neither convert nor disturb the value: after both of them GetInt
    // still finds 5.
    EXPECT_EQ(Bits(s.GetFloat("k", 2.5f)), Bits(2.5f));
    EXPECT_EQ(s.GetString("k", "d"), "d");
    EXPECT_EQ(s.GetInt("k", 0), 5);
    s.SetString("k", "five");
    EXPECT_EQ(s.GetInt("k", -3), -3);
    EXPECT_EQ(s.GetString("k", ""), "five");
    s.Close();
    PrefStore again;
    // Reopening shows that the new type reached the file along with the new value, with no int
    // left under the key.
    ASSERT_TRUE(again.Open(dir.path()));
    EXPECT_EQ(again.GetInt("k", -3), -3);
    EXPECT_EQ(again.GetString("k", ""), "five");
}

TEST_F(PrefStoreTest, SettingTheValueAlreadyHeldIsNoChange) {
    PrefStore s;
    ASSERT_TRUE(s.Open(dir.path()));
    s.SetInt("i", 3);
    s.SetFloat("f", 0.0f);
    s.SetString("s", "text");
    // Flushing before the counters are taken leaves nothing pending, so any later rise comes from
    // the repeated sets.
    s.Flush();
    const auto changes = s.changeCount();
    const auto flushes = s.flushCount();

    s.SetInt("i", 3);
    s.SetFloat("f", 0.0f);
    s.SetString("s", "text");
    s.Flush();
    EXPECT_EQ(s.changeCount(), changes);
    EXPECT_EQ(s.flushCount(), flushes) << "a flush with nothing changed writes no transaction";

    // Each of these is a change (a different value, a different float bit pattern, another type).
    struct Case {
        const char* what;
        std::function<void()> set;
    };
    // The cases run in order on one store and each must raise the count by exactly one. -0.0f
    // equals 0.0f under ==, so only a comparison of bits sees that change; the int 0 over "text"
    // changes the type as well as the value.
    const Case cases[] = {
        {"other int", [&] { s.SetInt("i", 4); }},
        {"negative zero", [&] { s.SetFloat("f", -0.0f); }},
        {"other string", [&] { s.SetString("s", "Text"); }},
        {"int over string", [&] { s.SetInt("s", 0); }},
        {"new key", [&] { s.SetString("new", ""); }},
    };
    auto before = s.changeCount();
    for (const auto& c : cases) {
        c.set();
        EXPECT_EQ(s.changeCount(), ++before) << c.what;
    }
}

// What is worked out from the stored values holds while the change count stays: opening a store with
// values in it, or opening another over one that had some, changes what is stored.
TEST_F(PrefStoreTest, OpeningAStoreWithValuesCountsAsAChange) {
    {
        PrefStore s;
        ASSERT_TRUE(s.Open(dir.path()));
        s.SetInt("i", 3);
        s.Close();
    }
    PrefStore s;
    ASSERT_TRUE(s.Open(dir.path()));
    EXPECT_EQ(s.GetInt("i", 0), 3);
    const auto opened = s.changeCount();
    // This object has set nothing itself, so a count above zero can only come from loading the
    // stored key.
    EXPECT_GT(opened, 0u);
    // Opening again on the same object drops the values it held, so results cached against the old
    // count must become stale.
    s.OpenInMemory();
    EXPECT_GT(s.changeCount(), opened) << "the values read from the file are gone";
    const auto empty = s.changeCount();
    s.OpenInMemory();
    EXPECT_EQ(s.changeCount(), empty) << "an empty store opened empty again changes nothing";
}

TEST_F(PrefStoreTest, FlushWritesAllChangedKeysInOneTransaction) {
    PrefStore s;
    ASSERT_TRUE(s.Open(dir.path()));
    const auto before = s.flushCount();
    for (int i = 0; i < 50; ++i) s.SetInt("key" + std::to_string(i), i);
    s.Flush();
    // flushCount counts transactions, not keys: 50 sets followed by one flush add 1.
    EXPECT_EQ(s.flushCount(), before + 1);
}

TEST_F(PrefStoreTest, DeleteAllRemovesEveryKeyAndLaterSetsSurvive) {
    PrefStore s;
    ASSERT_TRUE(s.Open(dir.path()));
    s.SetInt("gone", 1);
    s.SetString("alsoGone", "x");
    // Puts both keys on disk before the wipe, so the reopened store proves that the deletion was
    // written too and did not just clear memory.
    s.Flush();
    s.DeleteAll();
    EXPECT_FALSE(s.HasKey("gone"));
    // This set follows a wipe that is not yet flushed. The write has to apply the wipe first and
    // the set after it, or "kept" would be lost.
    s.SetInt("kept", 2);
    s.Close();

    PrefStore again;
    ASSERT_TRUE(again.Open(dir.path()));
    EXPECT_FALSE(again.HasKey("gone"));
    EXPECT_FALSE(again.HasKey("alsoGone"));
    EXPECT_EQ(again.GetInt("kept", 0), 2);

    PrefStore empty;
    empty.OpenInMemory();
    empty.DeleteAll();
    EXPECT_EQ(empty.changeCount(), 0u) << "wiping an empty store changes nothing";
}

// A write that fails (here: another program holds the file's write lock) pauses saving with one warning;
// the writer retries on its own, without another flush, and loses no change.
TEST_F(PrefStoreTest, FailedWriteIsLoggedAndRetriedWithNothingLost) {
    PrefStore s;
    ASSERT_TRUE(s.Open(dir.path()));
    s.SetInt("before", 1);
    s.SetString("wiped", "x");
    s.Flush();

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file().c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once without changing any row, so the store's writes
    // fail until the ROLLBACK, which leaves the data as it was.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    s.DeleteAll();
    // The file already holds 1 under this key, but the pending wipe would remove it. The set must
    // therefore be kept and written after the wipe, even though the value matches the one on disk.
    s.SetInt("before", 1);
    s.SetInt("during", 2);
    s.Flush();  // waits out the lock, fails
    EXPECT_EQ(Logged(LogLevel::Warning, "another program has it locked (database is locked). Saving is paused"), 1);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    // RawRow shows type|value, so "0|2" is the int 2. Nothing calls the store while this waits, so
    // only its own retry can produce the row.
    ASSERT_TRUE(WaitUntil([&] { return RawRow(file(), "during") == "0|2"; }, 5.0)) << "written without a flush";
    s.Flush();
    EXPECT_EQ(Logged(LogLevel::Info, "can be written again; every change of this session is saved"), 1);
    EXPECT_EQ(Errors(), 0);
    s.Close();
    PrefStore again;
    ASSERT_TRUE(again.Open(dir.path()));
    EXPECT_EQ(again.GetInt("before", 0), 1);
    EXPECT_EQ(again.GetInt("during", 0), 2);
    EXPECT_FALSE(again.HasKey("wiped"));
}

// A store file that cannot be used is kept under a new name, an error is logged, and a fresh store starts.
struct BadFile {
    const char* name;
    // Builds the file's contents in a scratch folder, away from the folder under test, so no
    // helper database is left beside the store.
    std::function<std::string(const fs::path& scratch)> bytes;
};

std::string ValidStoreBytes(const fs::path& scratch) {
    fs::create_directories(scratch);
    {
        PrefStore s;
        s.Open(scratch);
        // 400 values of 200 bytes make at least 80,000 bytes, enough to spread over many pages, so
        // that cutting or damaging the file hits stored rows.
        for (int i = 0; i < 400; ++i) s.SetString("key" + std::to_string(i), std::string(200, 'x'));
        s.Close();
    }
    // Read only after the store is closed: in WAL mode, committed rows can still sit in the
    // separate -wal file while a connection is open.
    return ReadFile(scratch / "prefs.sqlite3");
}

std::string SqliteWith(const fs::path& scratch, const char* sql) {
    fs::create_directories(scratch);
    fs::path p = scratch / "other.db";
    sqlite3* db = nullptr;
    sqlite3_open(p.c_str(), &db);
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return ReadFile(p);
}

class BadStoreFile : public PrefStoreTest, public ::testing::WithParamInterface<BadFile> {};

TEST_P(BadStoreFile, IsMovedAsideLoggedAndAFreshStoreStarts) {
    TempDir scratch;
    const std::string bytes = GetParam().bytes(scratch.path());
    // SQLite takes an empty file for a new database, so a builder that yielded nothing would not
    // test a bad file at all.
    ASSERT_FALSE(bytes.empty());
    WriteFile(file(), bytes);

    {
        PrefStore s;
        // False means that the stored values could not be used, not that the store is closed: the
        // set below must still be saved to the fresh file.
        EXPECT_FALSE(s.Open(dir.path()));
        EXPECT_TRUE(s.Snapshot().empty());
        EXPECT_TRUE(ErrorLoggedContaining("prefs.sqlite3.corrupt-1"));
        s.SetInt("afterwards", 9);
        s.Close();
    }
    // Comparing inside EXPECT_TRUE keeps a failure from printing the whole binary contents.
    EXPECT_TRUE(ReadFile(dir.path() / "prefs.sqlite3.corrupt-1") == bytes) << "the bad file is kept as it was";

    PrefStore again;
    EXPECT_TRUE(again.Open(dir.path()));
    EXPECT_EQ(again.GetInt("afterwards", 0), 9);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadStoreFile,
    ::testing::Values(
        BadFile{"garbage", [](const fs::path&) { return std::string(5000, '\x5a') + "not a database"; }},
        BadFile{"truncated",
                [](const fs::path& p) {
                    std::string b = ValidStoreBytes(p);
                    // The first third still begins with a valid SQLite header, so the loss shows
                    // only in the pages that are missing.
                    return b.substr(0, b.size() / 3);
                }},
        BadFile{"damagedPages",
                [](const fs::path& p) {
                    std::string b = ValidStoreBytes(p);
                    // Leaves the first 4196 bytes alone, SQLite's 100-byte file header among them,
                    // then overwrites every seventh byte. The file still looks like a database at
                    // its start, and the damage lies further in.
                    for (std::size_t i = 4096 + 100; i < b.size(); i += 7) b[i] = '\x7f';
                    return b;
                }},
        BadFile{"otherSchema",
                [](const fs::path& p) { return SqliteWith(p, "CREATE TABLE scores(id INTEGER, points INTEGER);"); }},
        BadFile{"otherVersion",
                [](const fs::path& p) {
                    // A sound database with a readable row in a table named prefs, but with
                    // user_version 7. Open must still refuse it, and 'k' must not appear in the
                    // snapshot.
                    return SqliteWith(p,
                                      "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value);"
                                      "INSERT INTO prefs VALUES('k', 0, 1);PRAGMA user_version = 7;");
                }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrefStoreTest, ASecondBadFileDoesNotOverwriteTheFirst) {
    WriteFile(file(), "first bad file, long enough to be no database header at all........");
    {
        PrefStore s;
        EXPECT_FALSE(s.Open(dir.path()));
    }
    // Overwrites the fresh store that the first Open left at the same path. With corrupt-1 already
    // taken, the second file has to get the next number.
    WriteFile(file(), "second bad file, long enough to be no database header at all.......");
    {
        PrefStore s;
        EXPECT_FALSE(s.Open(dir.path()));
    }
    EXPECT_EQ(ReadFile(dir.path() / "prefs.sqlite3.corrupt-1").substr(0, 5), "first");
    EXPECT_EQ(ReadFile(dir.path() / "prefs.sqlite3.corrupt-2").substr(0, 6), "second");
}

// A change older than half a second survives SIGKILL, whether the frame loop runs (it only ever calls
// MaybeFlush) or nothing runs at all (a script waiting on its input, a window frozen by the system).
class PrefStoreDurability : public ::testing::TestWithParam<bool> {};

TEST_P(PrefStoreDurability, ChangeSurvivesSigkillHalfASecondLater) {
    const bool framesRun = GetParam();
    TempDir dir;
    // Forks before any store exists, so no SQLite connection or thread is carried across the fork;
    // the child opens its own.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PrefStore s;
        s.Open(dir.path());
        s.SetInt("money", 4321);
        s.SetFloat("sensitivity", 3.3f);
        s.SetString("name", "Хантер");
        // The loop never ends, so neither Close nor the destructor runs and nothing gets a last
        // chance to save.
        for (;;) {  // until the parent kills us
            // Without frames the child makes no call to the store after its sets, so the store has
            // to write on its own.
            if (framesRun) s.MaybeFlush();
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
    }
    // The 700 ms start at the fork, so they also cover the child's Open and sets; what is left
    // must still exceed the promised half second.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    // Reaps the child before the store is opened here, so the dead process holds no file locks any
    // more. Ending by a signal also shows that it was still running when killed, not that it had
    // exited early.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    PrefStore s;
    ASSERT_TRUE(s.Open(dir.path()));
    EXPECT_EQ(s.GetInt("money", 0), 4321);
    EXPECT_EQ(Bits(s.GetFloat("sensitivity", 0.0f)), Bits(3.3f));
    EXPECT_EQ(s.GetString("name", ""), "Хантер");
}

INSTANTIATE_TEST_SUITE_P(Frames, PrefStoreDurability, ::testing::Values(true, false), [](const auto& info) {
    return info.param ? std::string("FramesRun") : std::string("NoFrameRuns");
});

}  // namespace
}  // namespace hm::engine

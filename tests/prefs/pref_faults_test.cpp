// The store under faults that pass (a lock, a full disk, a read-only folder or file), a damaged row, and
// a file deleted or replaced while the game runs: the player's progress is never thrown away, every change
// reaches the disk once it can, and a healthy file is never moved aside.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cstdio>
#include <functional>
#include <memory>

#include "prefs/store_files.h"

namespace hm::engine {
namespace {

// The progress a player has stored before the fault.
void PutProgress(PrefStore& s) {
    s.SetInt("playerMoney", 52000);
    s.SetInt("IsGunSold3", 1);
    s.SetFloat("SensitivityValue", 3.0f);
    s.SetString("playerName", "Хантер");
}
void ExpectProgress(const PrefStore& s) {
    EXPECT_EQ(s.GetInt("playerMoney", 0), 52000);
    EXPECT_EQ(s.GetInt("IsGunSold3", 0), 1);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(s.GetFloat("SensitivityValue", 0.0f)), std::bit_cast<std::uint32_t>(3.0f));
    EXPECT_EQ(s.GetString("playerName", ""), "Хантер");
}
void MakeStore(const fs::path& dir) {
    PrefStore s;
    ASSERT_TRUE(s.Open(dir));
    PutProgress(s);
    s.Close();
}
// What the session changes while the fault lasts.
void PutChanges(PrefStore& s, int money) {
    s.SetInt("playerMoney", money);
    s.SetInt("IsGearSold1", 1);
}

// Mounts for the faults that need them (a small disk, a read-only folder or file), made in a mount
// namespace of this test program's own so that nothing outlives it. Needs the right to mount (root).
bool CanMount() {
    static const bool can = [] {
        if (unshare(CLONE_NEWNS) != 0) return false;
        return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }();
    return can;
}

// A small disk of its own at `at`.
class SmallDisk {
public:
    SmallDisk(const fs::path& at, const char* size) : at_(at) {
        mounted_ = CanMount() && mount("tmpfs", at.c_str(), "tmpfs", 0, (std::string("size=") + size).c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted_) umount2(at_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }
    // Fills the disk to the last byte with a file `fill`.
    void Fill() const {
        std::FILE* f = std::fopen((at_ / "fill").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        const std::string block(4096, 'f');
        while (std::fwrite(block.data(), 1, block.size(), f) == block.size()) {}
        std::fclose(f);
        std::FILE* g = std::fopen((at_ / "fill2").c_str(), "wb");  // the last partial block
        if (g) {
            while (std::fputc('f', g) != EOF && std::fflush(g) == 0) {}
            std::fclose(g);
        }
    }
    void Free() const {
        fs::remove(at_ / "fill");
        fs::remove(at_ / "fill2");
    }

private:
    fs::path at_;
    bool mounted_ = false;
};

// Makes a folder or a file read-only until Lift(): a read-only bind mount over it when this program may
// mount (permissions do not stop root), else its permission bits.
class ReadOnly {
public:
    explicit ReadOnly(const fs::path& p) : p_(p) {
        if (CanMount()) {
            mounted_ = mount(p.c_str(), p.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
                       mount(nullptr, p.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
        } else {
            struct stat st {};
            ::stat(p.c_str(), &st);
            mode_ = st.st_mode & 07777;
            chmod(p.c_str(), S_ISDIR(st.st_mode) ? 0555 : 0400);
        }
    }
    ~ReadOnly() { Lift(); }
    void Lift() {
        if (lifted_) return;
        lifted_ = true;
        if (mounted_) umount2(p_.c_str(), MNT_DETACH);
        else if (mode_) chmod(p_.c_str(), mode_);
    }
    // Whether the path really refuses writes now (root ignores permission bits).
    bool effective() const { return mounted_ || geteuid() != 0; }

private:
    fs::path p_;
    bool mounted_ = false;
    mode_t mode_ = 0;
    bool lifted_ = false;
};

constexpr const char* kPaused = "Saving is paused; the game plays on from memory";
constexpr const char* kResumed = "can be written again; every change of this session is saved";

TEST_F(PrefStoreTest, StoreLockedByAnotherProcessAtStartUpIsReadKeptAndWrittenOnceFree) {
    MakeStore(dir.path());
    LockingProcess other(file());
    ASSERT_TRUE(other.holding());

    PrefStore s;
    EXPECT_TRUE(s.Open(dir.path())) << "the stored progress is what the session starts from";
    ExpectProgress(s);
    EXPECT_EQ(Logged(LogLevel::Warning, "another program has it locked"), 1);
    PutChanges(s, 60000);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // the writer tries and fails meanwhile
    s.Flush();
    other.Release();

    // Nothing on the game's side runs: the writer's own retry saves the session's changes.
    EXPECT_TRUE(WaitUntil([&] { return RawRow(file(), "playerMoney") == "0|60000"; }, 5.0));
    s.Close();
    EXPECT_EQ(Logged(LogLevel::Warning, kPaused), 1) << "one warning for the whole pause";
    EXPECT_EQ(Logged(LogLevel::Info, kResumed), 1);
    EXPECT_EQ(Errors(), 0);
    EXPECT_EQ(FilesNamed(dir.path(), ".corrupt-"), 0) << "a locked store is never moved aside";

    PrefStore again;
    ASSERT_TRUE(again.Open(dir.path()));
    EXPECT_EQ(again.GetInt("playerMoney", 0), 60000);
    EXPECT_EQ(again.GetInt("IsGearSold1", 0), 1);
    EXPECT_EQ(again.GetString("playerName", ""), "Хантер");
    EXPECT_EQ(again.GetInt("writtenByTheOther", 0), 7) << "the other program's write is kept too";
}

TEST_F(PrefStoreTest, FullDiskAtStartUpKeepsTheStoreAndSavesOnceThereIsRoom) {
    TempDir mountPoint;
    SmallDisk disk(mountPoint.path(), "1m");
    if (!disk.mounted()) GTEST_SKIP() << "needs the right to mount a small disk";
    const fs::path data = mountPoint.path() / "data";
    MakeStore(data);
    disk.Fill();

    for (int start = 0; start < 3; ++start) {  // the player tries again and again
        PrefStore s;
        EXPECT_TRUE(s.Open(data));
        ExpectProgress(s);
        PutChanges(s, 60000 + start);
        s.Close();  // still full: these changes cannot be kept, and the error says so
    }
    EXPECT_EQ(Logged(LogLevel::Warning, "the disk is full"), 3);
    EXPECT_EQ(Logged(LogLevel::Error, "changes this session could not save are lost"), 3);
    EXPECT_EQ(FilesNamed(data, ".corrupt-"), 0) << "repeated starts on a full disk pile up nothing";

    {
        PrefStore s;
        EXPECT_TRUE(s.Open(data));
        ExpectProgress(s);
        PutChanges(s, 70000);
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        disk.Free();
        EXPECT_TRUE(WaitUntil([&] { return RawRow(data / "prefs.sqlite3", "playerMoney") == "0|70000"; }, 5.0));
        s.Close();
    }
    EXPECT_EQ(Logged(LogLevel::Info, kResumed), 1);
    PrefStore again;
    ASSERT_TRUE(again.Open(data));
    EXPECT_EQ(again.GetInt("playerMoney", 0), 70000);
    EXPECT_EQ(again.GetInt("IsGearSold1", 0), 1);
    EXPECT_EQ(again.GetString("playerName", ""), "Хантер");
    EXPECT_EQ(FilesNamed(data, ".corrupt-"), 0);
}

TEST_F(PrefStoreTest, DiskFillingUpMidSessionPausesSavingOnceAndSavesOnceThereIsRoom) {
    TempDir mountPoint;
    SmallDisk disk(mountPoint.path(), "1m");
    if (!disk.mounted()) GTEST_SKIP() << "needs the right to mount a small disk";
    const fs::path data = mountPoint.path() / "data";
    PrefStore s;
    ASSERT_TRUE(s.Open(data));
    PutProgress(s);
    s.Flush();
    disk.Fill();
    for (int i = 0; i < 5; ++i) {
        PutChanges(s, 60000 + i);
        s.Flush();
        s.MaybeFlush();
    }
    EXPECT_EQ(Logged(LogLevel::Warning, "the disk is full"), 1) << LogText();
    EXPECT_EQ(Errors(), 0);
    disk.Free();

    EXPECT_TRUE(WaitUntil([&] { return RawRow(data / "prefs.sqlite3", "playerMoney") == "0|60004"; }, 5.0));
    s.Close();
    EXPECT_EQ(Logged(LogLevel::Info, kResumed), 1);
    PrefStore again;
    ASSERT_TRUE(again.Open(data));
    EXPECT_EQ(again.GetInt("playerMoney", 0), 60004);
    EXPECT_EQ(again.GetInt("IsGearSold1", 0), 1);
    EXPECT_EQ(again.GetString("playerName", ""), "Хантер");
    EXPECT_EQ(FilesNamed(data, ".corrupt-"), 0);
}

// A read-only folder, or a read-only store file in a writable one: the progress is read, one warning says
// why nothing is saved however often the game saves, and everything is written once writes are allowed.
struct ReadOnlyCase {
    const char* name;
    bool wholeFolder;
};
class ReadOnlyStore : public PrefStoreTest, public ::testing::WithParamInterface<ReadOnlyCase> {};

TEST_P(ReadOnlyStore, IsReadWithOneWarningAndWrittenOnceWritable) {
    MakeStore(dir.path());
    ReadOnly readOnly(GetParam().wholeFolder ? dir.path() : file());
    if (!readOnly.effective()) GTEST_SKIP() << "root ignores permission bits and this program may not mount";

    PrefStore s;
    EXPECT_TRUE(s.Open(dir.path()));
    ExpectProgress(s);
    for (int i = 0; i < 5; ++i) {  // every frame saves; scene switches flush
        PutChanges(s, 60000 + i);
        s.Flush();
        s.MaybeFlush();
    }
    EXPECT_EQ(Logged(LogLevel::Warning, "read-only"), 1) << LogText();
    EXPECT_EQ(Logged(LogLevel::Warning, kPaused), 1);
    EXPECT_EQ(Errors(), 0);
    readOnly.Lift();

    EXPECT_TRUE(WaitUntil([&] { return RawRow(file(), "playerMoney") == "0|60004"; }, 5.0));
    s.Close();
    EXPECT_EQ(Logged(LogLevel::Info, kResumed), 1);
    EXPECT_EQ(FilesNamed(dir.path(), ".corrupt-"), 0);
    PrefStore again;
    ASSERT_TRUE(again.Open(dir.path()));
    EXPECT_EQ(again.GetInt("playerMoney", 0), 60004);
    EXPECT_EQ(again.GetInt("IsGearSold1", 0), 1);
    EXPECT_EQ(again.GetString("playerName", ""), "Хантер");
}

INSTANTIATE_TEST_SUITE_P(Faults, ReadOnlyStore,
                         ::testing::Values(ReadOnlyCase{"folder", true}, ReadOnlyCase{"file", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// One row that cannot be read among good ones.
struct BadRowCase {
    const char* name;
    const char* row;       // the row under 'playerMoney', as SQL values (type, value)
    const char* original;  // how SQLite shows it: type|quoted value
};
class OneBadRow : public PrefStoreTest, public ::testing::WithParamInterface<BadRowCase> {};

TEST_P(OneBadRow, KeepsTheGoodRowsLogsTheDefaultAndKeepsACopyOnce) {
    MakeStore(dir.path());
    ASSERT_TRUE(
        ExecOn(file(), std::string("UPDATE prefs SET type = ") + GetParam().row + " WHERE key = 'playerMoney'"));
    ASSERT_EQ(RawRow(file(), "playerMoney"), GetParam().original);

    {
        PrefStore s;
        EXPECT_TRUE(s.Open(dir.path()));
        EXPECT_EQ(s.GetInt("IsGunSold3", 0), 1);
        EXPECT_EQ(s.GetString("playerName", ""), "Хантер");
        EXPECT_FALSE(s.HasKey("playerMoney"));
        EXPECT_EQ(Logged(LogLevel::Warning, "the value under key 'playerMoney' cannot be read"), 1);
        EXPECT_EQ(s.GetInt("playerMoney", 10000), 10000);
        EXPECT_EQ(s.GetInt("playerMoney", 10000), 10000);
        EXPECT_EQ(Logged(LogLevel::Warning, "Preference 'playerMoney' reads as its default 10000"), 1)
            << "said once, at the first read";
        s.SetInt("playerMoney", 10500);
    }
    EXPECT_EQ(FilesNamed(dir.path(), ".corrupt-"), 0);
    const fs::path copy = dir.path() / "prefs.sqlite3.before-repair-1";
    EXPECT_EQ(Logged(LogLevel::Warning, "a copy of the file as found is kept as " + copy.string()), 1);
    EXPECT_EQ(RawRow(copy, "playerMoney"), GetParam().original) << "the copy holds the value as it was";
    EXPECT_EQ(RawRow(copy, "playerName"), "2|'Хантер'");

    const int warnings = Logged(LogLevel::Warning, "");
    PrefStore again;
    ASSERT_TRUE(again.Open(dir.path()));
    EXPECT_EQ(again.GetInt("playerMoney", 0), 10500);
    EXPECT_EQ(again.GetInt("IsGunSold3", 0), 1);
    EXPECT_EQ(Logged(LogLevel::Warning, ""), warnings) << "a repaired store opens cleanly";
    EXPECT_FALSE(fs::exists(dir.path() / "prefs.sqlite3.before-repair-2")) << "one copy, not one per start";
    EXPECT_EQ(Errors(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, OneBadRow,
    ::testing::Values(BadRowCase{"textInAnInt", "0, value = 'lots'", "0|'lots'"},
                      BadRowCase{"intOutOfRange", "0, value = 1099511627776", "0|1099511627776"},
                      BadRowCase{"textInAFloat", "1, value = '3.5'", "1|'3.5'"},
                      BadRowCase{"blobInAString", "2, value = x'00ff'", "2|X'00FF'"},
                      BadRowCase{"damagedText", "2, value = CAST(x'4dc3' AS TEXT)", "2|'M\xc3'"},
                      BadRowCase{"unknownType", "9, value = x'00'", "9|X'00'"}),
    [](const auto& info) { return std::string(info.param.name); });

// The store file deleted, replaced or rewritten while the game runs.
struct Underneath {
    const char* name;
    std::function<void(const fs::path& file, const fs::path& scratch)> act;
    bool garbage;  // what now stands there is not a store (it is moved aside, kept as it was)
};
class ChangedUnderneath : public PrefStoreTest, public ::testing::WithParamInterface<Underneath> {};

const std::string kGarbage = std::string(6000, '\x42') + " a file that is no store";

// A store of ours with other contents (an old backup).
std::string OldStoreBytes(const fs::path& scratch) {
    {
        PrefStore old;
        old.Open(scratch);
        old.SetInt("playerMoney", 1);
        old.SetInt("onlyInTheBackup", 1);
        old.Close();
    }
    return ReadFile(scratch / "prefs.sqlite3");
}
void ReplaceByRename(const fs::path& file, const std::string& bytes) {
    const fs::path tmp = file.parent_path() / "incoming.tmp";
    WriteFile(tmp, bytes);
    fs::rename(tmp, file);
}

TEST_P(ChangedUnderneath, IsNoticedAtTheNextWriteAndTheWholeStateIsWritten) {
    TempDir scratch;
    PrefStore s;
    ASSERT_TRUE(s.Open(dir.path()));
    PutProgress(s);
    s.Flush();

    GetParam().act(file(), scratch.path());
    s.SetInt("IsGearSold1", 1);
    s.Flush();
    EXPECT_EQ(Logged(LogLevel::Warning, "while the game ran"), 1);
    s.SetInt("IsGearSold2", 1);  // and it goes on saving as usual
    s.Close();

    EXPECT_EQ(FilesNamed(dir.path(), ".corrupt-"), GetParam().garbage ? 1 : 0);
    if (GetParam().garbage) {
        EXPECT_EQ(ReadFile(dir.path() / "prefs.sqlite3.corrupt-1"), kGarbage);
    }
    PrefStore again;
    ASSERT_TRUE(again.Open(dir.path()));
    ExpectProgress(again);
    EXPECT_EQ(again.GetInt("IsGearSold1", 0), 1);
    EXPECT_EQ(again.GetInt("IsGearSold2", 0), 1);
    EXPECT_FALSE(again.HasKey("onlyInTheBackup")) << "the store holds the game's state, nothing else";
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ChangedUnderneath,
    ::testing::Values(
        Underneath{"deleted", [](const fs::path& f, const fs::path&) { fs::remove(f); }, false},
        Underneath{"deletedWithItsJournal",
                   [](const fs::path& f, const fs::path&) {
                       for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(f.string() + suffix);
                   },
                   false},
        Underneath{"replacedByGarbage", [](const fs::path& f, const fs::path&) { ReplaceByRename(f, kGarbage); }, true},
        Underneath{"rewrittenWithGarbage", [](const fs::path& f, const fs::path&) { WriteFile(f, kGarbage); }, true},
        Underneath{"replacedByAnOldBackup",
                   [](const fs::path& f, const fs::path& scratch) { ReplaceByRename(f, OldStoreBytes(scratch)); },
                   false},
        Underneath{"rewrittenWithAnOldBackup",
                   [](const fs::path& f, const fs::path& scratch) { WriteFile(f, OldStoreBytes(scratch)); }, false},
        Underneath{"editedByAnotherProgram",
                   [](const fs::path& f, const fs::path&) {
                       ASSERT_TRUE(ExecOn(f, "DELETE FROM prefs; INSERT INTO prefs VALUES('onlyInTheBackup', 0, 1)"));
                   },
                   false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hm::engine

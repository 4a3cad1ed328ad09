// What the store's tests share: temporary folders, file bytes, the engine's log, and raw looks at a store
// file through SQLite (the way another program would see it).
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include "engine/engine.h"
#include "engine/pref_store.h"

namespace hm::engine {

namespace fs = std::filesystem;

// A fresh folder for one test, removed afterwards.
class TempDir {
public:
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "hm-prefs-XXXXXX").string();
        path_ = mkdtemp(tmpl.data());
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

inline std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
inline void WriteFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Runs SQL on a store file from a connection of its own; returns false on an error.
inline bool ExecOn(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(file.c_str(), &db) == SQLITE_OK;
    sqlite3_busy_timeout(db, 2000);
    ok = ok && sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// One row of a store file as SQLite holds it: "type|quoted value", or nothing when absent or unreadable.
inline std::optional<std::string> RawRow(const fs::path& file, const std::string& key) {
    sqlite3* db = nullptr;
    std::optional<std::string> out;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 200);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT type || '|' || quote(value) FROM prefs WHERE key = ?1", -1, &st, nullptr) ==
            SQLITE_OK) {
            sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            if (sqlite3_step(st) == SQLITE_ROW) out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

// Waits (up to `seconds`) until `done` holds; returns whether it did.
inline bool WaitUntil(const std::function<bool()>& done, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// The files in `dir` whose names contain `part` (the moved-aside and kept copies).
inline int FilesNamed(const fs::path& dir, const std::string& part) {
    int n = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.path().filename().string().find(part) != std::string::npos) ++n;
    return n;
}

// Another process holds the store under an exclusive lock (no other program can even read it) from
// construction until Release().
class LockingProcess {
public:
    explicit LockingProcess(const fs::path& file) {
        int locked[2], release[2];
        if (pipe(locked) != 0 || pipe(release) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(locked[0]);
            close(release[1]);
            sqlite3* db = nullptr;
            sqlite3_open(file.c_str(), &db);
            const bool ok = sqlite3_exec(db,
                                         "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;"
                                         "INSERT INTO prefs VALUES('writtenByTheOther', 0, 7); COMMIT;",
                                         nullptr, nullptr, nullptr) == SQLITE_OK;
            char c = ok ? 'y' : 'n';
            (void)!write(locked[1], &c, 1);
            (void)!read(release[0], &c, 1);
            sqlite3_close(db);
            _exit(0);
        }
        close(locked[1]);
        close(release[0]);
        release_ = release[1];
        char c = 'n';
        holding_ = read(locked[0], &c, 1) == 1 && c == 'y';
        close(locked[0]);
    }
    ~LockingProcess() { Release(); }
    bool holding() const { return holding_; }
    void Release() {
        if (pid_ <= 0) return;
        close(release_);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool holding_ = false;
};

class PrefStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        EngineConfig cfg;  // the engine only for its log here; its own store lives elsewhere
        cfg.dataDir = engineDir.path();
        Engine::Instance().Init(cfg);
    }
    void TearDown() override { Engine::Instance().Shutdown(); }

    // The log records of `level` whose text contains `part`.
    int Logged(LogLevel level, const std::string& part) const {
        int n = 0;
        for (const auto& r : Engine::Instance().LogRecords())
            n += r.level == level && r.text.find(part) != std::string::npos;
        return n;
    }
    bool ErrorLoggedContaining(const std::string& part) const { return Logged(LogLevel::Error, part) > 0; }
    // The whole log, for failure messages.
    std::string LogText() const {
        std::string out;
        for (const auto& r : Engine::Instance().LogRecords()) out += "\n  " + r.text;
        return out;
    }
    int Errors() const { return Logged(LogLevel::Error, ""); }
    fs::path file() const { return dir.path() / "prefs.sqlite3"; }

    TempDir engineDir;
    TempDir dir;
};

}  // namespace hm::engine

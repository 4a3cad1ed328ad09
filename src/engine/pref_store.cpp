// The preference store: an in-memory map of typed values, persisted to SQLite by a writer thread.
//
// The game thread owns the map and the set of keys changed since the last hand-over. MaybeFlush() (every
// frame) and Flush() copy the changed keys into a batch and hand it to the writer thread, which writes the
// batch in one transaction. Nothing on the game thread waits for storage except Flush() and Close(),
// which wait until every batch handed over so far is written.
//
// File layout (prefs.sqlite3 in the data folder, WAL journal, user_version 1):
//   prefs(key TEXT PRIMARY KEY, type INTEGER, value)
//   type 0: int, value INTEGER; type 1: float, value INTEGER holding the 32 bits of the float (so every
//   float, -0.0 and NaN payloads included, comes back bit for bit); type 2: string, value TEXT.
// Only bound parameters reach SQL; keys and values are never pasted into statement text.
#include "engine/pref_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "platform/log.h"
#include "platform/portability.h"

namespace hm::engine {

namespace {

constexpr const char* kFileName = "prefs.sqlite3";
constexpr int kSchemaVersion = 1;
constexpr auto kFlushInterval = std::chrono::milliseconds(250);
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
// The web build has no threads: a batch is written on the game thread as it is handed over.
constexpr bool kWriterThread = false;
#else
constexpr bool kWriterThread = true;
#endif

enum : int { kTypeInt = 0, kTypeFloat = 1, kTypeString = 2 };

using Clock = std::chrono::steady_clock;
// Looked up by string_view without building a string (the every-frame saves go through here).
struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
using ValueMap = std::unordered_map<std::string, PrefValue, KeyHash, std::equal_to<>>;

struct Batch {
    bool deleteAll = false;
    std::vector<std::pair<std::string, PrefValue>> rows;
};

std::string SqliteMessage(sqlite3* db, int rc) {
    if (db) return sqlite3_errmsg(db);
    return sqlite3_errstr(rc);
}

// Runs a statement that returns no rows we need.
int Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

}  // namespace

struct PrefStore::Impl {
    // Game-thread state.
    ValueMap values;
    std::set<std::string, std::less<>> dirty;
    bool deleteAllPending = false;
    bool fullRewritePending = false;  // after a failed write: rewrite everything at the next hand-over
    Clock::time_point lastHandOver{};
    std::uint64_t changes = 0;
    std::filesystem::path file;

    // Storage, used by the writer thread once it runs.
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* wipe = nullptr;

    // Hand-over between the game thread and the writer.
    std::thread writer;
    std::mutex mu;
    std::condition_variable cv;
    std::deque<Batch> queue;
    std::uint64_t submitted = 0;
    std::uint64_t completed = 0;
    bool stopping = false;
    std::string writeError;  // set by the writer, reported on the game thread
    std::atomic<std::uint64_t> flushes{0};

    bool persistent() const { return db != nullptr; }

    void MarkChanged(std::string_view key) {
        ++changes;
        if (!persistent()) return;
        if (dirty.find(key) == dirty.end()) dirty.emplace(key);
    }

    template <class T, class In>
    void Set(std::string_view key, In&& v) {
        auto it = values.find(key);
        if (it != values.end()) {
            if (auto* cur = std::get_if<T>(&it->second)) {
                if constexpr (std::is_same_v<T, float>) {
                    if (std::bit_cast<std::uint32_t>(*cur) == std::bit_cast<std::uint32_t>(static_cast<float>(v))) return;
                } else {
                    if (*cur == v) return;
                }
                if constexpr (std::is_same_v<T, std::string>) cur->assign(v);
                else *cur = v;
            } else {
                it->second = T(std::forward<In>(v));
            }
        } else {
            values.emplace(std::string(key), T(std::forward<In>(v)));
        }
        MarkChanged(key);
    }

    // ---- storage set-up (game thread, before the writer starts) ----

    void CloseDb() {
        if (upsert) sqlite3_finalize(upsert);
        if (wipe) sqlite3_finalize(wipe);
        upsert = wipe = nullptr;
        if (db) sqlite3_close(db);
        db = nullptr;
    }

    // Opens `file` and loads its rows into `loaded`. Returns an empty string on success, else why the file
    // cannot be used.
    std::string OpenAndLoad(ValueMap& loaded) {
        int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                                 nullptr);
        if (rc != SQLITE_OK) return "cannot open: " + SqliteMessage(db, rc);
        sqlite3_busy_timeout(db, 2000);

        // Reads the whole file: garbage, a truncated file or damaged pages all fail here.
        {
            sqlite3_stmt* st = nullptr;
            rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr);
            if (rc != SQLITE_OK) return "not a readable store: " + SqliteMessage(db, rc);
            std::string verdict;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                const auto* t = sqlite3_column_text(st, 0);
                if (verdict.empty() && t) verdict = reinterpret_cast<const char*>(t);
            }
            sqlite3_finalize(st);
            if (rc != SQLITE_DONE) return "not a readable store: " + SqliteMessage(db, rc);
            if (verdict != "ok") {
                std::replace(verdict.begin(), verdict.end(), '\n', ' ');
                if (verdict.size() > 200) verdict.resize(200);
                return "damaged store: " + verdict;
            }
        }

        int version = 0;
        int tables = 0;
        bool hasPrefs = false;
        {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr) != SQLITE_OK)
                return "not a readable store: " + SqliteMessage(db, rc);
            if (sqlite3_step(st) == SQLITE_ROW) version = sqlite3_column_int(st, 0);
            sqlite3_finalize(st);
            if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &st, nullptr) !=
                SQLITE_OK)
                return "not a readable store: " + SqliteMessage(db, rc);
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                ++tables;
                const auto* t = sqlite3_column_text(st, 0);
                if (t && std::string_view(reinterpret_cast<const char*>(t)) == "prefs") hasPrefs = true;
            }
            sqlite3_finalize(st);
            if (rc != SQLITE_DONE) return "not a readable store: " + SqliteMessage(db, rc);
        }

        if (tables == 0 && version == 0) {
            // A new file (or an empty one): lay out the schema.
            rc = Exec(db,
                      "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value);"
                      "PRAGMA user_version = 1;");
            if (rc != SQLITE_OK) return "cannot create the store: " + SqliteMessage(db, rc);
        } else if (!hasPrefs || version != kSchemaVersion) {
            return "not a preference store of this game (unknown layout)";
        }

        sqlite3_stmt* st = nullptr;
        rc = sqlite3_prepare_v2(db, "SELECT key, type, value FROM prefs", -1, &st, nullptr);
        if (rc != SQLITE_OK) return "unknown layout: " + SqliteMessage(db, rc);
        std::string bad;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            std::string key(k ? k : "", static_cast<std::size_t>(sqlite3_column_bytes(st, 0)));
            int type = sqlite3_column_int(st, 1);
            int storage = sqlite3_column_type(st, 2);
            if (type == kTypeInt && storage == SQLITE_INTEGER) {
                sqlite3_int64 v = sqlite3_column_int64(st, 2);
                if (v < INT32_MIN || v > INT32_MAX) { bad = "int out of range under key '" + key + "'"; break; }
                loaded[key] = static_cast<int>(v);
            } else if (type == kTypeFloat && storage == SQLITE_INTEGER) {
                sqlite3_int64 v = sqlite3_column_int64(st, 2);
                if (v < 0 || v > UINT32_MAX) { bad = "bad float under key '" + key + "'"; break; }
                loaded[key] = std::bit_cast<float>(static_cast<std::uint32_t>(v));
            } else if (type == kTypeString && storage == SQLITE_TEXT) {
                const auto* s = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
                loaded[key] = std::string(s ? s : "", static_cast<std::size_t>(sqlite3_column_bytes(st, 2)));
            } else {
                bad = "unreadable value under key '" + key + "'";
                break;
            }
        }
        sqlite3_finalize(st);
        if (!bad.empty()) return bad;
        if (rc != SQLITE_DONE) return "not a readable store: " + SqliteMessage(db, rc);

        // Only now that the file is known to be ours may it be changed (WAL mode rewrites its header).
        rc = Exec(db, "PRAGMA journal_mode = WAL");
        if (rc != SQLITE_OK) return "cannot switch to WAL: " + SqliteMessage(db, rc);
        Exec(db, "PRAGMA synchronous = FULL");

        rc = sqlite3_prepare_v2(db,
                                "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
                                "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
                                -1, &upsert, nullptr);
        if (rc != SQLITE_OK) return "cannot prepare writes: " + SqliteMessage(db, rc);
        rc = sqlite3_prepare_v2(db, "DELETE FROM prefs", -1, &wipe, nullptr);
        if (rc != SQLITE_OK) return "cannot prepare writes: " + SqliteMessage(db, rc);
        return {};
    }

    // Moves the unusable store (and its journal files) aside as prefs.sqlite3.corrupt-N, N the first free
    // number. Returns false when it could not be moved (then it must not be overwritten either).
    bool MoveAside(std::filesystem::path& movedTo) {
        std::error_code ec;
        for (int n = 1; n < 100000; ++n) {
            std::filesystem::path target = file;
            target += ".corrupt-" + std::to_string(n);
            std::filesystem::path wal = target, shm = target;
            wal += "-wal";
            shm += "-shm";
            if (std::filesystem::exists(target, ec) || std::filesystem::exists(wal, ec) ||
                std::filesystem::exists(shm, ec))
                continue;
            std::filesystem::rename(file, target, ec);
            if (ec) return false;
            for (const char* suffix : {"-wal", "-shm"}) {
                std::filesystem::path from = file;
                from += suffix;
                std::filesystem::path to = target;
                to += suffix;
                if (std::filesystem::exists(from, ec)) std::filesystem::rename(from, to, ec);
            }
            movedTo = target;
            return true;
        }
        return false;
    }

    // ---- writer thread ----

    // Writes one batch in one transaction; returns an empty string or the reason it failed.
    std::string Write(const Batch& b) {
        if (Exec(db, "BEGIN IMMEDIATE") != SQLITE_OK) return sqlite3_errmsg(db);
        auto fail = [&]() {
            std::string msg = sqlite3_errmsg(db);
            Exec(db, "ROLLBACK");
            return msg;
        };
        if (b.deleteAll) {
            int rc = sqlite3_step(wipe);
            sqlite3_reset(wipe);
            if (rc != SQLITE_DONE) return fail();
        }
        for (const auto& [key, value] : b.rows) {
            sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            if (auto* i = std::get_if<int>(&value)) {
                sqlite3_bind_int(upsert, 2, kTypeInt);
                sqlite3_bind_int64(upsert, 3, *i);
            } else if (auto* f = std::get_if<float>(&value)) {
                sqlite3_bind_int(upsert, 2, kTypeFloat);
                sqlite3_bind_int64(upsert, 3, static_cast<sqlite3_int64>(std::bit_cast<std::uint32_t>(*f)));
            } else {
                const auto& s = std::get<std::string>(value);
                sqlite3_bind_int(upsert, 2, kTypeString);
                sqlite3_bind_text(upsert, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
            }
            int rc = sqlite3_step(upsert);
            sqlite3_reset(upsert);
            sqlite3_clear_bindings(upsert);
            if (rc != SQLITE_DONE) return fail();
        }
        if (Exec(db, "COMMIT") != SQLITE_OK) return fail();
        return {};
    }

    void WriterLoop() {
        std::unique_lock lock(mu);
        for (;;) {
            cv.wait(lock, [&] { return stopping || !queue.empty(); });
            if (queue.empty()) return;  // stopping with nothing left
            Batch b = std::move(queue.front());
            queue.pop_front();
            lock.unlock();
            std::string err = Write(b);
            if (err.empty()) flushes.fetch_add(1, std::memory_order_relaxed);
            lock.lock();
            if (!err.empty() && writeError.empty()) writeError = std::move(err);
            ++completed;
            cv.notify_all();
        }
    }

    void StartWriter() {
        stopping = false;
        if (!kWriterThread) return;
        writer = std::thread([this] { WriterLoop(); });
    }

    void StopWriter() {
        if (!writer.joinable()) return;
        {
            std::lock_guard lock(mu);
            stopping = true;
        }
        cv.notify_all();
        writer.join();
    }

    // ---- hand-over (game thread) ----

    bool HasWork() const { return deleteAllPending || fullRewritePending || !dirty.empty(); }

    void HandOver() {
        Batch b;
        if (fullRewritePending) {
            b.deleteAll = true;
            b.rows.reserve(values.size());
            for (const auto& kv : values) b.rows.emplace_back(kv.first, kv.second);
        } else {
            b.deleteAll = deleteAllPending;
            b.rows.reserve(dirty.size());
            for (const auto& key : dirty) {
                auto it = values.find(key);
                if (it != values.end()) b.rows.emplace_back(key, it->second);
            }
        }
        fullRewritePending = false;
        deleteAllPending = false;
        dirty.clear();
        lastHandOver = Clock::now();
        if (!kWriterThread) {
            std::string err = Write(b);
            if (err.empty()) flushes.fetch_add(1, std::memory_order_relaxed);
            else if (writeError.empty()) writeError = std::move(err);
            return;
        }
        {
            std::lock_guard lock(mu);
            queue.push_back(std::move(b));
            ++submitted;
        }
        cv.notify_all();
    }

    // Reports a failed write once and schedules a full rewrite, so nothing changed is lost.
    void CheckWriteError() {
        std::string err;
        {
            std::lock_guard lock(mu);
            err.swap(writeError);
        }
        if (err.empty()) return;
        fullRewritePending = true;
        Log::Error("Preference store: could not write " + file.string() + ": " + err +
                   " (will retry at the next save)");
    }

    void WaitIdle() {
        std::unique_lock lock(mu);
        cv.wait(lock, [&] { return completed == submitted; });
    }
};

PrefStore::PrefStore() : impl_(std::make_unique<Impl>()) {}
PrefStore::~PrefStore() { Close(); }

bool PrefStore::Open(const std::filesystem::path& dir) {
    Close();
    Impl& s = *impl_;
    s.values.clear();
    s.dirty.clear();
    s.deleteAllPending = s.fullRewritePending = false;
    s.lastHandOver = Clock::now();

    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    s.file = dir / kFileName;

    ValueMap loaded;
    std::string why = s.OpenAndLoad(loaded);
    if (why.empty()) {
        s.values = std::move(loaded);
        s.StartWriter();
        return true;
    }

    s.CloseDb();
    if (!std::filesystem::exists(s.file, ec)) {
        Log::Error("Preference store " + s.file.string() + " cannot be created (" + why +
                   "); this session's settings are kept in memory only");
        return false;
    }
    std::filesystem::path movedTo;
    if (!s.MoveAside(movedTo)) {
        Log::Error("Preference store " + s.file.string() + " cannot be used (" + why +
                   ") and could not be moved aside; it is left untouched and this session's settings are kept "
                   "in memory only");
        return false;
    }
    Log::Error("Preference store " + s.file.string() + " cannot be used (" + why + "); it was moved to " +
               movedTo.string() + " and the game starts with a fresh store");
    ValueMap fresh;
    std::string again = s.OpenAndLoad(fresh);
    if (!again.empty()) {
        s.CloseDb();
        Log::Error("Preference store " + s.file.string() + " cannot be created (" + again +
                   "); this session's settings are kept in memory only");
        return false;
    }
    s.StartWriter();
    return false;
}

void PrefStore::OpenInMemory() {
    Close();
    impl_->values.clear();
    impl_->dirty.clear();
    impl_->deleteAllPending = impl_->fullRewritePending = false;
}

void PrefStore::Close() {
    Impl& s = *impl_;
    if (s.persistent()) {
        Flush();
        s.StopWriter();
    }
    s.CloseDb();
    s.dirty.clear();
    s.deleteAllPending = s.fullRewritePending = false;
}

template <class T>
static const T* Find(const ValueMap& m, std::string_view key) {
    auto it = m.find(key);
    return it == m.end() ? nullptr : std::get_if<T>(&it->second);
}

int PrefStore::GetInt(std::string_view key, int def) const {
    auto* v = Find<int>(impl_->values, key);
    return v ? *v : def;
}
float PrefStore::GetFloat(std::string_view key, float def) const {
    auto* v = Find<float>(impl_->values, key);
    return v ? *v : def;
}
std::string PrefStore::GetString(std::string_view key, std::string_view def) const {
    auto* v = Find<std::string>(impl_->values, key);
    return v ? *v : std::string(def);
}
void PrefStore::SetInt(std::string_view key, int v) { impl_->Set<int>(key, v); }
void PrefStore::SetFloat(std::string_view key, float v) { impl_->Set<float>(key, v); }
void PrefStore::SetString(std::string_view key, std::string_view v) { impl_->Set<std::string>(key, v); }
bool PrefStore::HasKey(std::string_view key) const { return impl_->values.find(key) != impl_->values.end(); }

void PrefStore::DeleteAll() {
    Impl& s = *impl_;
    if (s.values.empty()) return;  // nothing stored: no change
    s.values.clear();
    s.dirty.clear();
    ++s.changes;
    if (s.persistent()) s.deleteAllPending = true;
}

std::vector<std::pair<std::string, PrefValue>> PrefStore::Snapshot() const {
    std::vector<std::pair<std::string, PrefValue>> out(impl_->values.begin(), impl_->values.end());
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

void PrefStore::Flush() {
    Impl& s = *impl_;
    if (!s.persistent()) return;
    s.CheckWriteError();
    if (s.HasWork()) s.HandOver();
    s.WaitIdle();
    s.CheckWriteError();
}

void PrefStore::MaybeFlush() {
    Impl& s = *impl_;
    if (!s.persistent()) return;
    s.CheckWriteError();
    if (!s.HasWork()) return;
    if (Clock::now() - s.lastHandOver < kFlushInterval) return;
    s.HandOver();
}

std::uint64_t PrefStore::changeCount() const { return impl_->changes; }
std::uint64_t PrefStore::flushCount() const { return impl_->flushes.load(std::memory_order_relaxed); }

}  // namespace hm::engine

// The preference store: an in-memory map of typed values, persisted to SQLite by a writer thread.
//
// The game thread owns the map. A set that changes a value also records it, under a short lock, in the
// pending changes; the first pending change wakes the writer, which takes them all a quarter of a second
// later and writes them in one transaction. The writer keeps what it has not yet written (a store that
// cannot be written for now keeps it until it can) and a mirror of the game's whole state, from which it
// rewrites a store file that was deleted or replaced underneath. Nothing on the game thread waits for
// storage except Open(), Flush() and Close(). The log belongs to the game thread, so the writer leaves
// its messages for the next MaybeFlush(), Flush() or Close() to log.
//
// File layout (prefs.sqlite3 in the data folder, WAL journal, user_version 1):
//   prefs(key TEXT PRIMARY KEY, type INTEGER, value)
//   type 0: int, value INTEGER; type 1: float, value INTEGER holding the 32 bits of the float (so every
//   float, -0.0 and NaN payloads included, comes back bit for bit); type 2: string, value TEXT (UTF-8).
// Only bound parameters reach SQL; keys and values are never pasted into statement text.
#include "engine/pref_store.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "platform/log.h"
#include "platform/portability.h"

namespace hm::engine {

namespace {

namespace fs = std::filesystem;

constexpr const char* kFileName = "prefs.sqlite3";
constexpr int kSchemaVersion = 1;
// A change is written this long after it was made (changes made meanwhile go into the same transaction).
constexpr auto kFlushInterval = std::chrono::milliseconds(250);
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
// The web build has no threads: the writer's rounds run on the game thread, at each frame's flush check.
constexpr bool kWriterThread = false;
#else
constexpr bool kWriterThread = true;
#endif
// A store that cannot be written for now is tried again this often while there is something to write.
constexpr auto kRetryInterval = std::chrono::seconds(1);
// How long one attempt waits for another program's lock before it counts as a failure.
constexpr int kBusyWaitMs = 1000;

enum : int { kTypeInt = 0, kTypeFloat = 1, kTypeString = 2 };

using Clock = std::chrono::steady_clock;
// Looked up by string_view without building a string (the every-frame saves go through here).
struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
using ValueMap = std::unordered_map<std::string, PrefValue, KeyHash, std::equal_to<>>;

// A row whose value cannot be read, and why.
struct BadRow {
    std::string key;
    std::string why;
};

// What an attempt to use the file found.
enum class Verdict {
    Ok,
    Paused,   // it cannot be used for now (locked, full disk, read-only, cannot be opened): keep it
    NotOurs,  // not a store of this game: move it aside
};

struct Outcome {
    Verdict verdict = Verdict::Ok;
    std::string why;
    std::string sqliteMessage;  // SQLite's own words, when it gave the reason
};

// Runs a statement that returns no rows we need.
int Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// Errors that pass with time or the player's help, as opposed to a file that is not a store of ours.
bool Passing(int rc) {
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_NOMEM:
    case SQLITE_PROTOCOL:
        return true;
    default:
        return false;
    }
}

// The player's words for an error that passes, with SQLite's own in brackets.
std::string PassingReason(int rc, const std::string& message) {
    const char* what = "it cannot be written";
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_PROTOCOL:
        what = "another program has it locked";
        break;
    case SQLITE_FULL:
        what = "the disk is full";
        break;
    case SQLITE_IOERR:
        what = "the disk is full or failing";
        break;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        what = "the file or its folder is read-only";
        break;
    case SQLITE_CANTOPEN:
        what = "the file or its folder cannot be opened for writing";
        break;
    case SQLITE_NOMEM:
        what = "out of memory";
        break;
    default:
        break;
    }
    return std::string(what) + " (" + message + ")";
}

Outcome Failed(sqlite3* db, int rc, const char* notOursPrefix) {
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    if (Passing(rc)) return {Verdict::Paused, PassingReason(rc, message), message};
    return {Verdict::NotOurs, notOursPrefix + message, message};
}

bool ValidUtf8(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
        if (len == 0 || i + len > s.size()) return false;
        std::uint32_t cp = len == 1 ? c : c & (0x7f >> len);
        for (std::size_t k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xc0) != 0x80) return false;
            cp = (cp << 6) | (cc & 0x3f);
        }
        const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < least[len] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return false;
        i += len;
    }
    return true;
}

std::string Text(sqlite3_stmt* st, int col) {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    return std::string(t ? t : "", static_cast<std::size_t>(sqlite3_column_bytes(st, col)));
}

// Reads the store open in `db`: the whole file's integrity, its layout, then every row into `loaded`
// (the rows that cannot be read go to `bad`). `fresh` tells an empty file that needs its layout.
Outcome ReadStore(sqlite3* db, ValueMap& loaded, std::vector<BadRow>& bad, bool& fresh) {
    // Reads the whole file: garbage, a truncated file or damaged pages all fail here.
    {
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr);
        if (rc != SQLITE_OK) return Failed(db, rc, "not a readable store: ");
        std::string verdict;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            if (verdict.empty()) verdict = Text(st, 0);
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) return Failed(db, rc, "not a readable store: ");
        if (verdict != "ok") {
            std::replace(verdict.begin(), verdict.end(), '\n', ' ');
            if (verdict.size() > 200) verdict.resize(200);
            return {Verdict::NotOurs, "damaged store: " + verdict, {}};
        }
    }

    int version = 0;
    int tables = 0;
    bool hasPrefs = false;
    {
        sqlite3_stmt* st = nullptr;
        int rc = sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr);
        if (rc != SQLITE_OK) return Failed(db, rc, "not a readable store: ");
        if (sqlite3_step(st) == SQLITE_ROW) version = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        rc = sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &st, nullptr);
        if (rc != SQLITE_OK) return Failed(db, rc, "not a readable store: ");
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            ++tables;
            if (Text(st, 0) == "prefs") hasPrefs = true;
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE) return Failed(db, rc, "not a readable store: ");
    }
    fresh = tables == 0 && version == 0;
    if (fresh) return {};
    if (!hasPrefs || version != kSchemaVersion)
        return {Verdict::NotOurs, "not a preference store of this game (unknown layout)", {}};

    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, "SELECT key, type, value FROM prefs", -1, &st, nullptr);
    if (rc != SQLITE_OK) return Failed(db, rc, "unknown layout: ");
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        std::string key = Text(st, 0);
        const int type = sqlite3_column_int(st, 1);
        const int storage = sqlite3_column_type(st, 2);
        const char* why = nullptr;
        if (!ValidUtf8(key)) {
            why = "the key is damaged text";
        } else if (type == kTypeInt && storage == SQLITE_INTEGER) {
            sqlite3_int64 v = sqlite3_column_int64(st, 2);
            if (v >= INT32_MIN && v <= INT32_MAX) loaded[key] = static_cast<int>(v);
            else why = "an int out of range";
        } else if (type == kTypeFloat && storage == SQLITE_INTEGER) {
            sqlite3_int64 v = sqlite3_column_int64(st, 2);
            if (v >= 0 && v <= UINT32_MAX) loaded[key] = std::bit_cast<float>(static_cast<std::uint32_t>(v));
            else why = "a float out of range";
        } else if (type == kTypeString && storage == SQLITE_TEXT) {
            std::string v = Text(st, 2);
            if (ValidUtf8(v)) loaded[key] = std::move(v);
            else why = "damaged text";
        } else {
            why = type == kTypeInt || type == kTypeFloat || type == kTypeString ? "a value of the wrong type"
                                                                                : "an unknown value type";
        }
        if (why) bad.push_back({std::move(key), why});
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) return Failed(db, rc, "not a readable store: ");
    return {};
}

// What identifies the store file on disk, to notice it being deleted, replaced or rewritten.
struct FileStamp {
    bool exists = false;
    bool gone = false;  // no file at the path (rather than one that cannot be looked at)
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    std::int64_t mtimeNs = 0;

    static FileStamp Of(const fs::path& p) {
        FileStamp s;
        struct stat st {};
        if (::stat(p.c_str(), &st) != 0) {
            s.gone = errno == ENOENT;
            return s;
        }
        s.exists = true;
        s.dev = st.st_dev;
        s.ino = st.st_ino;
        s.size = st.st_size;
        s.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        return s;
    }
    bool SameFile(const FileStamp& o) const { return exists && o.exists && dev == o.dev && ino == o.ino; }
    bool SameContent(const FileStamp& o) const { return SameFile(o) && size == o.size && mtimeNs == o.mtimeNs; }
};

fs::path WithSuffix(const fs::path& p, const std::string& suffix) {
    fs::path out = p;
    out += suffix;
    return out;
}

// A "file:" address for SQLite that opens `p` as a file nothing changes (read without locks or journal).
std::string ImmutableUri(const fs::path& p) {
    std::string uri = "file:";
    for (unsigned char c : p.string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            uri += buf;
        }
    }
    return uri + "?immutable=1";
}

template <class T>
std::string DefaultText(const T& v) {
    if constexpr (std::is_same_v<T, std::string_view>) {
        return "\"" + std::string(v) + "\"";
    } else {
        char buf[32];
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        return std::string(buf, r.ptr);
    }
}

}  // namespace

struct PrefStore::Impl {
    // ---- game thread ----
    ValueMap values;
    // Keys whose stored value could not be read at open, until their first read logs the default used.
    mutable std::map<std::string, std::string, std::less<>> unreadable;
    bool persistent = false;  // a writer thread stands behind the map
    std::uint64_t changes = 0;
    fs::path file;

    // ---- shared with the writer, under mu ----
    std::mutex mu;
    std::condition_variable wake;  // the writer waits on it
    std::condition_variable done;  // Flush() waits on it
    ValueMap pending;
    bool pendingDeleteAll = false;
    bool hasPending = false;
    Clock::time_point pendingSince{};
    std::uint64_t flushWanted = 0;
    std::uint64_t flushDone = 0;
    bool stopping = false;
    bool unsaved = false;  // what the writer could not write at its last attempt
    std::vector<std::pair<LogLevel, std::string>> news;
    std::atomic<bool> hasNews{false};
    std::atomic<std::uint64_t> flushes{0};

    // ---- writer thread (the game thread before it starts and after it ends) ----
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* wipe = nullptr;
    sqlite3_stmt* dataVersion = nullptr;
    FileStamp stamp;     // the store file as the last write left it
    FileStamp walStamp;  // its journal, ours while the connection is open
    sqlite3_int64 version = 0;
    ValueMap mirror;     // the game's whole state as of the last changes taken
    ValueMap taken;      // changes just taken from `pending`
    bool takenDeleteAll = false;
    ValueMap unsent;     // changes not yet written, over the file as it stands
    bool unsentDeleteAll = false;
    bool rewriteAll = false;  // write `mirror` in full over whatever the file holds
    bool paused = false;      // the store cannot be written for now (one warning said so)
    std::string writeError;
    Clock::time_point nextRetry{};
    std::thread writer;

    // ---- changes (game thread) ----

    void MarkChanged(std::string_view key, const PrefValue& v) {
        ++changes;
        if (!unreadable.empty()) {
            auto it = unreadable.find(key);
            if (it != unreadable.end()) unreadable.erase(it);
        }
        if (!persistent) return;
        std::lock_guard lock(mu);
        auto it = pending.find(key);
        if (it != pending.end()) it->second = v;
        else pending.emplace(std::string(key), v);
        NotePendingLocked();
    }

    void NotePendingLocked() {
        if (hasPending) return;
        hasPending = true;
        pendingSince = Clock::now();
        wake.notify_one();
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
            it = values.emplace(std::string(key), T(std::forward<In>(v))).first;
        }
        MarkChanged(key, it->second);
    }

    // The first read of a key whose stored value was unreadable says which default the game now uses.
    template <class T>
    void NoteDefault(std::string_view key, const T& def) const {
        if (unreadable.empty()) return;
        auto it = unreadable.find(key);
        if (it == unreadable.end()) return;
        Log::Warning("Preference '" + it->first + "' reads as its default " + DefaultText(def) +
                     " (its stored value could not be read: " + it->second + ")");
        unreadable.erase(it);
    }

    // ---- the store file ----

    void Post(LogLevel level, std::string text) {
        std::lock_guard lock(mu);
        news.emplace_back(level, std::move(text));
        hasNews.store(true, std::memory_order_release);
    }

    void LogNews() {
        if (!hasNews.load(std::memory_order_acquire)) return;
        std::vector<std::pair<LogLevel, std::string>> out;
        {
            std::lock_guard lock(mu);
            out.swap(news);
            hasNews.store(false, std::memory_order_relaxed);
        }
        for (const auto& [level, text] : out) Log::Write(level, text);
    }

    std::string PausedText(const std::string& why) const {
        return "Preference store " + file.string() + " cannot be written for now: " + why +
               ". Saving is paused; the game plays on from memory and saves every change as soon as the "
               "store can be written again";
    }

    // Closes the connection. After the file was changed underneath, the connection must not copy its
    // journal into the file on the way out (it would write over someone else's content).
    void CloseDb(bool checkpoint = true) {
        for (sqlite3_stmt** st : {&upsert, &wipe, &dataVersion}) {
            if (*st) sqlite3_finalize(*st);
            *st = nullptr;
        }
        if (db && !checkpoint) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        if (db) sqlite3_close(db);
        db = nullptr;
    }

    void Restamp() {
        stamp = FileStamp::Of(file);
        walStamp = FileStamp::Of(WithSuffix(file, "-wal"));
    }

    // SQLite's count of the commits other connections made to the file; -1 when it cannot be read.
    sqlite3_int64 DataVersion() {
        sqlite3_int64 v = -1;
        if (sqlite3_step(dataVersion) == SQLITE_ROW) v = sqlite3_column_int64(dataVersion, 0);
        sqlite3_reset(dataVersion);
        return v;
    }

    // Opens `file` for writing (creating it when absent) and reads it into `loaded`. On Ok the connection
    // stays open, ready for writes. Paused after a complete read sets `readAll`.
    Outcome Connect(ValueMap& loaded, std::vector<BadRow>& bad, bool& readAll) {
        Outcome o = ConnectAndRead(loaded, bad, readAll);
        // SQLite cannot tell a read-only folder (where it cannot make its journal) from other reasons.
        if (o.verdict == Verdict::Paused && ::access(file.parent_path().c_str(), W_OK) != 0 &&
            (errno == EROFS || errno == EACCES))
            o.why = "its folder is read-only (" + o.sqliteMessage + ")";
        return o;
    }

    Outcome ConnectAndRead(ValueMap& loaded, std::vector<BadRow>& bad, bool& readAll) {
        readAll = false;
        int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) return Failed(db, rc, "cannot open: ");
        sqlite3_busy_timeout(db, kBusyWaitMs);

        bool fresh = false;
        Outcome read = ReadStore(db, loaded, bad, fresh);
        if (read.verdict != Verdict::Ok) return read;
        const bool readOnly = sqlite3_db_readonly(db, "main") == 1;
        readAll = true;
        if (readOnly) return {Verdict::Paused, "the file is read-only", {}};
        if (fresh) {
            // A new file (or an empty one): lay out the schema.
            rc = Exec(db,
                      "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value);"
                      "PRAGMA user_version = 1;");
            if (rc != SQLITE_OK) return Failed(db, rc, "cannot create the store: ");
        }

        // Only now that the file is known to be ours may it be changed (WAL mode rewrites its header).
        rc = Exec(db, "PRAGMA journal_mode = WAL");
        if (rc != SQLITE_OK) return Failed(db, rc, "cannot switch to WAL: ");
        Exec(db, "PRAGMA synchronous = FULL");

        rc = sqlite3_prepare_v2(db,
                                "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
                                "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
                                -1, &upsert, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db, "DELETE FROM prefs", -1, &wipe, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db, "PRAGMA data_version", -1, &dataVersion, nullptr);
        if (rc != SQLITE_OK) return Failed(db, rc, "cannot prepare writes: ");
        version = DataVersion();
        Restamp();
        return {};
    }

    // Reads a file that cannot be opened for writing: read-only, else (in a read-only folder, on a full
    // disk, under another program's lock) as a file nothing changes, which sees its last completed
    // checkpoint. It never condemns the file: whatever fails here, the file stays as it is.
    bool ReadOnly(ValueMap& loaded, std::vector<BadRow>& bad) {
        const std::string plain = file.string();
        const std::string immutable = ImmutableUri(file);
        for (const std::string* name : {&plain, &immutable}) {
            sqlite3* ro = nullptr;
            ValueMap rows;
            std::vector<BadRow> badRows;
            bool fresh = false;
            bool ok = sqlite3_open_v2(name->c_str(), &ro, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK;
            if (ok) {
                sqlite3_busy_timeout(ro, kBusyWaitMs);
                ok = ReadStore(ro, rows, badRows, fresh).verdict == Verdict::Ok;
            }
            sqlite3_close(ro);
            if (ok) {
                loaded = std::move(rows);
                bad = std::move(badRows);
                return true;
            }
        }
        return false;
    }

    // The first free name `file` + infix + N (also free of its journal files).
    fs::path FreeName(const std::string& infix) const {
        std::error_code ec;
        for (int n = 1; n < 100000; ++n) {
            fs::path target = WithSuffix(file, infix + std::to_string(n));
            if (!fs::exists(target, ec) && !fs::exists(WithSuffix(target, "-wal"), ec) &&
                !fs::exists(WithSuffix(target, "-shm"), ec))
                return target;
        }
        return {};
    }

    // Moves the unusable store (and its journal files) aside as prefs.sqlite3.corrupt-N, N the first free
    // number. Returns false when it could not be moved (then it must not be overwritten either).
    bool MoveAside(fs::path& movedTo) {
        std::error_code ec;
        fs::path target = FreeName(".corrupt-");
        if (target.empty()) return false;
        fs::rename(file, target, ec);
        if (ec) return false;
        for (const char* suffix : {"-wal", "-shm"}) {
            fs::path from = WithSuffix(file, suffix);
            if (fs::exists(from, ec)) fs::rename(from, WithSuffix(target, suffix), ec);
        }
        movedTo = target;
        return true;
    }

    // At open: keeps a page-for-page copy of the file as found, then removes the rows that cannot be read
    // (the copy holds them), so the next start finds a clean store and makes no second copy.
    void KeepCopyAndRemove(const std::vector<BadRow>& bad) {
        const fs::path target = FreeName(".before-repair-");
        sqlite3* copy = nullptr;
        int rc = SQLITE_CANTOPEN;
        if (!target.empty())
            rc = sqlite3_open_v2(target.c_str(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_backup* b = sqlite3_backup_init(copy, "main", db, "main");
            rc = b ? sqlite3_backup_step(b, -1) : sqlite3_errcode(copy);
            if (b) sqlite3_backup_finish(b);
            if (rc == SQLITE_DONE) rc = SQLITE_OK;
        }
        const std::string copyError = rc == SQLITE_OK ? "" : copy ? sqlite3_errmsg(copy) : sqlite3_errstr(rc);
        sqlite3_close(copy);
        if (rc != SQLITE_OK) {
            std::error_code ec;
            if (!target.empty()) fs::remove(target, ec);
            Log::Warning("Preference store " + file.string() + ": no copy of the file could be kept (" + copyError +
                         "); the unreadable values stay in it as they are");
            return;
        }
        sqlite3_stmt* del = nullptr;
        rc = Exec(db, "BEGIN IMMEDIATE");
        if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db, "DELETE FROM prefs WHERE key = ?1", -1, &del, nullptr);
        for (std::size_t i = 0; rc == SQLITE_OK && i < bad.size(); ++i) {
            sqlite3_bind_text(del, 1, bad[i].key.data(), static_cast<int>(bad[i].key.size()), SQLITE_STATIC);
            rc = sqlite3_step(del) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
            sqlite3_reset(del);
        }
        sqlite3_finalize(del);
        if (rc == SQLITE_OK) rc = Exec(db, "COMMIT");
        if (rc != SQLITE_OK) Exec(db, "ROLLBACK");
        Restamp();
        Log::Warning("Preference store " + file.string() + " held values that cannot be read; a copy of the file as "
                     "found is kept as " + target.string() +
                     (rc == SQLITE_OK ? " and they were removed from the store" : " (they stay in the store)"));
    }

    // ---- writer thread ----

    bool HasUnsaved() const { return unsentDeleteAll || !unsent.empty() || rewriteAll; }

    // Writes one transaction; returns SQLITE_OK or the error (its message in `writeError`).
    int Write(bool deleteAll, const ValueMap& rows) {
        auto fail = [&](int err) {
            writeError = sqlite3_errmsg(db);
            Exec(db, "ROLLBACK");
            return err;
        };
        int rc = Exec(db, "BEGIN IMMEDIATE");
        if (rc != SQLITE_OK) return fail(rc);
        if (deleteAll) {
            rc = sqlite3_step(wipe);
            sqlite3_reset(wipe);
            if (rc != SQLITE_DONE) return fail(sqlite3_errcode(db));
        }
        for (const auto& [key, value] : rows) {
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
            rc = sqlite3_step(upsert);
            sqlite3_reset(upsert);
            sqlite3_clear_bindings(upsert);
            if (rc != SQLITE_DONE) return fail(sqlite3_errcode(db));
        }
        rc = Exec(db, "COMMIT");
        return rc == SQLITE_OK ? rc : fail(rc);
    }

    // Opens the store again (after a pause, or after the file changed underneath). A file that is not
    // ours is moved aside and a new store holding the game's whole state takes its place.
    bool Reconnect(std::string& why) {
        std::error_code ec;
        fs::create_directories(file.parent_path(), ec);
        ValueMap ignored;
        std::vector<BadRow> bad;
        bool readAll = false;
        Outcome o = Connect(ignored, bad, readAll);
        if (o.verdict == Verdict::NotOurs) {
            CloseDb(false);
            fs::path movedTo;
            if (!MoveAside(movedTo)) {
                why = "it is not a store of this game (" + o.why + ") and cannot be moved aside";
                return false;
            }
            Post(LogLevel::Error, "Preference store " + file.string() + " cannot be used (" + o.why +
                                      "); it was moved to " + movedTo.string() +
                                      " and the game's current settings are written into a new store");
            rewriteAll = true;
            ignored.clear();
            o = Connect(ignored, bad, readAll);
        }
        if (o.verdict == Verdict::Ok) return true;
        CloseDb();
        why = o.why;
        return false;
    }

    // Notices a store file deleted, replaced or changed by another program since the last write, and
    // gets a proper store ready at the path for the game's whole state.
    void CheckUnderneath() {
        constexpr const char* kChanged =
            "was changed by another program while the game ran; the game's current settings are written over it";
        const FileStamp now = FileStamp::Of(file);
        if (!now.exists && !now.gone) return;  // cannot be looked at: the write itself will tell
        const char* what = nullptr;
        bool reopen = true;
        if (now.gone) {
            what = "was deleted while the game ran; the game's current settings are written into a new store there";
        } else if (!now.SameFile(stamp)) {
            what = "was replaced while the game ran; the game's current settings are written into it";
        } else if (const sqlite3_int64 v = DataVersion(); v >= 0 && v != version) {
            // Another program wrote through SQLite: the file and its journal are sound, only the rows differ.
            version = v;
            what = kChanged;
            reopen = false;
        } else if (!now.SameContent(stamp)) {
            what = kChanged;  // rewritten in place, past SQLite
        } else {
            return;
        }
        Post(LogLevel::Warning, "Preference store " + file.string() + " " + what);
        rewriteAll = true;
        if (!reopen) return;
        // The journal at the path belongs to the old file: replayed into the new one it would damage it.
        const bool ourJournal = FileStamp::Of(WithSuffix(file, "-wal")).SameFile(walStamp);
        CloseDb(false);
        if (ourJournal) {
            std::error_code ec;
            fs::remove(WithSuffix(file, "-wal"), ec);
            fs::remove(WithSuffix(file, "-shm"), ec);
        }
    }

    void Pause(const std::string& why) {
        nextRetry = Clock::now() + kRetryInterval;
        if (paused) return;
        paused = true;
        Post(LogLevel::Warning, PausedText(why));
    }

    // One attempt to write everything not yet written.
    void Attempt() {
        for (int tries = 0; tries < 2; ++tries) {
            std::string why;
            if (db) CheckUnderneath();
            if (!db && !Reconnect(why)) return Pause(why);
            const int rc = rewriteAll ? Write(true, mirror) : Write(unsentDeleteAll, unsent);
            if (rc == SQLITE_OK) {
                flushes.fetch_add(1, std::memory_order_relaxed);
                unsent.clear();
                unsentDeleteAll = rewriteAll = false;
                Restamp();
                if (paused) {
                    paused = false;
                    Post(LogLevel::Info, "Preference store " + file.string() +
                                             " can be written again; every change of this session is saved");
                }
                return;
            }
            if (Passing(rc)) return Pause(PassingReason(rc, writeError));
            // The file went bad underneath (damaged, no longer a database): open it afresh, which moves it
            // aside, and write the game's whole state.
            Post(LogLevel::Warning, "Preference store " + file.string() + " could not be written (" + writeError +
                                        "); it is opened again and the game's current settings are written into it");
            CloseDb(false);
            rewriteAll = true;
        }
    }

    // Takes the pending changes over (mu held).
    void TakeLocked() {
        taken.swap(pending);
        takenDeleteAll = pendingDeleteAll;
        pendingDeleteAll = false;
        hasPending = false;
    }

    void MergeTaken() {
        if (takenDeleteAll) {
            mirror.clear();
            unsent.clear();
            unsentDeleteAll = true;
        }
        for (auto& [key, value] : taken) {
            mirror.insert_or_assign(key, value);
            unsent.insert_or_assign(key, std::move(value));
        }
        taken.clear();
    }

    // One round of the writer, with `lock` held: when a flush was asked for, a change has waited its
    // interval or a paused store is due for another try, takes what is pending and tries to write it.
    // Returns whether a round ran.
    bool WriteRoundLocked(std::unique_lock<std::mutex>& lock) {
        const auto now = Clock::now();
        const bool asked = flushWanted != flushDone;
        const bool due = hasPending && now - pendingSince >= kFlushInterval;
        const bool retry = paused && unsaved && now >= nextRetry;
        if (!asked && !due && !retry) return false;
        const std::uint64_t ticket = flushWanted;
        TakeLocked();
        lock.unlock();
        MergeTaken();
        if (HasUnsaved()) Attempt();
        const bool left = HasUnsaved();
        lock.lock();
        unsaved = left;
        flushDone = ticket;
        done.notify_all();
        return true;
    }

    void WriterLoop() {
        std::unique_lock lock(mu);
        for (;;) {
            if (WriteRoundLocked(lock)) continue;
            if (stopping) return;
            auto until = Clock::time_point::max();
            if (hasPending) until = pendingSince + kFlushInterval;
            if (paused && unsaved) until = std::min(until, nextRetry);
            if (until == Clock::time_point::max()) wake.wait(lock);
            else wake.wait_until(lock, until);
        }
    }

    void StartWriter() {
        stopping = false;
        persistent = true;
        if (kWriterThread) writer = std::thread([this] { WriterLoop(); });
    }

    void StopWriter() {
        if (writer.joinable()) {
            {
                std::lock_guard lock(mu);
                stopping = true;
            }
            wake.notify_all();
            writer.join();
        }
        persistent = false;
    }

    // Without a writer thread: the round that is due, on the game thread.
    void RunDueRound() {
        if (kWriterThread || !persistent) return;
        std::unique_lock lock(mu);
        WriteRoundLocked(lock);
    }

    // Writes everything changed so far and waits for that attempt. Returns whether something is left unsaved.
    bool FlushAndWait() {
        std::unique_lock lock(mu);
        const std::uint64_t ticket = ++flushWanted;
        if (!kWriterThread) {
            WriteRoundLocked(lock);
            return unsaved;
        }
        wake.notify_one();
        done.wait(lock, [&] { return flushDone >= ticket; });
        return unsaved;
    }

    void Reset() {
        if (!values.empty()) ++changes;  // what was stored is gone
        values.clear();
        unreadable.clear();
        pending.clear();
        pendingDeleteAll = hasPending = false;
        flushWanted = flushDone = 0;
        unsaved = false;
        news.clear();
        hasNews = false;
        mirror.clear();
        taken.clear();
        unsent.clear();
        takenDeleteAll = unsentDeleteAll = rewriteAll = paused = false;
    }
};

PrefStore::PrefStore() : impl_(std::make_unique<Impl>()) {}
PrefStore::~PrefStore() { Close(); }

bool PrefStore::Open(const std::filesystem::path& dir) {
    Close();
    Impl& s = *impl_;
    s.Reset();

    std::error_code ec;
    fs::create_directories(dir, ec);
    s.file = dir / kFileName;

    ValueMap loaded;
    std::vector<BadRow> bad;
    bool readAll = false;
    bool fromStored = true;
    Outcome o = s.Connect(loaded, bad, readAll);
    if (o.verdict == Verdict::NotOurs) {
        s.CloseDb(false);
        fs::path movedTo;
        if (!s.MoveAside(movedTo)) {
            Log::Error("Preference store " + s.file.string() + " cannot be used (" + o.why +
                       ") and could not be moved aside; it is left untouched and this session's settings are kept "
                       "in memory only");
            return false;
        }
        Log::Error("Preference store " + s.file.string() + " cannot be used (" + o.why + "); it was moved to " +
                   movedTo.string() + " and the game starts with a fresh store");
        fromStored = false;
        loaded.clear();
        bad.clear();
        o = s.Connect(loaded, bad, readAll);
        if (o.verdict == Verdict::NotOurs) {
            s.CloseDb(false);
            Log::Error("Preference store " + s.file.string() + " cannot be created (" + o.why +
                       "); this session's settings are kept in memory only");
            return false;
        }
    }
    if (o.verdict == Verdict::Paused) {
        s.CloseDb();
        const bool exists = fs::exists(s.file, ec);
        if (!readAll && exists) {
            loaded.clear();
            bad.clear();
            readAll = s.ReadOnly(loaded, bad);
        }
        const bool nothingRead = exists && !readAll;
        Log::Warning(s.PausedText(o.why) +
                     (nothingRead ? "; nothing could be read from it, so this session starts from the defaults" : ""));
        if (nothingRead) fromStored = false;
        s.paused = true;
    }
    for (const auto& row : bad) {
        Log::Warning("Preference store " + s.file.string() + ": the value under key '" + row.key +
                     "' cannot be read (" + row.why + "); the key is left out and reads as the game's default");
        s.unreadable.emplace(row.key, row.why);
    }
    if (!bad.empty() && s.db) s.KeepCopyAndRemove(bad);

    s.values = std::move(loaded);
    if (!s.values.empty()) ++s.changes;  // what is stored now came from the file
    s.mirror = s.values;
    s.StartWriter();
    return fromStored;
}

void PrefStore::OpenInMemory() {
    Close();
    impl_->Reset();
}

void PrefStore::Close() {
    Impl& s = *impl_;
    if (s.persistent) {
        const bool lost = s.FlushAndWait();
        s.StopWriter();
        s.LogNews();
        if (lost)
            Log::Error("Preference store " + s.file.string() +
                       " still cannot be written; the changes this session could not save are lost");
    }
    s.CloseDb();
}

template <class T>
static const T* Find(const ValueMap& m, std::string_view key) {
    auto it = m.find(key);
    return it == m.end() ? nullptr : std::get_if<T>(&it->second);
}

int PrefStore::GetInt(std::string_view key, int def) const {
    if (auto* v = Find<int>(impl_->values, key)) return *v;
    impl_->NoteDefault(key, def);
    return def;
}
float PrefStore::GetFloat(std::string_view key, float def) const {
    if (auto* v = Find<float>(impl_->values, key)) return *v;
    impl_->NoteDefault(key, def);
    return def;
}
std::string PrefStore::GetString(std::string_view key, std::string_view def) const {
    if (auto* v = Find<std::string>(impl_->values, key)) return *v;
    impl_->NoteDefault(key, def);
    return std::string(def);
}
void PrefStore::SetInt(std::string_view key, int v) { impl_->Set<int>(key, v); }
void PrefStore::SetFloat(std::string_view key, float v) { impl_->Set<float>(key, v); }
void PrefStore::SetString(std::string_view key, std::string_view v) { impl_->Set<std::string>(key, v); }
bool PrefStore::HasKey(std::string_view key) const { return impl_->values.find(key) != impl_->values.end(); }

void PrefStore::DeleteAll() {
    Impl& s = *impl_;
    if (s.values.empty()) return;  // nothing stored: no change
    s.values.clear();
    s.unreadable.clear();
    ++s.changes;
    if (!s.persistent) return;
    std::lock_guard lock(s.mu);
    s.pending.clear();
    s.pendingDeleteAll = true;
    s.NotePendingLocked();
}

std::vector<std::pair<std::string, PrefValue>> PrefStore::Snapshot() const {
    std::vector<std::pair<std::string, PrefValue>> out(impl_->values.begin(), impl_->values.end());
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
}

void PrefStore::Flush() {
    Impl& s = *impl_;
    if (!s.persistent) return;
    s.FlushAndWait();
    s.LogNews();
}

void PrefStore::MaybeFlush() {
    impl_->RunDueRound();
    impl_->LogNews();
}

std::uint64_t PrefStore::changeCount() const { return impl_->changes; }
std::uint64_t PrefStore::flushCount() const { return impl_->flushes.load(std::memory_order_relaxed); }

}  // namespace hm::engine

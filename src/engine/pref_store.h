// The preference store behind PlayerPrefs: an in-memory map of typed values, persisted to SQLite.
//
// Reads and writes touch only memory. Flush() writes the keys that changed since the last flush in one
// transaction (WAL mode, bound parameters only). MaybeFlush() does so at most a few times a second; the
// engine calls it at the end of every frame and Flush() at scene switches, the pause notice and quit.
// A store file that cannot be opened or read is moved aside (kept next to it, never deleted), an error is
// logged and the store starts empty, as a fresh install.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace hm::engine {

using PrefValue = std::variant<int, float, std::string>;

class PrefStore {
public:
    PrefStore();
    ~PrefStore();
    PrefStore(const PrefStore&) = delete;
    PrefStore& operator=(const PrefStore&) = delete;

    // Opens (or creates) the store in `dir` and loads every key. Returns false when the store had to be
    // started fresh (the bad file was moved aside and an error logged).
    bool Open(const std::filesystem::path& dir);
    // A store that keeps everything in memory only (unit tests).
    void OpenInMemory();
    void Close();  // flushes, then closes

    int GetInt(std::string_view key, int def) const;
    float GetFloat(std::string_view key, float def) const;
    std::string GetString(std::string_view key, std::string_view def) const;
    void SetInt(std::string_view key, int v);
    void SetFloat(std::string_view key, float v);
    void SetString(std::string_view key, std::string_view v);
    bool HasKey(std::string_view key) const;
    void DeleteAll();

    // Every key with its value, sorted by key (the runner's dump).
    std::vector<std::pair<std::string, PrefValue>> Snapshot() const;

    void Flush();
    void MaybeFlush();
    // Statistics for tests and benchmarks.
    std::uint64_t changeCount() const;   // sets and deletes that changed a value
    std::uint64_t flushCount() const;    // transactions written

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace hm::engine

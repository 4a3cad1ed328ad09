// The preference store behind PlayerPrefs: an in-memory map of typed values, persisted to SQLite.
//
// Reads and writes touch only memory. A writer thread writes the keys that changed in one transaction
// (WAL mode, bound parameters only) a quarter of a second after the first of them changed, on its own
// timer, so a change is on disk within half a second whether frames run or not. Flush() writes at once and
// waits; the engine calls it at scene switches, the pause notice and quit.
//
// Faults keep the player's progress:
// - A file that is not a store of ours (not a database, damaged pages, a foreign layout) is moved aside
//   (kept next to it, never deleted), an error is logged and the store starts empty, as a fresh install.
// - A file that cannot be written for now (locked by another program, a full disk, a read-only file or
//   folder) stays where it is: what can be read is loaded, one warning says saving is paused and why, and
//   the writer retries in the background until it can write every change of the session.
// - A value that cannot be read is left out (the key reads as the reader's default, which is logged at its
//   first read); a copy of the file as found is kept aside once and the bad values are removed.
// - A file deleted, replaced or changed by another program while the game runs is noticed at the next
//   write, logged, and the game's complete current state is written into a proper store at the same path.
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

    // Opens (or creates) the store in `dir` and loads every key. Returns false when the session does not
    // start from the stored progress: the bad file was moved aside, or a file that exists could not be read
    // at all (an error or warning says which).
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

    // Writes every change so far and waits for the attempt (a store that cannot be written for now keeps
    // the changes for its next attempt).
    void Flush();
    // Called at the end of every frame: passes on what the writer has to report (the log is the game
    // thread's). The writing itself runs on the writer's own timer.
    void MaybeFlush();
    // Statistics for tests and benchmarks.
    std::uint64_t changeCount() const;   // sets, deletes and openings that changed a value
    std::uint64_t flushCount() const;    // transactions written

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace hm::engine

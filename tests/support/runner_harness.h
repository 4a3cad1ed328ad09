// Scenario tests drive the real game binary in headless mode, the way a player (or a script) would:
// a script goes in on standard input, the dumps come back as JSON lines on standard output.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace hm::test {

// A fresh, empty folder under the system's temporary folder, removed when the object goes away.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

struct RunOptions {
    // The preference store's folder; empty: a fresh temporary folder for this run alone.
    std::filesystem::path dataDir;
    std::string language = "English";
    std::uint64_t seed = 1;
    // The fixed step in seconds; 0 keeps the runner's default (1/60 s).
    double step = 0.0;
    std::vector<std::string> extraArgs;
    // A run still going after this many seconds of wall-clock time is killed and reported (exit code -2),
    // so that a hung run fails its test instead of stalling the whole suite.
    double timeoutSeconds = 300.0;
};

struct RunResult {
    int exitCode = -1;
    std::vector<nlohmann::json> dumps;  // one per `dump` command, in order
    std::string out;                    // standard output as printed
    std::string err;                    // standard error (the log lines, error messages)
    // Every log record of every dump, in order ({"level": ..., "text": ...}).
    std::vector<nlohmann::json> Logs() const;
    bool Logged(const std::string& text) const;
    const nlohmann::json& Last() const { return dumps.back(); }
};

// Options for a run on the store in `dir` (runs that share it see each other's saved progress).
inline RunOptions In(const TempDir& dir) {
    RunOptions o;
    o.dataDir = dir.path();
    return o;
}

// Runs `hundred-missions --headless --script -` with the script on standard input.
RunResult RunScript(const std::string& script, const RunOptions& options = {});

// Runs the game binary with exactly these arguments (no --headless or --data-dir added) and `input` on
// standard input: for tests of the command line itself.
RunResult RunProcess(const std::vector<std::string>& args, const std::string& input = {},
                     double timeoutSeconds = 300.0);

// The first object of a dump whose path equals `path` (or ends with "/" + path), or null json.
nlohmann::json FindObject(const nlohmann::json& dump, const std::string& path);

}  // namespace hm::test

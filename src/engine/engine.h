// The engine's own control surface, for the app (runner, desktop front-end) and tests. The game never
// includes this header: it sees the engine only through src/platform/.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui.h"
#include "platform/log.h"
#include "platform/math.h"
#include "platform/object.h"

namespace hm::engine {

class PrefStore;

struct EngineConfig {
    // Folder of the preference store (created when missing).
    std::filesystem::path dataDir;
    // Folder of the packaged resources (resources/ of the source tree or of the install).
    std::filesystem::path resourceDir;
    // The device language by name (--language); empty: taken from the process locale.
    std::string language;
    std::uint64_t seed = 0;
    bool headless = true;
};

struct LogRecord {
    LogLevel level = LogLevel::Info;
    std::string text;
    std::string contextPath;  // Path() of the context object, empty when none
};

// Input for the next frame, set by the front-end or the runner before RunFrame. The one-frame events
// (backKeyDown, fireDown, jumpDown and the look movement) are used by the next frame only and then
// cleared, so a key press set once counts once; the held controls (move, fireHeld) stay until changed.
struct FrameInput {
    bool backKeyDown = false;
    Vec2 move;
    Vec2 look;
    bool fireHeld = false;
    bool fireDown = false;
    bool jumpDown = false;
    bool lookUnsmoothed = false;
    std::string keyDown;  // a key that went down in this frame, by name
};

inline constexpr std::size_t kLogCapacity = 100000;

class Engine {
public:
    static Engine& Instance();

    // Opens the preference store (a store that cannot be opened or read is moved aside, an error is
    // logged and the game starts fresh), seeds the random source, resets time. Safe to call again after
    // Shutdown (tests run several engines in one process).
    void Init(const EngineConfig& config);
    // Flushes the preference store and ends the running scene (OnDestroy for everything).
    void Shutdown();
    bool initialised() const;

    // One frame of `realDelta` seconds: input -> pending awakes and starts -> updates -> due timed
    // sequences -> image fades -> scene switch if requested -> preference flush if due.
    void RunFrame(float realDelta);

    void SetFrameInput(const FrameInput& input);
    // The system's pause notice: OnApplicationPause(paused) on every shown component; a pause also
    // flushes the preference store.
    void SendApplicationPause(bool paused);
    // Calls OnGUI on every shown, enabled component, in update order.
    void DrawGui(ImmediateGui& gui);

    // Everything logged since Init, oldest first (at most kLogCapacity records: when full, the oldest half
    // is let go and counted in LogRecordsDropped, so record i of the whole run sits at i - dropped); and a sink that sees each record as it is written
    // (the app prints to standard error through it).
    const std::vector<LogRecord>& LogRecords() const;
    std::uint64_t LogRecordsDropped() const;
    void SetLogSink(std::function<void(const LogRecord&)> sink);

    PrefStore& Prefs();
    // The store's change count, moving on also whenever a new store takes its place.
    std::uint64_t PrefsChangeCount();
    const EngineConfig& config() const;
    // Changes the device language by name (the runner's `language` command); an empty name goes back to
    // the process locale.
    void SetLanguage(const std::string& name);

    // Every object of the running scene and the kept ones, depth first in creation order.
    std::vector<GameObject*> AllObjects() const;
    // Whether a scene switch or background load is pending.
    bool SceneChangePending() const;
    bool QuitRequested() const;
};

}  // namespace hm::engine

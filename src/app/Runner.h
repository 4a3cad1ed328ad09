// The script runner: executes the runner's script language line by line against the engine.
// Headless mode drives frames itself at a fixed step; the desktop front-end drives them through its
// own FrameDriver, so a script runs the same way in a window.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <string>

#include "app/AppOptions.h"

namespace hm::app {

class FrameDriver {
public:
    virtual ~FrameDriver() = default;
    // Runs one frame of `step` seconds (and, in a window, draws and presents it).
    virtual void RunFrame(double step) = 0;
    // Saves the next drawn frame as PNG; false when this driver cannot draw (headless).
    virtual bool Screenshot(const std::filesystem::path& file) { return false; }
    // Sets the screen's size in pixels (a window resizes to it; headless, the layout takes it).
    virtual void SetScreen(int width, int height);
};

// The headless driver: runs the engine's frame at the fixed step and draws nothing.
class HeadlessFrameDriver : public FrameDriver {
public:
    void RunFrame(double step) override;
};

// Exit codes: 0 success, 2 bad option, 3 script error.
inline constexpr int kExitOk = 0;
inline constexpr int kExitBadOption = 2;
inline constexpr int kExitScriptError = 3;

class ScriptRunner {
public:
    ScriptRunner(const AppOptions& options, std::ostream& out, std::ostream& err);
    // Runs the whole script; returns the exit code (kExitBadOption when reading the script fails).
    // `sourceName` names the script in error messages.
    int Run(std::istream& script, const std::string& sourceName, FrameDriver& driver);

private:
    const AppOptions& options_;
    std::ostream& out_;
    std::ostream& err_;
};

class Session;

// Script lines run one at a time against one lasting session, between the frames of a live game (the
// page's console and its tests). An error is reported on `err` as "console: MESSAGE".
class ScriptConsole {
public:
    ScriptConsole(const AppOptions& options, std::ostream& out, std::ostream& err, FrameDriver& driver);
    ~ScriptConsole();
    // Runs one line; false after an error (nothing of the line has run then).
    bool Execute(const std::string& line);
    // A line asked the game to quit.
    bool quit() const;

private:
    std::ostream& out_;
    std::ostream& err_;
    std::unique_ptr<Session> session_;
};

}  // namespace hm::app

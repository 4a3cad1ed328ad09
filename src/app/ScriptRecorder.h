// A session written as a runner script (the window's --record): each frame's input as an `input` line
// (a run of equal frames as one line with its count, frames without input as `frames N`), and between
// them what the player did to the game besides: taps on widgets, picks and drags, the immediate-mode
// screens' presses and typing, the pause notices, the store writes of the window's own keys.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace hm::app {

class ScriptRecorder {
public:
    // Starts the script in `file`; false, with the reason in `error`, when it cannot be written.
    bool Open(const std::filesystem::path& file, std::string* error);
    bool recording() const { return out_.is_open(); }

    // The header: where a replay must start from, then the step, the seed and the device language.
    void Start(double step, std::uint64_t seed, const std::string& language, const std::filesystem::path& dataDir);
    // A command run between two frames.
    void Command(const std::vector<std::string>& words);
    // A command of the immediate-mode screens drawn after the last frame: a replay queues it before that
    // frame, so that it reaches the same drawing pass.
    void GuiCommand(const std::vector<std::string>& words);
    // A frame run with this input.
    void Frame(const engine::FrameInput& in);
    // Writes what is pending and a closing `dump`; the file is complete.
    void Finish();

    // The words of a script line, quoted where the script syntax needs it.
    static std::string Line(const std::vector<std::string>& words);
    // A number as a script word that reads back as exactly this value.
    static std::string Decimal(double v);
    // The controls of an `input` line for this input (empty when the frame has none).
    static std::vector<std::string> InputWords(const engine::FrameInput& in);

private:
    void FlushFrames();
    void Write(const std::vector<std::string>& words);

    std::ofstream out_;
    std::vector<std::string> frameWords_;  // the controls of the last frames, not yet written
    std::int64_t frameCount_ = 0;
    std::vector<std::vector<std::string>> guiAfterFrame_;
};

}  // namespace hm::app

/*
 * Turns a played session into script text, with equal frames gathered into one line. Open has to
 * succeed first and Start comes next, because the other calls stream into out_ without testing it.
 * Frame counts repeats of the same input, and FlushFrames writes the run out once the input
 * changes, a command arrives or Finish closes the script. Line and InputWords hold the text
 * format, which has to stay readable to TokenizeLine.
 */
#include "app/ScriptRecorder.h"

#include <charconv>

#include "platform/portability.h"

namespace hm::app {

namespace {

// Mirrors what TokenizeLine treats as special: blanks end a word, # starts a comment, and an empty
// word without quotes would vanish from the line.
bool NeedsQuotes(const std::string& word) {
    if (word.empty()) return true;
    for (char c : word)
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '"' || c == '\\' || c == '#') return true;
    return false;
}

}  // namespace

bool ScriptRecorder::Open(const std::filesystem::path& file, std::string* error) {
    out_.open(file, std::ios::out | std::ios::trunc);
    if (!out_) {
        if (error) *error = "cannot write '" + file.string() + "'";
        return false;
    }
    return true;
}

void ScriptRecorder::Start(double step, std::uint64_t seed, const std::string& language,
                           const std::filesystem::path& dataDir) {
    out_ << "# A Hundred Missions session recorded in the window; `--script` replays it, headless or in a window.\n"
            "# It replays to the same dumps from the same preference store: run it with --data-dir on a copy of\n"
            "# the data folder as it was when the recording started (" << dataDir.string() << ").\n";
    Write({"step", Decimal(step)});
    Write({"seed", std::to_string(seed)});
    Write({"language", language});
    Write({"launch"});
}

void ScriptRecorder::Command(const std::vector<std::string>& words) {
    // The pending frames ran before this command, so they have to stand above it in the script.
    FlushFrames();
    Write(words);
}

void ScriptRecorder::GuiCommand(const std::vector<std::string>& words) {
    if (frameCount_ == 0) return;  // nothing drawn yet: there is no button to press
    guiAfterFrame_.push_back(words);
}

void ScriptRecorder::Frame(const engine::FrameInput& in) {
    std::vector<std::string> words = InputWords(in);
    // A waiting GUI command also ends the run: it belongs to the drawing pass of the run's last
    // frame, and one more frame counted here would move it to a later pass.
    if (frameCount_ > 0 && guiAfterFrame_.empty() && words == frameWords_) {
        ++frameCount_;
        return;
    }
    FlushFrames();
    frameWords_ = std::move(words);
    frameCount_ = 1;
}

void ScriptRecorder::Finish() {
    if (!recording()) return;
    FlushFrames();
    Write({"dump"});
    out_.close();
}

void ScriptRecorder::FlushFrames() {
    if (frameCount_ == 0) return;
    auto frames = [&](std::int64_t n) {
        if (frameWords_.empty()) {
            Write({"frames", std::to_string(n)});
            return;
        }
        std::vector<std::string> line{"input"};
        // A count of 1 is left out: one frame of fire gives `input fire`, three give `input 3
        // fire`.
        if (n > 1) line.push_back(std::to_string(n));
        line.insert(line.end(), frameWords_.begin(), frameWords_.end());
        Write(line);
    };
    // The immediate-mode commands reach the drawing pass after the last of these frames.
    if (!guiAfterFrame_.empty() && frameCount_ > 1) frames(frameCount_ - 1);
    for (const auto& words : guiAfterFrame_) Write(words);
    // With five equal frames and one queued command, four frames are written above it, then the
    // command, then a line for the fifth frame.
    frames(guiAfterFrame_.empty() ? frameCount_ : 1);
    guiAfterFrame_.clear();
    frameWords_.clear();
    frameCount_ = 0;
}

void ScriptRecorder::Write(const std::vector<std::string>& words) {
    out_ << Line(words) << "\n";
    out_.flush();  // a session cut short keeps what was played
}

std::string ScriptRecorder::Decimal(double v) {
    char buf[64];
    // Without a precision, to_chars gives the shortest text that reads back as the same double, so
    // 0.1 becomes 0.1 and not a long tail of digits.
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc{} ? std::string(buf, p) : std::string("0");
}

std::string ScriptRecorder::Line(const std::vector<std::string>& words) {
    std::string line;
    for (const std::string& w : words) {
        if (!line.empty()) line += ' ';
        if (!NeedsQuotes(w)) {
            line += w;
            continue;
        }
        line += '"';
        for (char c : w) {
            // Undone by TokenizeLine: the word a"b is written as "a\"b".
            if (c == '"' || c == '\\') line += '\\';
            line += c;
        }
        line += '"';
    }
    return line;
}

std::vector<std::string> ScriptRecorder::InputWords(const engine::FrameInput& in) {
    std::vector<std::string> w;
    // Both axes are written as soon as one is non-zero, so the control has a fixed two arguments.
    if (in.move.x != 0.0f || in.move.y != 0.0f) w.insert(w.end(), {"move", Decimal(in.move.x), Decimal(in.move.y)});
    if (in.look.x != 0.0f || in.look.y != 0.0f) w.insert(w.end(), {"look", Decimal(in.look.x), Decimal(in.look.y)});
    if (in.fireHeld) w.push_back("fire");
    if (in.fireDown) w.push_back("fire-down");
    if (in.jumpDown) w.push_back("jump");
    if (in.backKeyDown) w.push_back("back");
    if (!in.keyDown.empty()) w.insert(w.end(), {"key", in.keyDown});
    if (in.lookUnsmoothed) w.push_back("unsmoothed");
    return w;
}

}  // namespace hm::app

// Play is pinned by golden records. Every script of tests/scripts/ and the long runs of
// tests/golden/scripts/, played with seed 1 at the default step on a fresh store, must give:
//   - through the game binary, byte for byte the standard output recorded in expected/NAME.dumps
//     (every dump, its `log` key included; the run's temporary data folder reads as DATA_DIR);
//   - played in this process, the recorded digest of every object's transform after every frame
//     (expected/NAME.trace: one line a second of game frames), so that a body that moves differently
//     shows even when no dump would tell.
// A change meant to alter play (a new arena, new rules) re-records them with scripts/record-goldens.sh,
// which runs this program with HM_RECORD_GOLDENS=1.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/AppOptions.h"
#include "app/Runner.h"
#include "engine/engine.h"
#include "platform/object.h"
#include "scenes/Game.h"
#include "support/runner_harness.h"

namespace hm::test {
namespace {

namespace fs = std::filesystem;

const fs::path kTests = fs::path(__FILE__).parent_path().parent_path();
const fs::path kExpected = kTests / "golden" / "expected";

bool Recording() {
    const char* v = std::getenv("HM_RECORD_GOLDENS");
    return v && *v && std::string(v) != "0";
}

std::vector<fs::path> Scripts() {
    std::vector<fs::path> all;
    for (const fs::path& dir : {kTests / "scripts", kTests / "golden" / "scripts"}) {
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().extension() == ".txt") all.push_back(e.path());
    }
    std::sort(all.begin(), all.end(), [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });
    return all;
}

std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const fs::path& file, const std::string& text) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    ASSERT_TRUE(out.good()) << "cannot write " << file;
}

// FNV-1a over the bytes of a value.
struct Digest {
    std::uint64_t h = 14695981039346656037ull;
    void Bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 1099511628211ull;
        }
    }
    void Float(float f) {
        std::uint32_t bits = std::bit_cast<std::uint32_t>(f);
        Bytes(&bits, sizeof bits);
    }
    void Vec(const Vec3& v) {
        Float(v.x);
        Float(v.y);
        Float(v.z);
    }
};

// The headless driver, reading the whole scene after every frame: each object's name, shown state,
// local transform and world position go into a digest, written out once every 60 frames.
class TraceDriver : public app::HeadlessFrameDriver {
public:
    void RunFrame(double step) override {
        HeadlessFrameDriver::RunFrame(step);
        const std::vector<GameObject*> objects = engine::Engine::Instance().AllObjects();
        for (const GameObject* o : objects) {
            digest_.Bytes(o->name().data(), o->name().size());
            const bool shown = o->activeInHierarchy();
            digest_.Bytes(&shown, sizeof shown);
            digest_.Vec(o->localPosition);
            digest_.Vec(o->localEulerAngles);
            digest_.Vec(o->localScale);
            digest_.Vec(o->position());
        }
        if (++frames_ % 60 == 0)
            trace_ << "frame " << frames_ << " objects " << objects.size() << " digest " << std::hex << std::setw(16)
                   << std::setfill('0') << digest_.h << std::dec << "\n";
    }
    std::string Trace() const { return trace_.str() + "frames " + std::to_string(frames_) + "\n"; }

private:
    Digest digest_;
    long long frames_ = 0;
    std::ostringstream trace_;
};

std::string Trace(const fs::path& script) {
    RegisterGame();
    TempDir dir;
    app::AppOptions options;
    options.headless = true;
    options.scriptPath = script.string();
    options.dataDir = dir.path();
    options.language = "English";
    options.seed = 1;
    options.seedGiven = true;

    auto& eng = engine::Engine::Instance();
    eng.SetLogSink(nullptr);
    engine::EngineConfig config;
    config.dataDir = options.dataDir;
    config.resourceDir = HM_TEST_RESOURCE_DIR;
    config.language = options.language;
    config.seed = options.seed;
    config.headless = true;
    eng.Init(config);
    std::ostringstream out, err;
    TraceDriver driver;
    app::ScriptRunner runner(options, out, err);
    std::ifstream file(script);
    const int rc = runner.Run(file, script.filename().string(), driver);
    eng.Shutdown();
    return driver.Trace() + "exit " + std::to_string(rc) + "\n";
}

// The text with every occurrence of `from` replaced by `to`.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Plays the script in a child of this process, so that no state of the game's (its process-wide
// switches, the registries) passes from one run to the next: each run starts as the game binary does.
std::string TraceInProcess(const fs::path& script) {
    int fds[2];
    if (::pipe(fds) != 0) return "pipe failed\n";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        const std::string trace = Trace(script);
        for (std::size_t done = 0; done < trace.size();) {
            const ssize_t n = ::write(fds[1], trace.data() + done, trace.size() - done);
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string trace;
    char buf[65536];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) trace.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) trace += "the traced run did not end cleanly\n";
    return trace;
}

// Compares line by line and names the first line that differs.
void ExpectSameLines(const std::string& actual, const fs::path& expectedFile) {
    ASSERT_TRUE(fs::exists(expectedFile)) << expectedFile << " is missing: run scripts/record-goldens.sh";
    const std::string expected = ReadFile(expectedFile);
    if (actual == expected) return;
    std::istringstream a(actual), e(expected);
    std::string la, le;
    for (int line = 1;; ++line) {
        const bool moreA = static_cast<bool>(std::getline(a, la));
        const bool moreE = static_cast<bool>(std::getline(e, le));
        if (!moreA && !moreE) break;
        if (moreA != moreE || la != le) {
            ADD_FAILURE() << expectedFile.filename() << " differs at line " << line << "\n  expected: "
                          << (moreE ? le.substr(0, 600) : "<end>") << "\n  actual:   "
                          << (moreA ? la.substr(0, 600) : "<end>");
            return;
        }
    }
    ADD_FAILURE() << expectedFile.filename() << " differs (line endings)";
}

class Golden : public ::testing::TestWithParam<fs::path> {};

TEST_P(Golden, BinaryDumpsMatchTheRecord) {
    const fs::path script = GetParam();
    TempDir dir;
    RunResult r = RunProcess({"--headless", "--script", script.string(), "--data-dir", dir.path().string(), "--seed",
                              "1", "--language", "English"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_FALSE(r.dumps.empty());
    const std::string out = ReplaceAll(r.out, dir.path().string(), "DATA_DIR");
    const fs::path expected = kExpected / (script.stem().string() + ".dumps");
    if (Recording()) WriteFile(expected, out);
    ExpectSameLines(out, expected);
}

TEST_P(Golden, TransformTraceMatchesTheRecord) {
    const fs::path script = GetParam();
    const std::string trace = TraceInProcess(script);
    const fs::path expected = kExpected / (script.stem().string() + ".trace");
    if (Recording()) WriteFile(expected, trace);
    ExpectSameLines(trace, expected);
}

INSTANTIATE_TEST_SUITE_P(Scripts, Golden, ::testing::ValuesIn(Scripts()),
                         [](const ::testing::TestParamInfo<fs::path>& info) {
                             std::string name = info.param.stem().string();
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

}  // namespace
}  // namespace hm::test

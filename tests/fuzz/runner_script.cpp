// Fuzz target: the whole headless runner fed random scripts. The bytes are script lines; each input runs
// on a fresh engine with the store in memory. One input stays short: the frame counts of `frames`,
// `seconds`, `autoplay` and `kill` are capped, lines past the first few dozen are dropped, and a frame
// budget ends whatever still runs (a `scene` or `kill` waiting for its limit). The runner must never
// crash, hang or let an exception out, and must end with one of its exit codes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/AppOptions.h"
#include "app/Runner.h"
#include "app/ScriptSyntax.h"
#include "engine/engine.h"
#include "localisation/Localisation.h"
#include "scenes/Game.h"
#include "script_words.h"

namespace {

using namespace hm::app;

constexpr std::size_t kMaxLines = 48;
constexpr int kFrameBudget = 900;

struct FrameBudgetSpent {};

// The headless driver, stopping the run once an input has had its frames.
class BudgetFrameDriver : public HeadlessFrameDriver {
public:
    void RunFrame(double step) override {
        if (++frames_ > kFrameBudget) throw FrameBudgetSpent{};
        HeadlessFrameDriver::RunFrame(step);
    }

private:
    int frames_ = 0;
};

// The line with its count argument lowered to `cap` when it asks for more; nullopt when it does not.
std::optional<std::string> Capped(const ScriptLine& parsed) {
    const auto& w = parsed.words;
    if (w.size() < 2) return std::nullopt;
    double cap = 0;
    std::optional<double> asked;
    if (w[0] == "frames" || w[0] == "kill") {
        cap = w[0] == "frames" ? 120 : 3;
        if (auto n = ParseInt(w[1])) asked = static_cast<double>(*n);
    } else if (w[0] == "seconds" || w[0] == "autoplay") {
        cap = 2;
        asked = ParseFinite(w[1]);
    }
    if (!asked || *asked <= cap) return std::nullopt;
    std::vector<std::string> words = w;
    words[1] = std::to_string(static_cast<int>(cap));
    return hm::fuzz::QuotedLine(words);
}

std::string BoundedScript(std::string_view bytes) {
    std::string script;
    std::size_t lines = 0;
    while (!bytes.empty() && lines++ < kMaxLines) {
        const std::size_t end = bytes.find('\n');
        const std::string_view line = bytes.substr(0, end);
        bytes = end == std::string_view::npos ? std::string_view{} : bytes.substr(end + 1);
        const std::optional<std::string> capped = Capped(TokenizeLine(line));
        script += capped ? *capped : std::string(line);
        script += '\n';
    }
    return script;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    hm::RegisterGame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& engine = hm::engine::Engine::Instance();
    hm::engine::EngineConfig config;  // no data folder: the store lives in memory
    config.resourceDir = HM_FUZZ_RESOURCE_DIR;
    config.language = "English";
    config.seed = 1;
    engine.Init(config);

    AppOptions options;
    options.headless = true;
    options.scriptPath = "-";
    std::istringstream script(BoundedScript({reinterpret_cast<const char*>(data), size}));
    std::ostringstream out, err;
    ScriptRunner runner(options, out, err);
    BudgetFrameDriver driver;
    try {
        const int rc = runner.Run(script, "script", driver);
        if (rc != kExitOk && rc != kExitScriptError) std::abort();
    } catch (const FrameBudgetSpent&) {
    }
    engine.Shutdown();
    hm::Localisation::Unload();
    return 0;
}

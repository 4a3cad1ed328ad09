// Every handler name bound in every scene, as the dump lists them, stays what scripts, tests and saved
// dumps know: the walk below visits the splash, the main menu (with its dialog up), the level map (with
// its interstitial up), a mission and the save test scenes, and compares each widget's handlers, in
// order, with handler_names.txt. A change that adds or renames a handler on purpose re-records the file
// with HM_RECORD_HANDLERS=1.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/runner_harness.h"

namespace hm::test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path kRecord = fs::path(__FILE__).parent_path() / "handler_names.txt";

// One dump per stop of the walk.
constexpr const char* kWalk = R"(boot
dump
seconds 2.5
dump
press ModalByScript.DisplayModal
dump
scene LevelMenu
seconds 2
dump
scene "Mission 1"
dump
scene Level1
dump
scene Level2
dump
)";
constexpr std::size_t kStops = 7;

// "scene<TAB>object path<TAB>handler", one line per handler of every widget of every dump.
std::vector<std::string> HandlerLines(const std::vector<json>& dumps) {
    std::vector<std::string> lines;
    for (const json& d : dumps) {
        for (const json& o : d.at("objects")) {
            if (!o.contains("handlers")) continue;
            for (const json& h : o.at("handlers"))
                lines.push_back(d.at("scene").get<std::string>() + "\t" + o.at("path").get<std::string>() + "\t" +
                                h.get<std::string>());
        }
    }
    return lines;
}

std::vector<std::string> RecordedLines() {
    std::vector<std::string> lines;
    std::ifstream in(kRecord);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// The lines of `a` that `b` lacks (each line counted as often as it occurs).
std::vector<std::string> Missing(std::vector<std::string> a, std::vector<std::string> b) {
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    std::vector<std::string> out;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(out));
    return out;
}

std::string Listed(const std::vector<std::string>& lines) {
    std::ostringstream s;
    for (std::size_t i = 0; i < lines.size() && i < 40; ++i) s << "  " << lines[i] << "\n";
    if (lines.size() > 40) s << "  ... " << lines.size() - 40 << " more\n";
    return s.str();
}

TEST(HandlerNames, EverySceneBindsTheRecordedNames) {
    RunResult r = RunScript(kWalk);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.dumps.size(), kStops);
    const std::vector<std::string> now = HandlerLines(r.dumps);

    const char* record = std::getenv("HM_RECORD_HANDLERS");
    if (record && *record && std::string(record) != "0") {
        std::ofstream out(kRecord, std::ios::binary | std::ios::trunc);
        for (const std::string& line : now) out << line << "\n";
        ASSERT_TRUE(out.good()) << "cannot write " << kRecord;
        GTEST_SKIP() << "recorded " << now.size() << " handler lines in " << kRecord;
    }

    const std::vector<std::string> recorded = RecordedLines();
    ASSERT_FALSE(recorded.empty()) << "no record in " << kRecord;
    // Every stop binds something but the splash, which has no buttons.
    for (const char* scene : {"MainMenu", "LevelMenu", "Mission 1", "Level1", "Level2"})
        EXPECT_TRUE(std::any_of(now.begin(), now.end(),
                                [&](const std::string& l) { return l.rfind(std::string(scene) + "\t", 0) == 0; }))
            << "no handler in " << scene;
    const std::vector<std::string> gone = Missing(recorded, now), added = Missing(now, recorded);
    EXPECT_TRUE(gone.empty()) << "recorded but no longer bound:\n" << Listed(gone);
    EXPECT_TRUE(added.empty()) << "bound but not recorded:\n" << Listed(added);
    // The same lines in the same order: each widget runs its handlers in the recorded order.
    EXPECT_TRUE(now == recorded);
}

}  // namespace
}  // namespace hm::test

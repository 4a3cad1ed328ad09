// A fight with everything it shows (soldiers' shots, tracers, impacts, grenades going off) plays the same
// twice: the same seed and script give the same dumps, byte for byte, in both worlds.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/runner_harness.h"

namespace hm::test {
namespace {

// The dumps without the log line that names the run's own data folder.
std::vector<nlohmann::json> Comparable(const RunResult& r) {
    std::vector<nlohmann::json> out = r.dumps;
    for (auto& d : out) {
        auto& log = d["log"];
        for (auto it = log.begin(); it != log.end();)
            it = (*it)["text"].get<std::string>().rfind("Preference store opened in", 0) == 0 ? log.erase(it) : it + 1;
    }
    return out;
}

TEST(FightReplay, TheSameSeedAndScriptGiveTheSameDumps) {
    for (const char* mission : {"Mission 15", "Mission 62"}) {
        SCOPED_TRACE(mission);
        // A grenade thrown into the arena, then the bot plays and the soldiers fire back.
        const std::string script = std::string("boot\nseconds 5\nscene \"") + mission +
                                   "\"\nseconds 1\npress WeaponEquipManager.ThrowGrenade\nseconds 4\ndump\nautoplay 20\ndump\n";
        const RunResult first = RunScript(script);
        const RunResult second = RunScript(script);
        ASSERT_EQ(first.exitCode, 0) << first.err;
        ASSERT_EQ(second.exitCode, 0) << second.err;
        ASSERT_EQ(first.dumps.size(), 2u);
        EXPECT_EQ(Comparable(first), Comparable(second));
        bool enemyShots = false, explosion = false;
        for (const auto& d : first.dumps)
            for (const auto& s : d["sounds"]) {
                enemyShots |= s == "shot_enemy";
                explosion |= s == "explosion";
            }
        EXPECT_TRUE(enemyShots) << "the soldiers fired";
        EXPECT_TRUE(explosion) << "a grenade went off";
    }
}

}  // namespace
}  // namespace hm::test

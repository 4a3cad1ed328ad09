// The mission table, the countdown text, the star thresholds, the spawn index and the health-pack rule.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "mission/HealthButton_Script.h"
#include "mission/LevelManager.h"
#include "mission/MissionTable.h"
#include "mission/SpawnPoint.h"
#include "platform/random.h"

namespace hm {
namespace {

// Checks the rules of a mission that can be computed without a scene: which row a name selects,
// how the clock is written, how many stars the remaining time earns, which spawn point is used and
// when a health pack works. Each test calls static functions and compares them with a small table
// of cases. The random generator is the one piece of shared state, and the two tests that draw
// from it seed it first.
TEST(MissionTable, BothNameFormsGiveTheSameRow) {
    struct Case {
        int mission, group, enemies;
        float seconds;
    };
    // Missions that share a group share its numbers as well: 57 and 100 both use group 13, with 19
    // enemies and 310 seconds.
    for (const Case& c : {Case{1, 0, 5, 120}, Case{7, 6, 12, 220}, Case{15, 14, 20, 320}, Case{16, 1, 6, 150},
                          Case{23, 4, 10, 190}, Case{50, 2, 7, 150}, Case{57, 13, 19, 310}, Case{64, 12, 18, 300},
                          Case{88, 8, 14, 250}, Case{100, 13, 19, 310}}) {
        for (const std::string& name : {"Mission " + std::to_string(c.mission), "Mission" + std::to_string(c.mission)}) {
            auto row = MissionTable::Find(name);
            ASSERT_TRUE(row.has_value()) << name;
            EXPECT_EQ(row->spawnerGroup, c.group) << name;
            EXPECT_EQ(row->enemies, c.enemies) << name;
            EXPECT_FLOAT_EQ(row->baseSeconds, c.seconds) << name;
        }
    }
}

TEST(MissionTable, GroupsZeroAndFourteenBelongToOneMissionEach) {
    int zero = 0, fourteen = 0;
    for (int n = 1; n <= 100; ++n) {
        // Missions 1 to 15 take the groups in order, n - 1. From 16 on only groups 1 to 13 come up
        // again, so 0 stays with Mission 1 and 14 with Mission 15.
        const int g = MissionTable::GroupOfMission(n);
        ASSERT_GE(g, 0);
        ASSERT_LE(g, 14);
        if (g == 0) ++zero;
        if (g == 14) ++fourteen;
        if (n <= 15) {
            EXPECT_EQ(g, n - 1);
        } else {
            EXPECT_TRUE(g >= 1 && g <= 13) << n;
        }
    }
    EXPECT_EQ(zero, 1);
    EXPECT_EQ(fourteen, 1);
}

TEST(MissionTable, NamesOutsideTheTableTakeTheDefaultRow) {
    Random::InitState(7);
    // The match is exact: lower case, a leading zero, a doubled or trailing space and trailing
    // letters all miss the table.
    for (const char* name : {"Mission 0", "Mission 101", "mission 1", "Mission 01", "Mission  1", "Mission 1 ",
                             "Mission", "Mission ", "Level1", "", "MainMenu", "Mission -1", "Mission 1a"}) {
        EXPECT_FALSE(MissionTable::Find(name).has_value()) << name;
        // Repeated because the enemy target is drawn anew for each call, while the group of -1 and
        // the 150 seconds stay fixed.
        for (int i = 0; i < 20; ++i) {
            const MissionRow row = MissionTable::RowFor(name);
            EXPECT_EQ(row.spawnerGroup, -1) << name;
            EXPECT_FLOAT_EQ(row.baseSeconds, 150.0f) << name;
            EXPECT_GE(row.enemies, 4) << name;
            EXPECT_LE(row.enemies, 9) << name;
        }
    }
}

TEST(MissionTable, DefaultTargetDrawsOverFourToNine) {
    Random::InitState(3);
    bool seen[10] = {};
    // The array has ten places because the highest draw, 9, is used as an index. With 400 draws
    // over six values, a value that stays unseen means the range is wrong.
    for (int i = 0; i < 400; ++i) seen[MissionTable::RowFor("Level1").enemies] = true;
    for (int v = 4; v <= 9; ++v) EXPECT_TRUE(seen[v]) << v;
}

TEST(CountdownText, MinutesAndRoundedSecondsWithoutLeadingZeros) {
    struct Case {
        float seconds;
        const char* text;
    };
    // Minutes are cut off and seconds are rounded on their own, without a carry: 59.7 gives 0
    // minutes and 60 seconds, so "0:60", and 125.4 gives "2:5".
    for (const Case& c : {Case{125.4f, "2:5"}, Case{59.7f, "0:60"}, Case{0.4f, "0:0"}, Case{440.0f, "7:20"},
                          Case{60.0f, "1:0"}, Case{3599.2f, "59:59"}, Case{0.0f, "0:0"}}) {
        EXPECT_EQ(LevelManager::FormatCountdown(c.seconds), c.text) << c.seconds;
    }
}

TEST(CountdownText, ValuesBeyondTheClockDoNotBreakIt) {
    // Only the minutes are pinned for NaN and for negative time; the seconds part is left open.
    EXPECT_EQ(LevelManager::FormatCountdown(std::numeric_limits<float>::quiet_NaN()).substr(0, 2), "0:");
    EXPECT_FALSE(LevelManager::FormatCountdown(1e30f).empty());
    EXPECT_EQ(LevelManager::FormatCountdown(-61.0f).substr(0, 3), "-1:");
}

TEST(Stars, ThresholdsAtEightyAndFortyTimesTheMultiplier) {
    struct Case {
        float left, multiplier;
        int stars;
    };
    // Both limits are inclusive and scale with the multiplier. At 2 they are 160 and 80, so 160.0
    // earns three stars and 159.9 two; one star remains even with no time left.
    for (const Case& c : {Case{160.0f, 2, 3}, Case{159.9f, 2, 2}, Case{80.0f, 2, 2}, Case{79.9f, 2, 1}, Case{0.0f, 2, 1},
                          Case{440.0f, 2, 3}, Case{80.0f, 1, 3}, Case{40.0f, 1, 2}, Case{39.9f, 1, 1}}) {
        EXPECT_EQ(LevelManager::StarsFor(c.left, c.multiplier), c.stars) << c.left << " x" << c.multiplier;
    }
}

TEST(SpawnIndex, MissionNumberSelectsItsPointModuloTwentyFive) {
    struct Case {
        const char* name;
        int index;
    };
    // The index is (n - 1) modulo 25: 26 gives 0, and 50 and 100 both give 24. Names outside the
    // table give -1.
    for (const Case& c : {Case{"Mission 1", 0}, Case{"Mission1", 0}, Case{"Mission 26", 0}, Case{"Mission 51", 0},
                          Case{"Mission76", 0}, Case{"Mission 2", 1}, Case{"Mission 27", 1}, Case{"Mission 7", 6},
                          Case{"Mission7", 6}, Case{"Mission 25", 24}, Case{"Mission 50", 24}, Case{"Mission100", 24},
                          Case{"Mission 0", -1}, Case{"Mission 101", -1}, Case{"Mission 07", -1},
                          Case{"mission 7", -1}, Case{"Mission 7 ", -1}, Case{"Level1", -1}}) {
        EXPECT_EQ(SpawnPoint::MissionSpawnIndex(c.name), c.index) << c.name;
    }
}

TEST(HealthPack, UsableWithAPackAndBelowAFixedHundred) {
    struct Case {
        int packs;
        float hp;
        bool usable;
    };
    // The limit is a fixed 100, not the player's maximum, so 150 points refuse a pack just as 100
    // do, while 99.5 accepts one.
    for (const Case& c : {Case{0, 10.0f, false}, Case{0, 100.0f, false}, Case{1, 100.0f, false}, Case{1, 150.0f, false},
                          Case{1, 99.5f, true}, Case{3, 30.0f, true}, Case{1, 0.0f, true}}) {
        EXPECT_EQ(HealthButton_Script::CanUsePack(c.packs, c.hp), c.usable) << c.packs << " packs, " << c.hp << " hp";
    }
}

}  // namespace
}  // namespace hm

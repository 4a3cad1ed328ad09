// The mission played through the real game binary, the way a player (or a script) would.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "scenes/MissionArena.h"
#include "support/runner_harness.h"

namespace hm {
namespace {

using nlohmann::json;
using test::FindObject;
using test::RunScript;

// Plays whole missions by handing small scripts to the game binary and reading back what it
// reports. Each dump command in a script adds one JSON snapshot to the result, in script order, so
// the tests assert the number of snapshots first and then address them by position. The helpers
// read visibility, texts, the countdown and level flags out of a snapshot. Timing is part of what
// is tested: waits in the scripts are placed just before and after the moment a menu or value
// should change.
bool Shown(const json& dump, const std::string& path) {
    // A path that the dump does not hold counts as not shown.
    const json o = FindObject(dump, path);
    return !o.is_null() && o.value("shown", false);
}

std::string TextOf(const json& dump, const std::string& path) {
    const json o = FindObject(dump, path);
    // A missing object gives a marker with its path instead of an empty string, so a failed
    // comparison says which path was wrong. An object without a text gives the empty string.
    return o.is_null() ? std::string("<missing " + path + ">") : o.value("text", std::string());
}

// The at calls throw when the dump has no mission block, so this is for dumps taken inside a
// mission.
double TimeLeft(const json& dump) { return dump.at("mission").at("time").get<double>(); }

// Returns a reference into the dump, which must outlive it. Levels are keyed by the spaced name,
// so a run of "Mission7" is looked up as "Mission 7".
const json& Level(const json& dump, const std::string& name) { return dump.at("levels").at(name); }

test::RunResult Play(const std::string& script, std::uint64_t seed = 1) {
    test::RunOptions options;
    options.seed = seed;
    test::RunResult r = RunScript(script, options);
    // EXPECT rather than ASSERT, because the function has to return the result in any case. The
    // message keeps only the last 3000 characters of the error output.
    EXPECT_EQ(r.exitCode, 0) << r.err.substr(r.err.size() > 3000 ? r.err.size() - 3000 : 0);
    return r;
}

// Enters a mission with the invulnerability cheat on, so long waits cannot end in the player's death.
std::string Invulnerable(const std::string& mission) {
    // The cheat is switched from inside the mission, and the mission is then entered a second
    // time, so the test's own steps begin in a fresh scene.
    return "scene \"" + mission + "\"\nclick Cheat_Godmode.SwitchGodMode\nscene \"" + mission + "\"\nseconds 0.3\n";
}

TEST(MissionScenario, MissionSevenInBothFormsWinsWithThreeStarsThenContinuesToMissionEight) {
    for (const std::string name : {"Mission 7", "Mission7"}) {
        SCOPED_TRACE(name);
        const auto r = Play("scene \"" + name +
                           "\"\n"
                           "dump\n"
                           "kill 12\n"
                           "frames 1\n"
                           "dump\n"
                           "seconds 0.9\n"
                           "dump\n"
                           "seconds 0.2\n"
                           "dump\n"
                           "seconds 1\n"
                           "dump\n"
                           "press LevelManager.ContinueButtonPressed\n"
                           "seconds 0.5\n"
                           "dump\n");
        // The dumps are the start, the frame after the kills, 0.9, 1.1 and 2.1 seconds later, and
        // the next mission.
        ASSERT_EQ(r.dumps.size(), 6u);
        const json& start = r.dumps[0];
        EXPECT_EQ(start["level"], name);
        EXPECT_EQ(start["mission"]["randomEnimes"], 12);
        EXPECT_EQ(start["mission"]["spawnerGroup"], 6);
        // 220 seconds from the table times the multiplier of 2; the tolerance covers the frames
        // that pass before the dump.
        EXPECT_NEAR(TimeLeft(start), 440.0, 0.5);
        EXPECT_EQ(TextOf(start, "HUD/KillsBox/EnimiesText"), "0 / 12");

        const json& killed = r.dumps[1];
        // Three stars need at least 160 seconds left, so this guards the star flags checked below.
        EXPECT_GT(TimeLeft(killed), 160.0);
        // Despite its name, this counter goes up with the kills.
        EXPECT_EQ(killed["statics"]["LevelManager.EnimesToKill"], 12);
        const json& flags = Level(killed, "Mission 7");
        EXPECT_EQ(flags["star_1"], true);
        EXPECT_EQ(flags["star_2"], true);
        EXPECT_EQ(flags["star_3"], true);
        EXPECT_EQ(flags["completed"], true);
        EXPECT_EQ(Level(killed, "Mission 8")["locked"], false);
        const int gained = killed["variables"]["playerMoneyGained"].get<int>();
        // Each kill pays between 30 and 70, so twelve pay between 360 and 840.
        EXPECT_GE(gained, 12 * 30);
        EXPECT_LE(gained, 12 * 70);

        // Flags, unlock and money are already there one frame after the last kill, but the menu
        // comes about a second later: not yet at 0.9 seconds, up at 1.1. Until then time runs at
        // full speed.
        EXPECT_FALSE(Shown(r.dumps[2], "WonMenu"));
        EXPECT_EQ(r.dumps[2]["timeScale"], 1.0);
        const json& won = r.dumps[3];
        EXPECT_TRUE(Shown(won, "WonMenu"));
        EXPECT_FALSE(Shown(won, "LoseMenu"));
        EXPECT_EQ(won["timeScale"], 0.0);
        EXPECT_EQ(won["statics"]["LevelManager.paused"], true);
        EXPECT_EQ(TextOf(won, "WonMenu/Panel/Rows/KillsValue"), "12");
        EXPECT_EQ(TextOf(won, "WonMenu/Panel/Rows/MoneyValue"), std::to_string(gained));
        // Compares only the last character, which is 7 for both name forms.
        EXPECT_EQ(TextOf(won, "WonMenu/Panel/LevelName").substr(TextOf(won, "WonMenu/Panel/LevelName").size() - 1), "7");
        EXPECT_EQ(TimeLeft(r.dumps[4]), TimeLeft(won));  // frozen

        const json& next = r.dumps[5];
        // Continuing from "Mission7" also leads to the spaced name.
        EXPECT_EQ(next["scene"], "Mission 8");
        EXPECT_EQ(next["level"], "Mission 8");
        // The money gained belongs to one mission and is back at zero on entering the next, in
        // memory and in the stored prefs, while the player's total carries over.
        EXPECT_EQ(next["variables"]["playerMoneyGained"], 0);
        EXPECT_EQ(next["prefs"]["playerMoneyGained"], 0);
        EXPECT_EQ(next["variables"]["playerMoney"], killed["variables"]["playerMoney"]);
        EXPECT_EQ(next["mission"]["randomEnimes"], 13);
        EXPECT_EQ(next["timeScale"], 1.0);
        EXPECT_EQ(Level(next, "Mission 8")["completed"], false);
    }
}

// The last kill lands with the countdown just above or just below a star threshold.
TEST(MissionScenario, StarThresholdsHoldAt160And80SecondsLeft) {
    const std::string prefix = Invulnerable("Mission 7") + "kill 11\ndump\n";
    // A first run measures the countdown after eleven kills. The later runs repeat the same prefix
    // with the same seed, so the wait up to the last kill can be computed from it.
    const auto probe = Play(prefix);
    ASSERT_EQ(probe.dumps.size(), 1u);
    const double after11 = TimeLeft(probe.dumps[0]);
    // The longest countdown aimed at below is 160.25, so this keeps every computed wait positive.
    ASSERT_GT(after11, 170.0);

    struct Case {
        double left, threshold;
        bool above, star2, star3;
    };
    // Each threshold is approached from a quarter of a second above and below. Crossing 160 costs
    // the third star and crossing 80 the second.
    for (const Case& c : {Case{160.25, 160, true, true, true}, Case{159.75, 160, false, true, false},
                          Case{80.25, 80, true, true, false}, Case{79.75, 80, false, false, false}}) {
        SCOPED_TRACE(c.left);
        // The wait is the measured countdown minus the wanted one: if 439 seconds were left after
        // eleven kills, reaching 160.25 would take 278.75.
        const auto r = Play(prefix + "seconds " + std::to_string(after11 - c.left) + "\ndump\nkill 1\nseconds 0.1\ndump\n");
        ASSERT_EQ(r.dumps.size(), 3u);
        // The winning frame takes one more step off the countdown before the check.
        const double atWin = TimeLeft(r.dumps[1]) - 1.0 / 60.0;
        // The tolerance of 0.15 is smaller than the 0.25 distance to the threshold, so whole-frame
        // rounding cannot move a case to the other side.
        EXPECT_NEAR(atWin, c.left, 0.15);
        // Asserted, because the star expectations mean something only on the intended side of the
        // threshold.
        ASSERT_EQ(atWin >= c.threshold, c.above);
        const json& flags = Level(r.dumps[2], "Mission 7");
        EXPECT_EQ(flags["completed"], true);
        EXPECT_EQ(flags["star_1"], true);
        EXPECT_EQ(flags["star_2"], c.star2);
        EXPECT_EQ(flags["star_3"], c.star3);
    }
}

TEST(MissionScenario, RunningOutOfTimeShowsTheNoticeAndTheLostMenuWithZeroTime) {
    // Mission 1 starts with 120 times 2, so 240 seconds. After the 0.3 of the prefix and these
    // 239, about 0.7 are left at the first dump, and the next 1.2 seconds run past zero.
    const auto r = Play(Invulnerable("Mission 1") + "seconds 239\ndump\nseconds 1.2\ndump\nseconds 1\ndump\n");
    ASSERT_EQ(r.dumps.size(), 3u);
    EXPECT_GT(TimeLeft(r.dumps[0]), 0.0);
    EXPECT_FALSE(Shown(r.dumps[0], "LoseMenu"));
    const json& lost = r.dumps[2];
    // The countdown itself ends below zero, while the menu row shows a plain "0 : 0", written with
    // spaces unlike the HUD clock.
    EXPECT_LT(TimeLeft(lost), 0.0);
    EXPECT_TRUE(Shown(lost, "LoseMenu"));
    EXPECT_TRUE(Shown(lost, "OutOfTime"));
    EXPECT_FALSE(Shown(lost, "WonMenu"));
    EXPECT_EQ(lost["timeScale"], 0.0);
    EXPECT_EQ(TextOf(lost, "LoseMenu/Panel/Rows/TimeValue"), "0 : 0");
    // Losing leaves the mission uncompleted.
    EXPECT_EQ(Level(lost, "Mission 1")["completed"], false);
}

TEST(MissionScenario, ThePlayersDeathShowsTheLostMenuWithoutTheNoticeAndFreezes) {
    // The dumps fall 0.5, 2 and 3 seconds after the fatal damage: before the lost menu, with it
    // up, and later to prove the freeze.
    const auto r = Play("scene \"Mission 3\"\nseconds 0.5\ndamage-player 1000\nseconds 0.5\ndump\nseconds 1.5\ndump\n"
                       "seconds 1\ndump\n");
    ASSERT_EQ(r.dumps.size(), 3u);
    EXPECT_FALSE(Shown(r.dumps[0], "LoseMenu"));
    const json& dead = r.dumps[1];
    EXPECT_TRUE(Shown(dead, "LoseMenu"));
    // The notice is what tells the two ways of losing apart; here there is still time on the
    // clock.
    EXPECT_FALSE(Shown(dead, "OutOfTime"));
    EXPECT_EQ(dead["timeScale"], 0.0);
    EXPECT_EQ(dead["statics"]["LevelManager.paused"], true);
    EXPECT_GT(TimeLeft(dead), 0.0);
    // Exact equality is right for a frozen clock, since not one step may be taken off.
    EXPECT_EQ(TimeLeft(r.dumps[2]), TimeLeft(dead));
}

TEST(MissionScenario, EachKillPaysIntoBothMoneyFieldsStoredAtOnce) {
    std::string script = "pref int playerMoney 100\npref int savedVariable 1\nscene \"Mission 9\"\ndump\n";
    // Mission 9 asks for 14 enemies, so six kills never end it and each reward can be seen alone.
    for (int i = 0; i < 6; ++i) script += "kill 1\ndump\n";
    const auto r = Play(script);
    ASSERT_EQ(r.dumps.size(), 7u);
    for (std::size_t i = 1; i < r.dumps.size(); ++i) {
        const json& before = r.dumps[i - 1];
        const json& after = r.dumps[i];
        // The reward is random, so it is taken as the difference between neighbouring dumps. The
        // same amount must then appear in the mission's gain and in the controller's own field.
        const int reward = after["variables"]["playerMoney"].get<int>() - before["variables"]["playerMoney"].get<int>();
        EXPECT_GE(reward, 30);
        EXPECT_LE(reward, 70);
        EXPECT_EQ(after["variables"]["playerMoneyGained"].get<int>() - before["variables"]["playerMoneyGained"].get<int>(),
                  reward);
        EXPECT_EQ(after["statics"]["LevelManager.moneyGainedText"], reward);
        // No scene change or exit lies between the kill and the dump, so equal values mean that
        // the kill itself wrote the prefs.
        EXPECT_EQ(after["prefs"]["playerMoney"], after["variables"]["playerMoney"]);
        EXPECT_EQ(after["prefs"]["playerMoneyGained"], after["variables"]["playerMoneyGained"]);
        EXPECT_EQ(after["statics"]["LevelManager.EnimesToKill"], static_cast<int>(i));
    }
    EXPECT_TRUE(Shown(r.dumps[1], "EnemyKilled_PopUp"));
}

TEST(MissionScenario, AHeadHitCountsOncePerHeadAndNeverForAnExplosion) {
    const auto r = Play("scene \"Mission 9\"\nkill 1 head\ndump\nkill 1 head explosion\ndump\nkill 1\ndump\n"
                       "kill 1 head other\ndump\nseconds 0.1\ndump\n");
    ASSERT_EQ(r.dumps.size(), 5u);
    // Only the first kill raises the head count. The explosion, the plain kill and the last
    // variant leave it at 1 while the kill count climbs to 4.
    EXPECT_EQ(r.dumps[0]["statics"]["LevelManager.HeadShots"], 1);
    EXPECT_EQ(r.dumps[0]["statics"]["LevelManager.EnimesToKill"], 1);
    EXPECT_TRUE(Shown(r.dumps[0], "HeadShotPopUP"));
    EXPECT_EQ(r.dumps[1]["statics"]["LevelManager.HeadShots"], 1);
    EXPECT_EQ(r.dumps[1]["statics"]["LevelManager.EnimesToKill"], 2);
    EXPECT_EQ(r.dumps[2]["statics"]["LevelManager.HeadShots"], 1);
    EXPECT_EQ(r.dumps[3]["statics"]["LevelManager.HeadShots"], 1);
    EXPECT_EQ(r.dumps[3]["statics"]["LevelManager.EnimesToKill"], 4);
    // Read again after 0.1 seconds, so that a head shot counted late would show.
    EXPECT_EQ(r.dumps[4]["statics"]["LevelManager.HeadShots"], 1);
}

TEST(MissionScenario, ThePlayerHoldsTheStoredEquipSetPointTwoSecondsIn) {
    const auto r = Play("pref int MP5 0\npref int Knife 1\npref int Sniper 1\nscene \"Mission 2\"\nseconds 0.3\ndump\n");
    ASSERT_EQ(r.dumps.size(), 1u);
    const json& p = r.dumps[0]["player"];
    std::vector<int> guns;
    // Only weapon numbers up to 8 are compared, because the equip set lies in that range: Knife is
    // 2, Pistol 3, MP5 5, AK48 6 and Sniper 8. Anything else the player carries is left out.
    for (const json& w : p["weapons"])
        if (w.get<int>() <= 8) guns.push_back(w.get<int>());
    EXPECT_EQ(guns, (std::vector<int>{2, 8}));
    EXPECT_EQ(p["current"], 8);  // the Sniper pick-up runs last
    // The signs mirror the set (their panel is closed, so only their own flags tell).
    EXPECT_EQ(FindObject(r.dumps[0], "InventoryPanal/Panel/Gun Knife/Equiped Knife")["active"], true);
    EXPECT_EQ(FindObject(r.dumps[0], "InventoryPanal/Panel/Gun Sniper/Equiped Sniper")["active"], true);
    EXPECT_EQ(FindObject(r.dumps[0], "InventoryPanal/Panel/Gun MP5/Equiped MP5")["active"], false);
}

TEST(MissionScenario, EmptyStoreGivesTheMp5AloneAndApplyStoresTheSixKeys) {
    // Button indices are not weapon numbers: 3 is the AK48, 1 the Pistol and 0 the MP5. The MP5 is
    // taken off last, because the last remaining sign cannot be removed. The refresh then applies
    // the chosen set, and the cancel button closes the panel.
    const auto r = Play("scene \"Mission 2\"\nseconds 0.3\ndump\n"
                       "press LevelManager.InventoryButtonPressed\n"
                       "press WeaponEquipManager.EquipUniversalButton(3)\n"
                       "press WeaponEquipManager.EquipUniversalButton(1)\n"
                       "press WeaponEquipManager.EquipUniversalButton(0)\n"
                       "press WeaponEquipManager.RefreshWeaponInventory\n"
                       "press LevelManager.CanalButtonPressed\n"
                       "seconds 0.5\ndump\n"
                       "press WeaponEquipManager.SwitchWeapon(true)\nseconds 1\ndump\n"
                       "press WeaponEquipManager.SwitchWeapon(true)\nseconds 1\ndump\n");
    ASSERT_EQ(r.dumps.size(), 4u);
    auto guns = [](const json& d) {
        std::vector<int> g;
        for (const json& w : d["player"]["weapons"])
            if (w.get<int>() <= 8) g.push_back(w.get<int>());
        return g;
    };
    // An empty store falls back to the MP5 alone.
    EXPECT_EQ(guns(r.dumps[0]), (std::vector<int>{5}));
    const json& applied = r.dumps[1];
    EXPECT_EQ(guns(applied), (std::vector<int>{3, 6}));
    const json& prefs = applied["prefs"];
    // Weapons that are not chosen are written as 0, so all six keys exist afterwards.
    EXPECT_EQ(prefs["MP5"], 0);
    EXPECT_EQ(prefs["Pistol"], 1);
    EXPECT_EQ(prefs["Knife"], 0);
    EXPECT_EQ(prefs["AK48"], 1);
    EXPECT_EQ(prefs["M16"], 0);
    EXPECT_EQ(prefs["Sniper"], 0);
    EXPECT_FALSE(Shown(applied, "InventoryPanal"));
    EXPECT_EQ(applied["timeScale"], 1.0);
    // Switching right from the AK48 (6) wraps past 8 to the pistol (3), then back to 6.
    EXPECT_EQ(applied["player"]["current"], 6);
    EXPECT_EQ(r.dumps[2]["player"]["current"], 3);
    EXPECT_EQ(r.dumps[3]["player"]["current"], 6);
    EXPECT_TRUE(r.Logged("Switch Weapon"));
}

TEST(MissionScenario, HealthPackHealsOnceAndGrenadesAreToppedUpAndSpent) {
    // The first two dumps, at 0.5 and 1.2 seconds, enclose the moment when the stored grenades
    // reach the player: ammo is 0 in the first and 3 in the second.
    const auto r = Play("pref int totalHealthPacks 1\npref int totalGernades 3\npref int savedVariable 1\n"
                       "scene \"Mission 2\"\nseconds 0.5\ndump\nseconds 0.7\ndump\n"
                       "damage-player 60\nframes 1\ndump\n"
                       "press HealthButton_Script.addhealth\nframes 1\ndump\n"
                       "press WeaponEquipManager.ThrowGrenade\nseconds 4\ndump\n");
    ASSERT_EQ(r.dumps.size(), 5u);
    EXPECT_EQ(r.dumps[0]["player"]["grenadeAmmo"], 0);
    EXPECT_EQ(r.dumps[1]["player"]["grenadeAmmo"], 3);
    EXPECT_EQ(TextOf(r.dumps[1], "HUD/RemainingGrenades"), "3");
    const json& hurt = r.dumps[2];
    // Only a loss is asserted, not its size; that is enough to make the health button usable.
    EXPECT_LT(hurt["player"]["hitPoints"].get<double>(), 100.0);
    EXPECT_EQ(FindObject(hurt, "HUD/HealthButton")["interactable"], true);
    const json& healed = r.dumps[3];
    EXPECT_EQ(healed["player"]["hitPoints"].get<double>(), 100.0);
    // Using the last pack lowers the count in memory and in the prefs at once, and the button
    // locks again.
    EXPECT_EQ(healed["variables"]["totalHealthPacks"], 0);
    EXPECT_EQ(healed["prefs"]["totalHealthPacks"], 0);
    EXPECT_EQ(FindObject(healed, "HUD/HealthButton")["interactable"], false);
    EXPECT_EQ(TextOf(healed, "HUD/RemainingHealthPacks"), "0");
    const json& thrown = r.dumps[4];
    // A throw has to lower the stored stock, the player's ammo and the HUD text together, from 3
    // to 2.
    EXPECT_EQ(thrown["variables"]["totalGernades"], 2);
    EXPECT_EQ(thrown["prefs"]["totalGernades"], 2);
    EXPECT_EQ(thrown["player"]["grenadeAmmo"], 2);
    EXPECT_EQ(TextOf(thrown, "HUD/RemainingGrenades"), "2");
}

TEST(MissionScenario, AHealthPackCannotBeTappedWithoutOne) {
    test::RunOptions options;
    // Calls RunScript directly because Play expects exit code 0. The damage brings the player
    // below 100 points, so the lack of a pack is the only thing that blocks the button.
    const auto r = RunScript("pref int totalHealthPacks 0\npref int savedVariable 1\nscene \"Mission 2\"\n"
                             "damage-player 50\nframes 1\npress HealthButton_Script.addhealth\n",
                             options);
    // A press that the game does not accept ends the script with exit code 3.
    EXPECT_EQ(r.exitCode, 3);
}

TEST(MissionScenario, BackKeyFollowsTheGameplayRules) {
    const auto r = Play("scene \"Mission 4\"\nseconds 0.5\n"
                       "back\nframes 1\ndump\n"                          // nothing open: pause
                       "back\nframes 1\ndump\nseconds 0.2\ndump\n"       // pause open: resume
                       "press LevelManager.InventoryButtonPressed\n"
                       "press LevelManager.PauseButtonClicked\n"
                       "back\nframes 1\nseconds 0.2\ndump\n"             // inventory over pause: cancel
                       "press LevelManager.ResumeButtonPressed\nseconds 0.2\n"
                       "kill 8\nseconds 1.5\ndump\n"                      // won menu up
                       "app-pause\ndump\napp-resume\nframes 2\ndump\n"   // the app's pause notice
                       "back\nseconds 0.3\ndump\n");                     // won menu: to the main menu
    // One dump for each step of the script, in the order of its lines; the indices below depend on
    // that.
    ASSERT_EQ(r.dumps.size(), 8u);
    EXPECT_TRUE(Shown(r.dumps[0], "PauseMenu"));
    EXPECT_EQ(r.dumps[0]["timeScale"], 0.0);
    // Time runs again one frame after the back key, while the hidden menu is checked only 0.2
    // seconds later.
    EXPECT_EQ(r.dumps[1]["timeScale"], 1.0);
    EXPECT_FALSE(Shown(r.dumps[2], "PauseMenu"));
    // With the inventory over the pause menu, the back key closes the inventory first and leaves
    // the pause menu open.
    EXPECT_FALSE(Shown(r.dumps[3], "InventoryPanal"));
    EXPECT_TRUE(Shown(r.dumps[3], "PauseMenu"));
    EXPECT_EQ(r.dumps[3]["timeScale"], 1.0);
    EXPECT_TRUE(Shown(r.dumps[4], "WonMenu"));
    EXPECT_FALSE(Shown(r.dumps[4], "PauseMenu"));
    EXPECT_EQ(r.dumps[4]["timeScale"], 0.0);
    // The app's pause notice opens the pause menu even over the won menu, and resuming the app
    // does not close it.
    EXPECT_TRUE(Shown(r.dumps[5], "PauseMenu"));
    EXPECT_TRUE(Shown(r.dumps[5], "WonMenu"));
    EXPECT_EQ(r.dumps[5]["timeScale"], 0.0);
    EXPECT_TRUE(Shown(r.dumps[6], "PauseMenu"));
    // The won and pause menus were both open here, and the won menu decides: the back key leaves
    // for the main menu instead of resuming.
    EXPECT_EQ(r.dumps[7]["scene"], "MainMenu");
}

TEST(MissionScenario, PauseNoticeFreezesTheCountdown) {
    const auto r = Play("scene \"Mission 4\"\nseconds 0.5\napp-pause\ndump\nseconds 2\ndump\n");
    ASSERT_EQ(r.dumps.size(), 2u);
    EXPECT_TRUE(Shown(r.dumps[0], "PauseMenu"));
    // Two seconds of script time pass between the dumps, yet the countdown must be exactly equal.
    EXPECT_EQ(TimeLeft(r.dumps[0]), TimeLeft(r.dumps[1]));
}

TEST(MissionScenario, BackKeyOnTheLostMenuGoesToTheMainMenu) {
    // The two seconds after the fatal damage let the lost menu come up before the back key is
    // pressed; earlier, the key would meet no open menu.
    const auto r = Play("scene \"Mission 3\"\nseconds 0.5\ndamage-player 1000\nseconds 2\nback\nseconds 0.3\ndump\n");
    ASSERT_EQ(r.dumps.size(), 1u);
    EXPECT_EQ(r.dumps[0]["scene"], "MainMenu");
}

TEST(MissionScenario, ThePlayerOfMissionNStandsAtItsSpawnPoint) {
    // Each mission has its own arena; the spawn point's index follows the mission's number.
    struct Case {
        const char* mission;
        int number, index;
    };
    // The index follows (number - 1) modulo 25, so Mission 26 starts again at 0 and Mission 100
    // ends at 24.
    for (const Case& c : {Case{"Mission 7", 7, 6}, Case{"Mission 26", 26, 0}, Case{"Mission1", 1, 0},
                          Case{"Mission 100", 100, 24}, Case{"Mission 13", 13, 12}}) {
        SCOPED_TRACE(c.mission);
        const auto r = Play(std::string("scene \"") + c.mission + "\"\ndump\n");
        ASSERT_EQ(r.dumps.size(), 1u);
        const json& pos = r.dumps[0]["player"]["position"];
        // The expected point comes from generating the same arena in the test process, so
        // generation must give the same result for the same mission number in both processes.
        const Vec3 point = arena::Generate(c.number).playerSpawns[static_cast<std::size_t>(c.index)];
        // Only x and z are compared; the player's height is left open.
        EXPECT_NEAR(pos[0].get<double>(), point.x, 1e-3);
        EXPECT_NEAR(pos[2].get<double>(), point.z, 1e-3);
    }
}

TEST(MissionScenario, TheLastMissionOffersTheLevelMapInsteadOfContinue) {
    // Mission 100 belongs to group 13 and needs 19 kills.
    const auto r = Play("scene \"Mission 100\"\nkill 19\nseconds 1.5\ndump\n"
                       "press LevelManager.menuButtonPressed\nseconds 0.5\ndump\n");
    ASSERT_EQ(r.dumps.size(), 2u);
    EXPECT_TRUE(Shown(r.dumps[0], "WonMenu"));
    // There is no mission after this one to continue to, so the level map button takes the place
    // of the continue button.
    EXPECT_FALSE(Shown(r.dumps[0], "WonMenu/Panel/ContinueButton"));
    EXPECT_TRUE(Shown(r.dumps[0], "WonMenu/Panel/LevelMapButton"));
    EXPECT_TRUE(r.Logged("Last Level Stuff"));
    EXPECT_EQ(r.dumps[1]["scene"], "LevelMenu");
    EXPECT_EQ(r.dumps[1]["timeScale"], 1.0);  // the level grid set time running again
}

TEST(MissionScenario, HelpedMissionsTopUpTheStocks) {
    const auto r = Play("pref int totalHealthPacks 2\npref int totalGernades 1\npref int savedVariable 1\n"
                       "scene \"Mission 20\"\nframes 2\ndump\n");
    ASSERT_EQ(r.dumps.size(), 1u);
    // Entering this mission adds three to each stock: 2 packs become 5 and 1 grenade becomes 4.
    EXPECT_EQ(r.dumps[0]["variables"]["totalHealthPacks"], 5);
    EXPECT_EQ(r.dumps[0]["variables"]["totalGernades"], 4);
    EXPECT_TRUE(r.Logged("Level helped"));
    EXPECT_TRUE(r.Logged("Current Level Mission 20"));
}

}  // namespace
}  // namespace hm

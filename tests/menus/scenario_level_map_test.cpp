// Scenarios of the level map and the armory, driven through the real binary as a player would.
#include <string>

#include "scenario_helpers.h"

namespace hm::menutest {
namespace {

using test::RunOptions;
using test::RunScript;
using test::TempDir;

using test::In;

// The eight dumps trace one path: map, world 1 before and after its wait, world 2 before and after
// its wait, back on the map, then the exit before and after its wait. The asserts below use the
// dump indices, so adding or moving a dump in the script shifts the later ones.
TEST(LevelMapScenario, WorldsOpenAfterTheirWaitsAndTheWayBackReachesThePlayLayout) {
    // At 60 frames a second the counts bracket the waits. Three frames are 0.05 s, and six more
    // make 9 frames or 0.15 s, so a wait of about 0.1 s is still pending at the first dump and
    // over at the second.
    auto r = RunScript(std::string(kBootToMainMenu) + kOpenLevelMap +
                       "dump\n"
                       "press LevelMenu.World1buttonPressed\nframes 3\ndump\nframes 6\ndump\n"
                       "press LevelMenu.BackButtonPressed2\nframes 9\n"
                       "press LevelMenu.World2buttonPressed\nseconds 1.2\ndump\nseconds 0.5\ndump\n"
                       "press LevelMenu.BackButtonPressed2\nframes 9\ndump\n"
                       "press LevelMenu.BackButtonPressed1\nframes 3\ndump\nframes 9\ndump\n");
    ExpectOk(r);
    // A fatal check, because the lines below index up to dumps[7], and a shorter list would be
    // read past its end.
    ASSERT_EQ(r.dumps.size(), 8u);
    const json& worlds = r.dumps[0];
    EXPECT_EQ(worlds["scene"], "LevelMenu");
    EXPECT_TRUE(Shown(worlds, "MapPanal"));
    EXPECT_FALSE(Shown(worlds, "World1Panal"));
    EXPECT_FALSE(Shown(worlds, "World2Panal"));
    EXPECT_TRUE(Shown(worlds, "backButton1"));
    EXPECT_FALSE(Shown(worlds, "backButton2"));
    EXPECT_EQ(TextOf(worlds, "MoneyText"), "10000");

    EXPECT_FALSE(Shown(r.dumps[1], "World1Panal")) << "0.05 s after the press";
    EXPECT_TRUE(Shown(r.dumps[2], "World1Panal")) << "0.15 s after the press";
    EXPECT_FALSE(Shown(r.dumps[2], "MapPanal"));
    EXPECT_TRUE(Shown(r.dumps[2], "backButton2"));
    EXPECT_FALSE(Shown(r.dumps[2], "backButton1"));

    // World 2 opens much later than world 1: the panel is still hidden at 1.2 s and shown at 1.2 +
    // 0.5 = 1.7 s. Until then the map stays up.
    EXPECT_FALSE(Shown(r.dumps[3], "World2Panal")) << "1.2 s after the press";
    EXPECT_TRUE(Shown(r.dumps[3], "MapPanal"));
    EXPECT_TRUE(Shown(r.dumps[4], "World2Panal")) << "1.7 s after the press";

    EXPECT_TRUE(Shown(r.dumps[5], "MapPanal"));
    // Leaving the level map waits as well. The scene is unchanged 3 frames after the press and has
    // become the main menu after 3 + 9 = 12 frames, or 0.2 s.
    EXPECT_EQ(r.dumps[6]["scene"], "LevelMenu");
    EXPECT_EQ(r.dumps[7]["scene"], "MainMenu");
    // The play layout, not the title layout; the request is consumed.
    EXPECT_TRUE(Shown(r.dumps[7], "WeaponMainMenu"));
    EXPECT_TRUE(Shown(r.dumps[7], "MapPanal"));
    EXPECT_EQ(r.dumps[7]["statics"]["BackButton.enableWeaponShop"], false);
}

TEST(LevelMapScenario, LoadingPanelIsSeenWhileTheLevelMapLoads) {
    // No frame is run between the LevelMenu press and the first dump, so that dump catches the
    // main menu with the loading panel up. A frames command in between could let the scene change
    // first.
    auto r = RunScript(std::string(kBootToMainMenu) +
                       "press MainMenuManager.PlayButtonPressed\npress MainMenuManager.LevelMenu\ndump\n"
                       "seconds 1.0\ndump\n");
    ExpectOk(r);
    EXPECT_EQ(r.dumps[0]["scene"], "MainMenu");
    EXPECT_TRUE(Shown(r.dumps[0], "loadingPanal"));
    EXPECT_EQ(r.dumps[1]["scene"], "LevelMenu");
}

// Both runs use the same directory, so what the first one stores is there when the second one
// boots.
TEST(LevelMapScenario, UnlockAllLevelsUnlocksEveryLevelAndLogsTheCount) {
    TempDir dir;
    auto r = RunScript(std::string(kBootToMainMenu) + kOpenLevelMap + "dump\n" +
                           "press Cheat_UnlockLevels.UnlockAllLevels\nframes 1\ndump\n",
                       In(dir));
    ExpectOk(r);
    const json& before = r.dumps[0]["levels"];
    // Shows that the cheat has something to change: were Mission 2 open from the start, the checks
    // after the press would prove little.
    EXPECT_EQ(before["Mission 2"]["locked"], true);
    const json& after = r.dumps[1]["levels"];
    // The loop below passes without a single check on an empty object, so emptiness has to fail
    // here.
    ASSERT_FALSE(after.empty());
    for (auto it = after.begin(); it != after.end(); ++it) EXPECT_EQ(it.value()["locked"], false) << it.key();
    EXPECT_TRUE(r.Logged("Level Count 102"));
    // Kept by the level service across a restart.
    auto next = RunScript("boot\nseconds 2.5\ndump\n", In(dir));
    ExpectOk(next);
    // The second run never presses the cheat, so an unlocked Mission 100 can only come from what
    // the first run left in the directory.
    EXPECT_EQ(next.Last()["levels"]["Mission 100"]["locked"], false);
}

TEST(LevelMapScenario, BackKeyFollowsTheLevelSelectTable) {
    // The first back leaves the world 2 panel for the map, and the second leaves the scene. The 12
    // frames after the second match the 3 + 9 that the on-screen back button is given in the first
    // scenario.
    auto r = RunScript(std::string(kBootToMainMenu) + kOpenLevelMap +
                       "press LevelMenu.World2buttonPressed\nseconds 1.6\n"
                       "back\nframes 9\ndump\n"
                       "back\nframes 12\ndump\n");
    ExpectOk(r);
    EXPECT_TRUE(Shown(r.dumps[0], "MapPanal"));
    EXPECT_FALSE(Shown(r.dumps[0], "World2Panal"));
    EXPECT_EQ(r.dumps[1]["scene"], "MainMenu");
    EXPECT_TRUE(Shown(r.dumps[1], "WeaponMainMenu"));
}

TEST(LevelMapScenario, FrozenTimeOnArrivalIsRestartedByTheGrids) {
    // A mission can hand over with time stopped; the level map must still reach its worlds screen.
    auto r = RunScript(std::string(kBootToMainMenu) +
                       "scene \"Mission 1\"\nseconds 0.5\n"
                       "press LevelManager.PauseButtonClicked\nframes 1\n"
                       "press LevelManager.menuButtonPressed\nseconds 1.5\ndump\n");
    ExpectOk(r);
    EXPECT_EQ(r.Last()["scene"], "LevelMenu");
    // A time scale of 1.0 shows that the pause did not carry over into the level map.
    EXPECT_EQ(r.Last()["timeScale"], 1.0);
    EXPECT_TRUE(Shown(r.Last(), "MapPanal"));
    EXPECT_FALSE(Shown(r.Last(), "World1Panal"));
}

// Money is set while the level map runs (it does not save the variables), so the main menu's start
// loads it.
std::string WithMoney(int money) {
    // The order matters: the preference is written while LevelMenu runs, and MainMenu is loaded
    // only afterwards, so its start reads the new amount. The text starts with a command of its
    // own, so whatever precedes it must end in a newline. It leaves the armory open, ready for a
    // gun press.
    return "scene LevelMenu\nframes 2\npref int playerMoney " + std::to_string(money) +
           "\nscene MainMenu\nframes 2\npress MainMenuManager.ShopButtonPressed\nframes 2\n";
}

TEST(ArmoryScenario, BuyingAtExactlyThePriceLeavesNothingAndThePurchaseLasts) {
    // The directory carries the purchase from the first program run into the second.
    TempDir dir;
    // Gun 4 costs 3500 (the armory's price list).
    auto r = RunScript(std::string(kBootToMainMenu) + WithMoney(3499) +
                           "press WeaponsMenu.Gun4ButtonPressed\nframes 2\ndump\n" + WithMoney(3500) +
                           "press WeaponsMenu.Gun4ButtonPressed\nframes 2\ndump\n"
                           "press BuyGun4.buyGun\nframes 1\ndump\nframes 8\ndump\n",
                       In(dir));
    ExpectOk(r);
    ASSERT_EQ(r.dumps.size(), 4u);
    // 3499 is one short of the 3500 price, so the button is greyed. The next dump has exactly 3500
    // and the button works, which pins the comparison as "at least the price" and not "more than".
    EXPECT_EQ(Obj(r.dumps[0], "Gun4/BuyButton")["interactable"], false);
    EXPECT_EQ(Obj(r.dumps[1], "Gun4/BuyButton")["interactable"], true);
    // 3500 - 3500 = 0, already visible one frame after the press together with the stored sale
    // mark.
    EXPECT_EQ(r.dumps[2]["variables"]["playerMoney"], 0);
    EXPECT_EQ(Pref(r.dumps[2], "IsGunSold4"), 1);
    EXPECT_EQ(Obj(r.dumps[2], "Gun4/BuyButton")["interactable"], false);
    EXPECT_TRUE(Shown(r.dumps[2], "Gun4/BuyButton")) << "the owned view follows 0.1 s later";
    // This dump comes 1 + 8 = 9 frames after the purchase, about 0.15 s, which is past the 0.1 s
    // delay of the owned view.
    EXPECT_FALSE(Shown(r.dumps[3], "Gun4/BuyButton"));
    EXPECT_TRUE(Shown(r.dumps[3], "Gun4/EquipText"));
    EXPECT_FALSE(Shown(r.dumps[3], "Gun4/PricePanel"));
    EXPECT_FALSE(Shown(r.dumps[3], "Gun4/LockPanal"));

    // A restart of the program: still owned, its equip marker unlocked, gun 3's still locked.
    auto next = RunScript(std::string(kBootToMainMenu) +
                              "press MainMenuManager.ShopButtonPressed\nframes 2\n"
                              "press WeaponsMenu.Gun4ButtonPressed\nframes 2\ndump\n",
                          In(dir));
    ExpectOk(next);
    const json& d = next.Last();
    // A stored balance of zero has to survive as zero. It must not be taken for a missing value
    // and replaced by the starting 10000.
    EXPECT_EQ(d["variables"]["playerMoney"], 0);
    EXPECT_FALSE(Shown(d, "Gun4/BuyButton"));
    EXPECT_TRUE(Shown(d, "Gun4/EquipText"));
    // Active reads the object's own flag, whether or not its parents are on screen, so the marker
    // can be checked without opening the panel it sits in.
    EXPECT_FALSE(Active(d, "GunEquip4/LockImage"));
    EXPECT_EQ(Obj(d, "GunEquip4/GunButton")["interactable"], true);
    // Gun 3 was not bought and serves as the counterpart: a start that unlocked the markers
    // regardless of ownership would fail here.
    EXPECT_TRUE(Active(d, "GunEquip3/LockImage"));
    EXPECT_EQ(Obj(d, "GunEquip3/GunButton")["interactable"], false);
}

TEST(ArmoryScenario, GunTwoIsAlwaysOwned) {
    TempDir dir;
    auto r = RunScript(std::string(kBootToMainMenu) +
                           "press MainMenuManager.ShopButtonPressed\n"
                           "press WeaponsMenu.Gun2ButtonPressed\nframes 2\ndump\n"
                           "pref-delete-all\nscene MainMenu\nframes 2\n"
                           "press MainMenuManager.ShopButtonPressed\n"
                           "press WeaponsMenu.Gun2ButtonPressed\nframes 2\ndump\n",
                       In(dir));
    ExpectOk(r);
    // The first dump comes from a fresh store and the second from after a wipe and a reload of the
    // main menu. Both must meet the same checks, so the sale mark has to be set again without a
    // purchase.
    for (const json& d : r.dumps) {
        EXPECT_EQ(Pref(d, "IsGunSold2"), 1);
        EXPECT_FALSE(Shown(d, "Gun2/BuyButton"));
        EXPECT_TRUE(Shown(d, "Gun2/EquipText"));
        EXPECT_FALSE(Active(d, "GunEquip2/LockImage"));
    }
}

TEST(ArmoryScenario, ConsumablesRaiseTheStocks) {
    TempDir dir;
    // Grenades cost 150, health packs 200.
    auto r = RunScript(std::string(kBootToMainMenu) + WithMoney(3 * 150 + 200 + 100) +
                           "press MainMenuManager.GearsPanalbuttonPressed\n"
                           "press WeaponsMenu.Gear2ButtonPressed\nframes 2\n"
                           "press BuyGear2.buyGear\nframes 1\npress BuyGear2.buyGear\nframes 1\n"
                           "press BuyGear2.buyGear\nframes 1\ndump\n"
                           "press WeaponsMenu.Gear3ButtonPressed\nframes 2\n"
                           "press BuyGear3.buyGear\nframes 1\ndump\n",
                       In(dir));
    ExpectOk(r);
    const json& g = r.dumps[0];
    // The stock starts at 3 on a fresh install, and three purchases of one grenade each make 6.
    EXPECT_EQ(g["variables"]["totalGernades"], 6);
    // The run starts with 3 * 150 + 200 + 100 = 750. Three grenades take 450 and leave 300, and
    // the health pack below takes 200 and leaves 100.
    EXPECT_EQ(g["variables"]["playerMoney"], 300);
    EXPECT_EQ(Pref(g, "IsGearSold2"), 1);
    EXPECT_TRUE(Shown(g, "Gear2/EquipText"));
    // Only the number is looked for, so other wording in the label does not matter.
    EXPECT_NE(TextOf(g, "Gear2/GrenadeCount").find("6"), std::string::npos);
    const json& h = r.dumps[1];
    EXPECT_EQ(h["variables"]["totalHealthPacks"], 4);
    EXPECT_EQ(h["variables"]["playerMoney"], 100);
    // The remaining 100 is below the 200 a health pack costs, so a second one cannot be bought.
    EXPECT_EQ(Obj(h, "Gear3/BuyButton")["interactable"], false);
    EXPECT_NE(TextOf(h, "Gear3/HealthPackCount").find("4"), std::string::npos);

    // The grenade marker unlocks at the next visit; the stocks last.
    auto next = RunScript(std::string(kBootToMainMenu) +
                              "press MainMenuManager.ShopButtonPressed\n"
                              "press MainMenuManager.GearsPanalbuttonPressed\nframes 2\ndump\n",
                          In(dir));
    ExpectOk(next);
    EXPECT_EQ(next.Last()["variables"]["totalGernades"], 6);
    EXPECT_EQ(next.Last()["variables"]["totalHealthPacks"], 4);
    EXPECT_FALSE(Active(next.Last(), "GearEquip2/LockImage"));
    // Gear 1 was not bought in the first run, so its marker stays locked while the grenade marker
    // opens.
    EXPECT_TRUE(Active(next.Last(), "GearEquip1/LockImage"));
}

}  // namespace
}  // namespace hm::menutest

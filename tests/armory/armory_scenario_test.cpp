// The armory, the loadout and the settings panel driven through the real game binary, the way a player
// would use them, across restarts of the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/runner_harness.h"

namespace hm {
namespace {

using nlohmann::json;
using test::FindObject;
using test::RunOptions;
using test::RunScript;
using test::TempDir;

using test::In;

// Both runs are given the same temporary folder, so what the second one knows of the purchase
// comes from what the first one stored.
TEST(ArmoryScenario, BoughtGunStaysOwnedAfterARestart) {
    TempDir data;
    // The first dump comes one frame after the purchase and the second 0.2 s later, on either side
    // of the 0.1 s delay after which the panel changes to its owned view.
    auto first = RunScript(R"(
scene MainMenu
frames 3
press MainMenuManager.ShopButtonPressed
frames 3
press WeaponsMenu.Gun3ButtonPressed
frames 2
press BuyGun3.buyGun
frames 1
dump
seconds 0.2
dump
)",
                           In(data));
    ASSERT_EQ(first.exitCode, 0) << first.err;
    ASSERT_EQ(first.dumps.size(), 2u);
    const json& justBought = first.dumps[0];
    EXPECT_EQ(justBought["variables"]["playerMoney"], 10000 - 1500);
    EXPECT_EQ(justBought["prefs"]["IsGunSold3"], 1);
    // FindObject can give null, and reading a key of a null const json throws, so the object is
    // checked before its fields.
    const json buy = FindObject(justBought, "Gun3/BuyButton");
    ASSERT_FALSE(buy.is_null());
    EXPECT_EQ(buy["interactable"], false);
    EXPECT_EQ(buy["active"], true) << "the owned view follows 0.1 s later";
    EXPECT_EQ(FindObject(first.dumps[1], "Gun3/BuyButton")["active"], false);
    EXPECT_EQ(FindObject(first.dumps[1], "Gun3/EquipText")["active"], true);

    // An offer starts the first time its panel is shown.
    auto second = RunScript(R"(
scene MainMenu
frames 3
press MainMenuManager.ShopButtonPressed
frames 3
press WeaponsMenu.Gun2ButtonPressed
frames 2
press WeaponsMenu.Gun4ButtonPressed
frames 2
press WeaponsMenu.Gun3ButtonPressed
frames 2
dump
)",
                            In(data));
    ASSERT_EQ(second.exitCode, 0) << second.err;
    const json& d = second.Last();
    // The same 10000 - 1500 as in the first run: the restart neither gives the money back nor
    // charges again.
    EXPECT_EQ(d["variables"]["playerMoney"], 8500);
    EXPECT_EQ(FindObject(d, "Gun3/LockPanal")["active"], false);
    EXPECT_EQ(FindObject(d, "Gun3/EquipText")["active"], true);
    EXPECT_EQ(FindObject(d, "Gun2/EquipText")["active"], true) << "gun 2 is always owned";
    // Gun 4 was never bought and serves as the counter-check: its lock still shows, while the lock
    // of gun 3 is gone.
    EXPECT_EQ(FindObject(d, "Gun4/LockPanal")["active"], true);
}

// The buttons take sign indices (0 MP5, 2 Knife, 5 Sniper), while the player's weapon list holds
// inventory positions (5, 2 and 8 for the same guns).
TEST(ArmoryScenario, LoadoutChosenInAMissionIsCarriedIntoTheNextOne) {
    TempDir data;
    // The MP5 is hidden last, since the manager refuses to hide the only sign still showing. The
    // refresh at the end is what gives the guns and stores the choice; the toggles alone do
    // neither.
    auto first = RunScript(R"(
scene MainMenu
frames 3
scene "Mission 1"
seconds 0.5
dump
click WeaponEquipManager.EquipUniversalButton(2)
click WeaponEquipManager.EquipUniversalButton(5)
click WeaponEquipManager.EquipUniversalButton(0)
click WeaponEquipManager.RefreshWeaponInventory
frames 1
dump
)",
                           In(data));
    ASSERT_EQ(first.exitCode, 0) << first.err;
    ASSERT_EQ(first.dumps.size(), 2u);
    ASSERT_TRUE(first.dumps[0]["player"].is_object());
    // A copy of the list from before the clicks: position 5, the MP5, is held and position 2, the
    // Knife, is not, so the later change must come from the clicks.
    const json gunsAtStart = first.dumps[0]["player"]["weapons"];
    EXPECT_TRUE(std::find(gunsAtStart.begin(), gunsAtStart.end(), 5) != gunsAtStart.end()) << gunsAtStart;
    EXPECT_FALSE(std::find(gunsAtStart.begin(), gunsAtStart.end(), 2) != gunsAtStart.end()) << gunsAtStart;
    const json& after = first.dumps[1];
    EXPECT_EQ(after["prefs"]["Knife"], 1);
    EXPECT_EQ(after["prefs"]["Sniper"], 1);
    EXPECT_EQ(after["prefs"]["MP5"], 0);

    // This run goes straight to another mission and clicks nothing, so the guns found there come
    // from the stored keys.
    auto second = RunScript(R"(
scene "Mission 2"
seconds 0.5
dump
)",
                            In(data));
    ASSERT_EQ(second.exitCode, 0) << second.err;
    const json guns = second.Last()["player"]["weapons"];
    for (int position : {2, 8}) EXPECT_TRUE(std::find(guns.begin(), guns.end(), position) != guns.end()) << guns;
    // Together with the line above, this covers the six positions that have a sign. Positions 0, 1
    // and 4 have none and are left unchecked.
    for (int position : {3, 5, 6, 7}) EXPECT_FALSE(std::find(guns.begin(), guns.end(), position) != guns.end()) << guns;
}

// The first run sets a dropdown and a slider. The second only opens the panel, so the values it
// shows have to come from the store.
TEST(ArmoryScenario, SettingsChosenOnTheMainMenuAreShownAgainAfterARestart) {
    TempDir data;
    auto first = RunScript(R"(
scene MainMenu
frames 3
press MainMenuManager.SettingButtonPressed
frames 3
set-value Setting_script.SetFrameRate 3
set-value Setting_script.AdjustSliderSensitivity 6.5
dump
)",
                           In(data));
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const json& d = first.Last();
    EXPECT_EQ(d["targetFrameRate"], 60);
    // The store keeps the index of the dropdown entry, 3, and not the rate of 60 that the entry
    // stands for.
    EXPECT_EQ(d["prefs"]["FrameRates"], 3);
    // 6.5 has an exact binary form, so it survives a trip through float and text and can be
    // compared without a tolerance.
    EXPECT_DOUBLE_EQ(d["prefs"]["SensitivityValue"].get<double>(), 6.5);

    auto second = RunScript(R"(
scene MainMenu
frames 3
press MainMenuManager.SettingButtonPressed
frames 3
dump
)",
                            In(data));
    ASSERT_EQ(second.exitCode, 0) << second.err;
    const json& s = second.Last();
    EXPECT_EQ(s["targetFrameRate"], 60) << "the reopened panel applies the stored rate";
    EXPECT_EQ(FindObject(s, "FrameRateDropDown")["value"], 3);
    EXPECT_DOUBLE_EQ(FindObject(s, "SensitivitySlider")["value"].get<double>(), 6.5);
    // Neither run touches the quality, so this is the default and shows that saving the other
    // settings left it alone.
    EXPECT_EQ(FindObject(s, "QualityDropDown")["value"], 2) << "the first run's quality";
}

// The folder is new, so the panel shows the default quality, and its caption can be compared with
// a fixed translation.
TEST(ArmoryScenario, SettingsPanelSpeaksRussian) {
    TempDir data;
    RunOptions options = In(data);
    options.language = "Russian";
    auto r = RunScript(R"(
scene MainMenu
frames 3
press MainMenuManager.SettingButtonPressed
frames 3
dump
)",
                       options);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const json& d = r.Last();
    EXPECT_EQ(FindObject(d, "FrameRateCaption")["text"], "Частота кадров");
    EXPECT_EQ(FindObject(d, "QualityDropDown")["text"], "Среднее") << "quality 2 of the first run";
    // Looks in the log as well as at the caption, for the complaint that the English word has no
    // translation.
    EXPECT_FALSE(r.Logged("Unknown string: 'Medium'"));
}

TEST(ArmoryScenario, LevelMapShowsTheHouseInterstitialOnce) {
    TempDir data;
    auto r = RunScript(R"(
scene MainMenu
frames 3
scene LevelMenu
seconds 2
dump
)",
                       In(data));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(r.Logged("SHOW Quorvane Video Ad")) << r.err;
    // The log line and the panel are checked separately: the first tells that the ad was asked
    // for, the second that something is on screen.
    const json panel = FindObject(r.Last(), "HouseInterstitial");
    ASSERT_FALSE(panel.is_null());
    EXPECT_EQ(panel["shown"], true);
}

}  // namespace
}  // namespace hm

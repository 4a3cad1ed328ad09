// The weapon equip manager against a real player made from the kit's "FPS Main_Player" template.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "armory/EngineScene.h"
#include "armory/WeaponEquipManager.h"
#include "platform/fpskit.h"
#include "platform/prefs.h"
#include "platform/resources.h"
#include "platform/scene.h"

namespace hm {
namespace {

using componenttest::EngineScene;

// Inventory positions in the order of the signs, which is also the order of the WeaponsEnum
// values: index 0, the MP5, sits at position 5, and index 5, the Sniper, at position 8. Tests
// compare signs by index and held guns by position.
constexpr std::array<int, 6> kPositions{5, 3, 2, 6, 7, 8};  // MP5, Pistol, Knife, AK48, M16, Sniper
// Runs parallel to kPositions, so the two must be reordered together. The names are also the keys
// under which the manager stores the set, as the refresh test checks.
constexpr std::array<const char*, 6> kNames{"MP5", "Pistol", "Knife", "AK48", "M16", "Sniper"};

// Builds a small scene around one manager and offers two views of the outcome: Held() for the guns
// the player has and Signs() for what the panel shows. Many tests compare both, because toggling a
// sign changes the second and leaves the first alone until a refresh.
class EquipManagerTest : public EngineScene {
protected:
    // The base SetUp comes first because it starts the engine. The templates are registered only
    // when the player's is not there yet.
    void SetUp() override {
        EngineScene::SetUp();
        if (!Resources::LoadTemplate("FPS Main_Player")) RegisterKitTemplates();
    }

    // The mission's parts: the player, a row of six signs (authored hidden) and six pickups.
    void Build(bool withPlayer = true) {
        // The builder runs inside Load, which also steps one frame, so `manager` is set and 1/60 s
        // has passed when Build returns. Stored keys that the import should see are best set
        // before Build.
        Load([this, withPlayer] {
            if (withPlayer) {
                const ObjectTemplate* tmpl = Resources::LoadTemplate("FPS Main_Player");
                ASSERT_NE(tmpl, nullptr);
                Instantiate(*tmpl, Vec3{0, 1, 0}, Vec3{});
            }
            GameObject* ui = CreateObject("InventoryPanel");
            manager = ui->AddComponent<WeaponEquipManager>();
            // Sign and pickup number i must stand for the same gun, since the manager is handed
            // two plain lists with nothing but the index to link them.
            for (int i = 0; i < 6; ++i) {
                GameObject* sign = CreateObject(std::string("Equip_") + kNames[static_cast<std::size_t>(i)], ui);
                sign->SetActive(false);
                manager->weaponEquip_txt.push_back(sign);
                auto* pickup = CreateObject(std::string("Pickup_") + kNames[static_cast<std::size_t>(i)])
                                   ->AddComponent<WeaponPickup>();
                pickup->weaponPosition = kPositions[static_cast<std::size_t>(i)];
                // Keeps the pickup after use, as a test can give the same gun more than once: at
                // the import, then again at a refresh.
                pickup->removeOnUse = false;
                manager->weaponPickup_button.push_back(pickup);
            }
        });
    }

    // Reaches the inventory by way of the main camera's CameraControl and gives null when either
    // is absent, as in the scene without a player.
    PlayerWeapons* Inventory() const {
        GameObject* cam = MainCamera();
        if (!cam) return nullptr;
        auto* control = cam->GetComponent<CameraControl>();
        return control ? control->weapons() : nullptr;
    }

    // The positions 0..8 whose weapon the player has.
    std::vector<int> Held() const {
        // Positions come out in rising order, so expected lists must be written that way too:
        // Knife and Sniper are {2, 8}. Without an inventory the list is empty, and a position with
        // no weapon is skipped.
        std::vector<int> held;
        PlayerWeapons* inv = Inventory();
        if (!inv) return held;
        for (int p = 0; p <= 8; ++p)
            if (WeaponBehavior* w = inv->WeaponAt(p); w && w->haveWeapon) held.push_back(p);
        return held;
    }

    // Reads each sign's own active flag, in sign order. It uses `manager`, so Build has to come
    // first.
    std::vector<bool> Signs() const {
        std::vector<bool> s;
        for (GameObject* o : manager->weaponEquip_txt) s.push_back(o->activeSelf());
        return s;
    }

    WeaponEquipManager* manager = nullptr;
};

TEST_F(EquipManagerTest, TheKitPlayerHasAnInventoryForTheManager) {
    Build();
    Frames(1);
    PlayerWeapons* inv = Inventory();
    ASSERT_NE(inv, nullptr) << "the player template's main camera leads to no weapon inventory";
    // Positions run up to 8, so the order needs at least nine entries for WeaponAt to reach the
    // Sniper.
    ASSERT_GE(inv->weaponOrder.size(), 9u);
}

// Only two frames, about 0.03 s, have run at the first check, well short of the 0.2 s delay. The
// next 0.25 s carries the scene past it.
TEST_F(EquipManagerTest, EmptyStoreGivesTheMp5AloneAfterTheImport) {
    Build();
    Frames(1);
    EXPECT_EQ(Signs(), std::vector<bool>(6, false)) << "nothing happens before 0.2 s";
    Seconds(0.25f);
    EXPECT_EQ(Signs(), (std::vector<bool>{true, false, false, false, false, false}));
    EXPECT_EQ(Held(), (std::vector<int>{5}));
    // The MP5 is a default used for a missing key. Leaving the key unwritten keeps an untouched
    // store apart from one where the player chose the MP5.
    EXPECT_FALSE(PlayerPrefs::HasKey("MP5")) << "the import does not save";
}

TEST_F(EquipManagerTest, ImportAppliesTheStoredSet) {
    // An explicit 0 differs from a missing key: it turns the default MP5 off. The Pistol and the
    // AK48, signs 1 and 3, then show up as positions 3 and 6.
    PlayerPrefs::SetInt("MP5", 0);
    PlayerPrefs::SetInt("Pistol", 1);
    PlayerPrefs::SetInt("AK48", 1);
    Build();
    Seconds(0.3f);
    EXPECT_EQ(Signs(), (std::vector<bool>{false, true, false, true, false, false}));
    EXPECT_EQ(Held(), (std::vector<int>{3, 6}));
    EXPECT_EQ(manager->equipedSet(), (std::array<bool, 6>{false, true, false, true, false, false}));
}

// Follows the two steps of a change: the buttons alter only the signs, then the refresh makes the
// guns and the store match them. The checks between the steps would catch a button that did the
// work of the refresh.
TEST_F(EquipManagerTest, KnifeAndSniperRefreshGivesThoseGunsAndStoresTheSixKeys) {
    Build();
    Seconds(0.3f);
    manager->EquipUniversalButton(2);  // show Knife
    manager->EquipUniversalButton(5);  // show Sniper
    manager->EquipUniversalButton(0);  // hide MP5
    EXPECT_EQ(Held(), (std::vector<int>{5})) << "toggling signs does not touch the player's weapons";
    EXPECT_FALSE(PlayerPrefs::HasKey("Knife")) << "nor the store";
    manager->RefreshWeaponInventory();
    EXPECT_EQ(Held(), (std::vector<int>{2, 8}));
    EXPECT_EQ(Signs(), (std::vector<bool>{false, false, true, false, false, true}));
    // Guns that are off are stored as 0 and not left out. The fallback of -1 below keeps a missing
    // key from passing for such a 0.
    const std::array<int, 6> stored{0, 0, 1, 0, 0, 1};
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_TRUE(PlayerPrefs::HasKey(kNames[i])) << kNames[i];
        EXPECT_EQ(PlayerPrefs::GetInt(kNames[i], -1), stored[i]) << kNames[i];
    }
    // Selecting a weapon takes time after the pickups have run, so the test waits before it reads
    // the current one.
    Seconds(2.0f);
    EXPECT_EQ(Inventory()->currentWeapon, 8) << "the Sniper pick-up runs last, so it is selected";
    for (const char* name : {"Change Knife", "Change Sniper", "Change MP5"}) EXPECT_TRUE(Logged(LogLevel::Info, name));
}

// Changes the store behind the manager's back, then asks for a second import. The result is the
// M16 alone at position 7, so the import also takes away guns that are no longer in the set.
TEST_F(EquipManagerTest, LoadGunsImportsTheStoredSetAgain) {
    Build();
    Seconds(0.3f);
    ASSERT_EQ(Held(), (std::vector<int>{5}));
    PlayerPrefs::SetInt("MP5", 0);
    PlayerPrefs::SetInt("M16", 1);
    manager->LoadGuns();
    EXPECT_EQ(Held(), (std::vector<int>{5})) << "the import waits 0.2 s";
    Seconds(0.25f);
    EXPECT_EQ(Held(), (std::vector<int>{7}));
    EXPECT_EQ(Signs(), (std::vector<bool>{false, false, false, false, true, false}));
}

TEST_F(EquipManagerTest, TheLastShownSignCannotBeHidden) {
    Build();
    Seconds(0.3f);
    // With one sign left the button must be refused. Once the Pistol is shown as well, the count
    // is 2 and the same button hides the MP5.
    ASSERT_EQ(manager->CountWeaponEquiped(), 1);
    manager->EquipUniversalButton(0);
    EXPECT_EQ(Signs(), (std::vector<bool>{true, false, false, false, false, false}));
    EXPECT_EQ(LogCount("Change MP5"), 1) << "the log line is written even when nothing changes";
    manager->EquipUniversalButton(1);
    EXPECT_EQ(manager->CountWeaponEquiped(), 2);
    manager->EquipUniversalButton(0);
    EXPECT_EQ(Signs(), (std::vector<bool>{false, true, false, false, false, false}));
    // All six may be equipped.
    for (int i = 0; i < 6; ++i)
        if (i != 1) manager->EquipUniversalButton(i);
    EXPECT_EQ(manager->CountWeaponEquiped(), 6);
}

TEST_F(EquipManagerTest, CheckAnyWeaponEquipedFindsTheFirstOtherSign) {
    Build();
    Seconds(0.3f);
    // Starts at a value the call is not expected to give, so the Knife seen below proves that the
    // out parameter is written even when the answer is false.
    WeaponsEnum nearest = WeaponsEnum::Sniper;
    EXPECT_FALSE(manager->CheckAnyWeaponEquiped(WeaponsEnum::MP5, nearest));
    EXPECT_EQ(nearest, WeaponsEnum::Knife);

    // The M16 is shown before the AK48 on purpose: the search still finds the AK48, so it goes by
    // index (3 before 4) and not by the order of the clicks. Leaving out the AK48 itself gives the
    // MP5 at index 0.
    manager->EquipUniversalButton(4);  // M16
    manager->EquipUniversalButton(3);  // AK48
    EXPECT_TRUE(manager->CheckAnyWeaponEquiped(WeaponsEnum::MP5, nearest));
    EXPECT_EQ(nearest, WeaponsEnum::AK48);
    EXPECT_TRUE(manager->CheckAnyWeaponEquiped(WeaponsEnum::AK48, nearest));
    EXPECT_EQ(nearest, WeaponsEnum::MP5);
}

// Both functions are static and need no scene, so this is a plain test without the fixture.
TEST(EquipMapping, EnumToInventoryPositionAndBack) {
    struct Case {
        int value;
        int position;
    };
    // Enum values 0 to 5 have a position; the values just outside, 6 and -1, give -1.
    for (const Case c : {Case{0, 5}, Case{1, 3}, Case{2, 2}, Case{3, 6}, Case{4, 7}, Case{5, 8}, Case{6, -1},
                         Case{-1, -1}}) {
        EXPECT_EQ(WeaponEquipManager::WeapEnumToIndex(static_cast<WeaponsEnum>(c.value)), c.position) << c.value;
    }
    struct Back {
        int position;
        WeaponsEnum weapon;
    };
    // The way back has no error value: a position without a gun of its own becomes the Knife. The
    // two are therefore not inverses everywhere, as position 4 becomes the Knife, which leads to
    // position 2.
    for (const Back b : {Back{3, WeaponsEnum::Pistol}, Back{4, WeaponsEnum::Knife}, Back{5, WeaponsEnum::MP5},
                         Back{6, WeaponsEnum::AK48}, Back{7, WeaponsEnum::M16}, Back{8, WeaponsEnum::Sniper},
                         Back{2, WeaponsEnum::Knife}, Back{0, WeaponsEnum::Knife}, Back{9, WeaponsEnum::Knife},
                         Back{-1, WeaponsEnum::Knife}}) {
        EXPECT_EQ(WeaponEquipManager::WeapIndexToEnum(b.position), b.weapon) << b.position;
    }
}

// The MP5 has no stored key and comes in by default beside the Knife and the M16, hence three guns
// at the start.
TEST_F(EquipManagerTest, RemoveResetAndGiveAll) {
    PlayerPrefs::SetInt("Knife", 1);
    PlayerPrefs::SetInt("M16", 1);
    Build();
    Seconds(0.3f);
    ASSERT_EQ(Held(), (std::vector<int>{2, 5, 7}));

    // Takes the gun and its sign away at once, unlike the toggle button, which waits for a
    // refresh.
    manager->RemoveEquipedWeapon(WeaponsEnum::Knife);
    EXPECT_EQ(Held(), (std::vector<int>{5, 7}));
    EXPECT_EQ(Signs(), (std::vector<bool>{true, false, false, false, true, false}));

    manager->ResetEquips();
    EXPECT_EQ(Held(), (std::vector<int>{5}));
    EXPECT_EQ(Signs(), (std::vector<bool>{true, false, false, false, false, false}));
    EXPECT_EQ(PlayerPrefs::GetInt("M16"), 1) << "reset does not save";

    manager->GiveAll();
    // Gives all nine positions, including 0, 1 and 4, which none of the six signs stands for.
    EXPECT_EQ(Held(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(EquipManagerTest, SwitchWeaponLogsAndStepsThroughTheOwnedGuns) {
    PlayerPrefs::SetInt("MP5", 0);
    PlayerPrefs::SetInt("Pistol", 1);
    PlayerPrefs::SetInt("Sniper", 1);
    Build();
    // Long enough for the import and for the switch to the Sniper, the last gun picked up. The
    // step to the right must start from a settled weapon.
    Seconds(2.0f);
    ASSERT_EQ(Inventory()->currentWeapon, 8);
    manager->SwitchWeapon(true);
    EXPECT_TRUE(Logged(LogLevel::Info, "Switch Weapon"));
    // Position 8 is the last, so the step wraps round to the start and passes over 0, 1 and 2,
    // which the player does not own, to the Pistol at 3.
    EXPECT_TRUE(Logged(LogLevel::Info, "Cur: 8 Right: 3"));
}

// The set mixes a default with a stored gun: the MP5 is True because it has no key, the AK48
// because its key is 1. The guns that are off get a line as well.
TEST_F(EquipManagerTest, DebugListsTheEquipSet) {
    PlayerPrefs::SetInt("AK48", 1);
    Build();
    Seconds(0.3f);
    manager->Debug_ShowEquipedWeapons();
    for (const char* line : {"MP5 = True", "Pistol = False", "Knife = False", "AK48 = True", "M16 = False",
                             "Sniper = False"})
        EXPECT_TRUE(Logged(LogLevel::Info, line)) << line;
}

TEST_F(EquipManagerTest, WithoutAPlayerItWarnsAndChangesNothing) {
    Build(/*withPlayer=*/false);
    // Shown by hand before the delayed import is due. With one sign on, the check can tell a set
    // left alone from one that was cleared or replaced by the default MP5.
    manager->weaponEquip_txt[3]->SetActive(true);
    Seconds(0.3f);
    EXPECT_TRUE(LoggedContaining(LogLevel::Warning, "weapon inventory"));
    EXPECT_EQ(Signs(), (std::vector<bool>{false, false, false, true, false, false}));
    // Each of these calls must return without an inventory to work on; the signs are then compared
    // with the same list as before.
    manager->RemoveAllEquippedWeapons();
    manager->ResetEquips();
    manager->SwitchWeapon(false);
    manager->GiveAll();
    manager->ThrowGrenade();
    manager->RefreshWeaponInventory();
    EXPECT_EQ(Signs(), (std::vector<bool>{false, false, false, true, false, false}));
    // Runs two more frames, so that work the calls put off to a later frame would still happen
    // inside the test.
    Frames(2);
}

TEST_F(EquipManagerTest, IndexOutsideTheSixIsRefusedWithAnError) {
    Build();
    Seconds(0.3f);
    // The values lie just past the end, just below the start and further out, each through a
    // different method. RemoveEquipedWeapon takes a plain number here and a WeaponsEnum in the
    // test above.
    manager->EquipUniversalButton(6);
    manager->EquipWeapon(-1);
    manager->RemoveEquipedWeapon(7);
    // A single matching line satisfies this check, so the signs and the guns are compared as well:
    // both must still be the default MP5 alone.
    EXPECT_TRUE(LoggedContaining(LogLevel::Error, "outside 0 to 5"));
    EXPECT_EQ(Signs(), (std::vector<bool>{true, false, false, false, false, false}));
    EXPECT_EQ(Held(), (std::vector<int>{5}));
}

}  // namespace
}  // namespace hm

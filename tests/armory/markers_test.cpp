// The equip panel's markers, the offer selector and the gun spawner.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "armory/EngineScene.h"
#include "armory/GearEquip1.h"
#include "armory/GearEquip2.h"
#include "armory/GunEquip1.h"
#include "armory/GunEquip2.h"
#include "armory/GunEquip3.h"
#include "armory/GunEquip4.h"
#include "armory/GunEquip5.h"
#include "armory/GunEquip6.h"
#include "armory/WeaponSpawn.h"
#include "armory/WeaponsMenu.h"
#include "platform/prefs.h"
#include "platform/timing.h"

namespace hm {
namespace {

using componenttest::EngineScene;

// Handles to one row's parts, null until MakeMarker fills them. The marker is held through its
// EquipMarker base, so one test can drive every kind of marker.
struct MarkerRig {
    GameObject* row = nullptr;
    EquipMarker* marker = nullptr;
    GameObject* lock = nullptr;
    GameObject* equiped = nullptr;
    Button* button = nullptr;
};

// Builds a marker row as the armory authors it; `lockShown` and `buttonOn` are the authored states.
template <class Marker>
MarkerRig MakeMarker(bool lockShown = false, bool buttonOn = true, GameObject* parent = nullptr) {
    MarkerRig r;
    r.row = CreateObject("Row", parent);
    r.lock = CreateObject("LockImage", r.row);
    r.lock->SetActive(lockShown);
    r.equiped = CreateObject("EquipedText", r.row);
    // Starts hidden, so a later check that it is shown can only pass if the marker turned it on.
    r.equiped->SetActive(false);
    r.button = CreateObject("GunButton", r.row)->AddComponent<Button>();
    r.button->interactable = buttonOn;
    // The three references are assigned after AddComponent returns. Marker code that needs them
    // therefore has to run later, which is why the tests let frames pass before they look at the
    // row.
    auto* m = r.row->AddComponent<Marker>();
    m->LockImage = r.lock;
    m->EquipedText = r.equiped;
    m->GunButton = r.button;
    r.marker = m;
    return r;
}

// Pairs a marker class with the store key it is expected to read. The std::function hides the
// template argument, so the different marker classes fit in one list.
struct MarkerKind {
    const char* name;
    const char* key;
    std::function<MarkerRig()> make;
};

// GunEquip2 is left out on purpose: without its flag it keeps the authored state instead of
// locking, and it has its own test below.
const std::vector<MarkerKind>& LockingMarkers() {
    static const std::vector<MarkerKind> kinds{
        {"GunEquip1", "IsGunSold1", [] { return MakeMarker<GunEquip1>(); }},
        {"GunEquip3", "IsGunSold3", [] { return MakeMarker<GunEquip3>(); }},
        {"GunEquip4", "IsGunSold4", [] { return MakeMarker<GunEquip4>(); }},
        {"GunEquip5", "IsGunSold5", [] { return MakeMarker<GunEquip5>(); }},
        {"GunEquip6", "IsGunSold6", [] { return MakeMarker<GunEquip6>(); }},
        {"GearEquip1", "IsGearSold1", [] { return MakeMarker<GearEquip1>(); }},
        {"GearEquip2", "IsGearSold2", [] { return MakeMarker<GearEquip2>(); }},
    };
    return kinds;
}

class MarkerTest : public EngineScene {};

TEST_F(MarkerTest, EachMarkerLocksFromItsOwnFlag) {
    for (const MarkerKind& kind : LockingMarkers()) {
        // Only 1 counts as owned. The value 2 catches a marker that treats any non-zero flag as a
        // purchase.
        for (int flag : {0, 1, 2}) {
            SCOPED_TRACE(std::string(kind.name) + " flag " + std::to_string(flag));
            // Clears what the previous round stored, so each marker sees its own key and nothing
            // left over from another kind.
            PlayerPrefs::DeleteAll();
            PlayerPrefs::SetInt(kind.key, flag);
            MarkerRig rig;
            Load([&] { rig = kind.make(); });
            Frames(1);
            const bool owned = flag == 1;
            EXPECT_EQ(rig.lock->activeSelf(), !owned);
            EXPECT_EQ(rig.button->interactable, owned);
            // The marker keeps the raw stored number, so a flag of 2 is expected back as 2
            // although the row is locked.
            EXPECT_EQ(rig.marker->IsGunEquiped, flag);
        }
    }
}

TEST_F(MarkerTest, MarkerReadsOnlyItsOwnKey) {
    // Every other flag set: gun 4's marker still locks.
    for (const char* key : {"IsGunSold1", "IsGunSold2", "IsGunSold3", "IsGunSold5", "IsGunSold6", "IsGearSold1",
                            "IsGearSold2"})
        PlayerPrefs::SetInt(key, 1);
    // IsGunSold4 is the one sale flag left unset. A marker that read a neighbour's key would find
    // 1 there and unlock.
    MarkerRig rig;
    Load([&] { rig = MakeMarker<GunEquip4>(); });
    Frames(1);
    EXPECT_TRUE(rig.lock->activeSelf());
    EXPECT_FALSE(rig.button->interactable);
}

TEST_F(MarkerTest, LockIsDecidedOnceAtStart) {
    MarkerRig rig;
    Load([&] { rig = MakeMarker<GunEquip1>(); });
    Frames(1);
    // Confirms that the row really locked first; otherwise the checks after the purchase would say
    // nothing about when the decision is made.
    ASSERT_TRUE(rig.lock->activeSelf());
    PlayerPrefs::SetInt("IsGunSold1", 1);  // bought later in the same visit
    // Several frames pass with the flag already at 1. A marker that polled the store would unlock
    // here, but the row stays locked until it is built again.
    Frames(5);
    EXPECT_TRUE(rig.lock->activeSelf());
    EXPECT_FALSE(rig.button->interactable);
}

TEST_F(MarkerTest, MarkerFirstShownAfterThePurchaseStartsUnlocked) {
    MarkerRig rig;
    GameObject* gearTab = nullptr;
    Load([&] {
        gearTab = CreateObject("GearsPanal");
        // The tab is switched off before the marker is added beneath it, so the marker is never
        // active in the hierarchy until the tab opens.
        gearTab->SetActive(false);
        rig = MakeMarker<GearEquip2>(false, true, gearTab);
    });
    // These frames run with the flag still unset. A marker that made its decision while hidden
    // would lock now and fail the checks at the end.
    Frames(2);
    PlayerPrefs::SetInt("IsGearSold2", 1);  // a grenade bought while the gear tab is closed
    gearTab->SetActive(true);
    Frames(2);
    EXPECT_FALSE(rig.lock->activeSelf());
    EXPECT_TRUE(rig.button->interactable);
}

TEST_F(MarkerTest, GunTwoKeepsTheAuthoredStateUntilItsFlagIsSet) {
    struct Case {
        bool lockShown, buttonOn;
    };
    // The two authored states are opposites, so a marker that forced either one would fail in one
    // of the rounds.
    for (const Case c : {Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(c.lockShown);
        PlayerPrefs::DeleteAll();
        MarkerRig rig;
        Load([&] { rig = MakeMarker<GunEquip2>(c.lockShown, c.buttonOn); });
        Frames(1);
        EXPECT_EQ(rig.lock->activeSelf(), c.lockShown);
        EXPECT_EQ(rig.button->interactable, c.buttonOn);
    }
    PlayerPrefs::SetInt("IsGunSold2", 1);
    MarkerRig rig;
    // Authored locked and disabled, so both expectations below need the marker to change something
    // once the flag is 1.
    Load([&] { rig = MakeMarker<GunEquip2>(true, false); });
    Frames(1);
    EXPECT_FALSE(rig.lock->activeSelf());
    EXPECT_TRUE(rig.button->interactable);
}

TEST_F(MarkerTest, ShowEquipedTextShowsTheMarkExceptOnGunTwo) {
    MarkerRig one, two;
    Load([&] {
        one = MakeMarker<GunEquip1>();
        two = MakeMarker<GunEquip2>();
    });
    Frames(1);
    one.marker->ShowEquipedText();
    // On gun 2 the call must leave the text hidden; the first row shows that the same call does
    // work on another marker.
    two.marker->ShowEquipedText();
    EXPECT_TRUE(one.equiped->activeSelf());
    EXPECT_FALSE(two.equiped->activeSelf());
}

// ---------------------------------------------------------------------------------------------------

class WeaponsMenuTest : public EngineScene {
protected:
    void SetUp() override {
        // The base fixture is set up before Load is used to build the menu.
        EngineScene::SetUp();
        Load([this] {
            menu = CreateObject("Shop")->AddComponent<WeaponsMenu>();
            // Holds the addresses of the menu's pointer fields, so the loop can assign each one.
            // All nine offers start active, which means the first press has something to hide.
            GameObject** guns[] = {&menu->Gun1, &menu->Gun2, &menu->Gun3, &menu->Gun4, &menu->Gun5, &menu->Gun6};
            for (int i = 0; i < 6; ++i) *guns[i] = CreateObject("Gun" + std::to_string(i + 1));
            GameObject** gear[] = {&menu->Gear1, &menu->Gear2, &menu->Gear3};
            for (int i = 0; i < 3; ++i) *gear[i] = CreateObject("Gear" + std::to_string(i + 1));
        });
    }
    // A snapshot in button order: index 0 is Gun1, index 5 is Gun6.
    std::vector<bool> Guns() const {
        return {menu->Gun1->activeSelf(), menu->Gun2->activeSelf(), menu->Gun3->activeSelf(),
                menu->Gun4->activeSelf(), menu->Gun5->activeSelf(), menu->Gun6->activeSelf()};
    }
    std::vector<bool> Gear() const {
        return {menu->Gear1->activeSelf(), menu->Gear2->activeSelf(), menu->Gear3->activeSelf()};
    }
    WeaponsMenu* menu = nullptr;
};

TEST_F(WeaponsMenuTest, EachGunButtonShowsOnlyItsOfferAndLeavesTheGear) {
    using Fn = void (WeaponsMenu::*)();
    const Fn fns[] = {&WeaponsMenu::Gun1ButtonPressed, &WeaponsMenu::Gun2ButtonPressed,
                      &WeaponsMenu::Gun3ButtonPressed, &WeaponsMenu::Gun4ButtonPressed,
                      &WeaponsMenu::Gun5ButtonPressed, &WeaponsMenu::Gun6ButtonPressed};
    // One gear offer is hidden to give the mixed pattern true, false, true. A gun button that
    // showed all the gear, or hid all of it, would break that pattern.
    menu->Gear2->SetActive(false);
    // The first press starts from six visible offers, the later ones from the single offer left by
    // the press before, so both kinds of change are covered.
    for (int i = 0; i < 6; ++i) {
        (menu->*fns[i])();
        std::vector<bool> want(6, false);
        want[static_cast<std::size_t>(i)] = true;
        EXPECT_EQ(Guns(), want) << "gun " << i + 1;
        EXPECT_EQ(Gear(), (std::vector<bool>{true, false, true})) << "gear untouched";
    }
}

TEST_F(WeaponsMenuTest, PressingTwiceKeepsTheSameOffer) {
    menu->Gun3ButtonPressed();
    // A handler that toggled its offer would hide it on this second press.
    menu->Gun3ButtonPressed();
    EXPECT_EQ(Guns(), (std::vector<bool>{false, false, true, false, false, false}));
}

TEST_F(WeaponsMenuTest, EachGearButtonShowsOnlyItsOfferAndLeavesTheGuns) {
    using Fn = void (WeaponsMenu::*)();
    const Fn fns[] = {&WeaponsMenu::Gear1ButtonPressed, &WeaponsMenu::Gear2ButtonPressed,
                      &WeaponsMenu::Gear3ButtonPressed};
    // The same trick the other way round: a hidden gun reveals any gear button that touches the
    // guns.
    menu->Gun5->SetActive(false);
    for (int i = 0; i < 3; ++i) {
        (menu->*fns[i])();
        std::vector<bool> want(3, false);
        want[static_cast<std::size_t>(i)] = true;
        EXPECT_EQ(Gear(), want) << "gear " << i + 1;
        EXPECT_EQ(Guns(), (std::vector<bool>{true, true, true, true, false, true}));
    }
}

// ---------------------------------------------------------------------------------------------------

int gunsBuilt = 0;

const ObjectTemplate& GunTemplate() {
    // Static, because the spawner keeps only a pointer to the template and it has to outlive
    // Build.
    static const ObjectTemplate t{"Test Gun", [](GameObject* parent) {
                                      // Counting builds lets the tests tell a replacement gun from
                                      // the first one still standing.
                                      ++gunsBuilt;
                                      return CreateObject("Gun", parent);
                                  }};
    return t;
}

class WeaponSpawnTest : public EngineScene {
protected:
    void Build(float spawnTime) {
        // The counter is shared by all the tests in the file, so each build starts it from zero.
        gunsBuilt = 0;
        Load([this, spawnTime] {
            GameObject* o = CreateObject("Spawner");
            // The place and the turn are both non-zero, so a gun left at the origin or unrotated
            // would fail the comparison.
            o->setPosition(Vec3{4, 0, -2});
            o->setEulerAngles(Vec3{0, 90, 0});
            spawner = o->AddComponent<WeaponSpawn>();
            spawner->gunTemplate = &GunTemplate();
            spawner->spawnTime = spawnTime;
        });
    }
    WeaponSpawn* spawner = nullptr;
};

TEST_F(WeaponSpawnTest, SpawnsAtOnceAtItsPlaceAndHoldsTheCountdown) {
    Build(30.0f);
    Frames(1);
    ASSERT_EQ(gunsBuilt, 1);
    ASSERT_TRUE(spawner->gunInstance);
    EXPECT_EQ(spawner->gunInstance->position(), (Vec3{4, 0, -2}));
    EXPECT_FLOAT_EQ(spawner->gunInstance->eulerAngles().y, 90.0f);
    // While the gun exists the countdown must not run: timeLeft still reads the full 30 after
    // these frames.
    Frames(30);
    EXPECT_EQ(gunsBuilt, 1);
    EXPECT_FLOAT_EQ(spawner->timeLeft, 30.0f);
}

TEST_F(WeaponSpawnTest, RespawnsSpawnTimeAfterTheGunHasGone) {
    Build(2.0f);
    Frames(1);
    ASSERT_EQ(gunsBuilt, 1);
    Destroy(spawner->gunInstance.get());
    Frames(1);  // the gun goes at the end of this frame
    // gunInstance turns false by itself once the object is destroyed; nothing in the test resets
    // it.
    ASSERT_FALSE(spawner->gunInstance);
    // Stops three steps short of the 2 s. The five frames that follow end two steps past it, so
    // the respawn has to fall inside that narrow window.
    Seconds(2.0f - 3 * componenttest::kStep);
    EXPECT_EQ(gunsBuilt, 1) << "too early";
    EXPECT_GT(spawner->timeLeft, 0.0f);
    Frames(5);  // spawnTime after the disappearance, to within one frame
    EXPECT_EQ(gunsBuilt, 2);
    EXPECT_TRUE(spawner->gunInstance);
    // The new gun puts timeLeft back to the full spawn time, ready for the next disappearance.
    EXPECT_FLOAT_EQ(spawner->timeLeft, 2.0f);
}

TEST_F(WeaponSpawnTest, ZeroSpawnTimeReplacesTheGunInTheFirstFrameItIsMissed) {
    Build(0.0f);
    Frames(1);
    ASSERT_EQ(gunsBuilt, 1);
    Destroy(spawner->gunInstance.get());
    // The spawner still finds the gun during this frame, so even a spawn time of zero cannot
    // replace it before the next one.
    Frames(1);  // destroyed at the end of this frame
    EXPECT_EQ(gunsBuilt, 1);
    Frames(1);
    EXPECT_EQ(gunsBuilt, 2);
    EXPECT_TRUE(spawner->gunInstance);
}

TEST_F(WeaponSpawnTest, CountdownStopsWhileTheGameIsFrozen) {
    Build(1.0f);
    Frames(1);
    Destroy(spawner->gunInstance.get());
    Frames(1);
    Time::setTimeScale(0.0f);
    // Three times the spawn time goes by in frames, but at time scale 0 no game time passes, so no
    // gun may appear.
    Seconds(3.0f);
    EXPECT_EQ(gunsBuilt, 1);
    Time::setTimeScale(1.0f);
    // Slightly more than the 1 s spawn time, leaving room for the frames on which the countdown
    // starts and ends.
    Seconds(1.1f);
    EXPECT_EQ(gunsBuilt, 2);
}

}  // namespace
}  // namespace hm

// Weapons and the inventory: the single-shot routine and its hook, the switch search, the off-hand
// throw, hitscan hits, the grenade's explosion, pickups and firing from input.
#include <set>
#include <string>
#include <vector>

#include "kit/KitUtil.h"
#include "kit_fixture.h"
#include "platform/ui.h"

namespace hm::kittest {
namespace {

// Drives the weapon rig through direct calls, injected input and simulated frames, then checks the
// counters, hooks, log lines and scene objects that result. SetUp builds an arena and a player and
// keeps the inventory in `inv`; Ready brings a gun up before a test shoots with it, and Fire sends
// one frame of input. `noMagazineShots` gathers the weapon numbers passed to the single-shot hook,
// so a test can tell shots that bypass the magazine from the rest. Effects that take time are
// checked after stepping frames or seconds.
class WeaponsTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        KitHooks::onSingleShotWithoutMagazine = [this](WeaponBehavior& w) { noMagazineShots.push_back(w.weaponNumber); };
        Arena();
        SpawnPlayer();
        Frames(2);
        inv = Weapons();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests use `inv`
        // without a null check.
        ASSERT_NE(inv, nullptr);
    }

    // Sets ownership of each position outright, so a table row inherits no gun from the row
    // before. The grenade stays owned whatever the set holds, which lets the switch search show
    // that it passes the grenade over.
    void Own(const std::set<int>& positions) {
        for (int i = 0; i < static_cast<int>(inv->weaponOrder.size()); ++i)
            inv->WeaponAt(i)->haveWeapon = positions.count(i) > 0 || i == inv->grenadeWeapon;
    }
    // Selects the weapon and runs until its view model is up.
    void Ready(int position) {
        inv->WeaponAt(position)->haveWeapon = true;
        inv->SelectWeapon(position);
        // The limit of 120 frames turns a switch that never ends into a failure at the next line
        // instead of a hang.
        for (int i = 0; i < 120 && inv->switching(); ++i) Frames(1);
        ASSERT_FALSE(inv->switching());
    }
    // The input lasts one frame and is then cleared, so frames run later in a test do not go on
    // shooting.
    void Fire(bool held = true, bool down = true) {
        engine::FrameInput in;
        in.fireHeld = held;
        in.fireDown = down;
        SetInput(in);
        Frames(1);
        ClearInput();
    }
    WeaponBehavior* Grenade() const { return inv->WeaponAt(inv->grenadeWeapon); }
    // The throw tests read this animator's history to see which step the sequence has reached.
    Animator* GrenadeAnimator() const {
        return Grenade()->gameObject()->FindChild("GrenadeFrag_Anim")->GetComponent<Animator>();
    }

    std::vector<int> noMagazineShots;
    PlayerWeapons* inv = nullptr;
};

TEST_F(WeaponsTest, InventoryHoldsTheGunsAtTheirPositions) {
    // Fatal, because the lookups below index the list by position.
    ASSERT_GE(inv->weaponOrder.size(), 11u);
    const std::pair<int, const char*> guns[] = {{2, "Knife"}, {3, "Pistol"}, {5, "MP5"}, {6, "AK48"}, {7, "M16"}, {8, "Sniper"}};
    for (auto [pos, name] : guns) EXPECT_EQ(inv->WeaponAt(pos)->displayName, name) << pos;
    EXPECT_EQ(inv->WeaponAt(2)->kind, WeaponKind::Melee);
    EXPECT_EQ(Grenade()->weaponNumber, 10);
    EXPECT_EQ(Grenade()->kind, WeaponKind::Thrown);
    EXPECT_FALSE(Grenade()->doReload);
    int tens = 0;
    // Each comparison adds 0 or 1. Number 10 must belong to a single weapon, since the throw test
    // recognises the grenade by it in the hook's record.
    for (int i = 0; i < static_cast<int>(inv->weaponOrder.size()); ++i) tens += inv->WeaponAt(i)->weaponNumber == 10;
    EXPECT_EQ(tens, 1);
    // The rig the game reaches through the main camera.
    auto* ctl = MainCamera()->GetComponent<CameraControl>();
    ASSERT_NE(ctl, nullptr);
    EXPECT_EQ(ctl->player(), Player());
    EXPECT_EQ(ctl->weapons(), inv);
    EXPECT_EQ(player_->tag(), "Player");
}

// Fire spends from one store: the clip when `doReload` is set, otherwise `ammo`, and only the
// second way calls the hook. With a magazine, position 5 loses one round from its clip and keeps
// its ammunition; without one, position 6 does the reverse. The knife spends nothing and stays out
// of the hook although its flag is off too.
TEST_F(WeaponsTest, SingleShotRoutine) {
    struct Case {
        const char* what;
        // -1 stands for the inventory's own grenade position, looked up in the loop.
        int position;
        bool magazine;
        int clipDelta, ammoDelta;
        bool hook;
    };
    const Case cases[] = {
        {"gun with a magazine", 5, true, -1, 0, false},
        {"gun without a magazine", 6, false, 0, -1, true},
        {"knife", 2, false, 0, 0, false},
        {"frag grenade", -1, false, 0, -1, true},
    };
    for (const Case& c : cases) {
        // Cleared for each row, so the expected count of 0 or 1 belongs to that row alone.
        noMagazineShots.clear();
        int pos = c.position < 0 ? inv->grenadeWeapon : c.position;
        WeaponBehavior* w = inv->WeaponAt(pos);
        w->haveWeapon = true;
        w->doReload = c.magazine;
        // A thrown weapon without ammunition refuses to fire, so it is given some to spend.
        if (w->kind == WeaponKind::Thrown) w->ammo = 3;
        int clip = w->bulletsLeft, ammo = w->ammo;
        EXPECT_TRUE(w->Fire()) << c.what;
        EXPECT_EQ(w->bulletsLeft - clip, c.clipDelta) << c.what;
        EXPECT_EQ(w->ammo - ammo, c.ammoDelta) << c.what;
        EXPECT_EQ(noMagazineShots.size(), c.hook ? 1u : 0u) << c.what;
    }
    Frames(1);
    // Four Fire calls leave one body: the gun without a magazine also went through the hook, but
    // only the grenade puts an object in the world.
    EXPECT_EQ(CountNamed("Frag Grenade Body"), 1);
}

TEST_F(WeaponsTest, EmptyWeaponsDoNotShoot) {
    WeaponBehavior* g = Grenade();
    g->ammo = 0;
    EXPECT_FALSE(g->Fire());
    WeaponBehavior* mp5 = inv->WeaponAt(5);
    mp5->bulletsLeft = 0;
    // With the reserve at zero as well as the clip, there is nothing left to load either.
    mp5->ammo = 0;
    EXPECT_FALSE(mp5->Fire());
    EXPECT_TRUE(noMagazineShots.empty());
    // A refused shot must leave the count at 0, not take it to -1.
    EXPECT_EQ(g->ammo, 0);
}

// The search steps right or left from the current position and wraps at the ends: from 8 going
// right with 3 and 8 owned it reaches 3, and from 2 going left with 8 owned it reaches 8. When no
// other gun is owned it returns 2, but leaves `currentWeapon` alone and logs nothing. The return
// value alone therefore does not tell whether a switch took place.
TEST_F(WeaponsTest, SwitchWeaponSearch) {
    struct Case {
        std::set<int> owned;
        int from;
        bool right;
        int result;
        int currentAfter;
        // Null means that the call may add no log line at all.
        const char* log;
    };
    const Case cases[] = {
        {{3, 8}, 8, true, 3, 3, "Cur: 8 Right: 3"},
        {{5, 2}, 5, false, 2, 2, "Cur: 5 Left: 2"},
        {{5}, 5, true, 2, 5, nullptr},
        {{5}, 5, false, 2, 5, nullptr},
        {{1, 3}, 0, true, 1, 1, "Cur: 0 Right: 1"},
        {{3}, 0, true, 3, 3, "Cur: 0 Right: 3"},
        {{4, 6}, 3, true, 6, 6, "Cur: 3 Right: 6"},
        {{2}, 8, true, 2, 2, "Cur: 8 Right: 2"},
        {{8}, 2, false, 8, 8, "Cur: 2 Left: 8"},
        {{}, 0, true, 2, 0, nullptr},
        {{}, 9, false, 2, 9, nullptr},
    };
    for (const Case& c : cases) {
        Own(c.owned);
        // Written directly rather than through SelectWeapon, so a row can start from a position
        // that is not owned.
        inv->currentWeapon = c.from;
        // The log keeps growing across rows, so only records past this count belong to the call
        // under test.
        std::size_t logsBefore = engine::Engine::Instance().LogRecords().size();
        EXPECT_EQ(inv->SwitchWeapon(c.right), c.result) << "from " << c.from;
        EXPECT_EQ(inv->currentWeapon, c.currentAfter) << "from " << c.from;
        const auto& recs = engine::Engine::Instance().LogRecords();
        std::vector<std::string> added;
        for (std::size_t i = logsBefore; i < recs.size(); ++i) added.push_back(recs[i].text);
        if (c.log) {
            EXPECT_EQ(added, std::vector<std::string>{c.log});
        } else {
            EXPECT_TRUE(added.empty()) << "from " << c.from;
        }
    }
}

TEST_F(WeaponsTest, RemoveAndGiveAll) {
    inv->GiveAllWeaponsAndAmmo();
    for (int i = 0; i < static_cast<int>(inv->weaponOrder.size()); ++i) {
        EXPECT_TRUE(inv->WeaponAt(i)->haveWeapon) << i;
        EXPECT_EQ(inv->WeaponAt(i)->ammo, inv->WeaponAt(i)->maxAmmo) << i;
    }
    inv->currentWeapon = 6;
    inv->RemoveAllWeapons();
    for (int i = 0; i <= 8; ++i) EXPECT_FALSE(inv->WeaponAt(i)->haveWeapon) << i;
    EXPECT_TRUE(Grenade()->haveWeapon);  // position 9 is past the nine cleared
    EXPECT_EQ(inv->currentWeapon, 6);    // nothing selected or dropped
    // Gives one gun back, so the out-of-range calls below have something they could wrongly clear.
    inv->WeaponAt(3)->haveWeapon = true;
    inv->RemoveWeapon(-1);
    inv->RemoveWeapon(99);
    EXPECT_TRUE(inv->WeaponAt(3)->haveWeapon);
    inv->RemoveWeapon(3);
    EXPECT_FALSE(inv->WeaponAt(3)->haveWeapon);
}

// `currentWeapon` changes at once, while `shownWeapon` follows only when the old view model has
// gone down. Between the two the values differ, and code that needs the visible gun must read the
// second.
TEST_F(WeaponsTest, SelectLowersTheOldViewModelAndRaisesTheNew) {
    Ready(5);
    EXPECT_EQ(inv->shownWeapon(), 5);
    EXPECT_TRUE(inv->WeaponAt(5)->gameObject()->activeSelf());
    inv->WeaponAt(3)->haveWeapon = true;
    inv->SelectWeapon(3);
    EXPECT_EQ(inv->currentWeapon, 3);
    Frames(2);
    EXPECT_EQ(inv->shownWeapon(), 5);  // still going down
    EXPECT_LT(inv->WeaponAt(5)->gameObject()->localPosition.y, inv->WeaponAt(5)->viewPosition.y);
    Seconds(0.5f);
    EXPECT_EQ(inv->shownWeapon(), 3);
    EXPECT_FALSE(inv->WeaponAt(5)->gameObject()->activeSelf());
    EXPECT_TRUE(inv->WeaponAt(3)->gameObject()->activeSelf());
    EXPECT_FALSE(inv->switching());
}

TEST_F(WeaponsTest, ThrowSequenceStepsAndWaits) {
    Ready(5);
    WeaponBehavior* g = Grenade();
    g->ammo = 2;
    double t0 = Time::time();
    // Times count from `t0`, not from the last call, so the part of a frame by which each run
    // overshoots does not add up.
    auto runTo = [&](double t) {
        while (Time::time() - t0 < t) Frames(1);
    };
    inv->ThrowGrenade();
    EXPECT_TRUE(Logged("Experimental throw"));
    EXPECT_TRUE(inv->throwingGrenade);
    EXPECT_EQ(inv->weaponBeforeThrow, 5);
    runTo(0.4);
    EXPECT_TRUE(GrenadeAnimator()->history().empty());
    runTo(0.6);
    EXPECT_EQ(GrenadeAnimator()->history(), std::vector<std::string>{"Pull"});
    bool pulled = false;
    for (const auto& s : Audio::recent()) pulled |= s.clip == "grenade_pull";
    EXPECT_TRUE(pulled);
    EXPECT_TRUE(g->gameObject()->activeSelf());  // in the off hand
    runTo(0.95);
    EXPECT_EQ(GrenadeAnimator()->history().size(), 1u);
    runTo(1.1);
    EXPECT_EQ(GrenadeAnimator()->history(), (std::vector<std::string>{"Pull", "Fire"}));
    // The fire animation starts before the grenade leaves the hand, so nothing is spent yet.
    EXPECT_EQ(g->ammo, 2);
    runTo(1.35);
    EXPECT_EQ(g->ammo, 2);
    runTo(1.5);
    EXPECT_EQ(g->ammo, 1);
    EXPECT_EQ(noMagazineShots, std::vector<int>{10});
    EXPECT_EQ(CountNamed("Frag Grenade Body"), 1);
    // A second throw while the first is under way does nothing.
    inv->ThrowGrenade();
    // Long enough for a second sequence to have shown its own pull, had one been started or
    // queued.
    runTo(3.4);
    EXPECT_TRUE(inv->throwingGrenade);
    EXPECT_EQ(g->ammo, 1);
    EXPECT_EQ(GrenadeAnimator()->history().size(), 2u);
    runTo(3.6);
    EXPECT_FALSE(inv->throwingGrenade);
    EXPECT_EQ(inv->currentWeapon, 5);
    // Now a throw goes ahead again.
    inv->ThrowGrenade();
    EXPECT_TRUE(inv->throwingGrenade);
    // Past the release, which the first throw reached by 1.5 s, so the last grenade goes and the
    // count drops from 1 to 0.
    Seconds(1.6f);
    EXPECT_EQ(g->ammo, 0);
    EXPECT_EQ(noMagazineShots.size(), 2u);
    Frames(2);
    EXPECT_FALSE(g->gameObject()->activeSelf());  // out of grenades: nothing left in the hand
}

TEST_F(WeaponsTest, ThrowWithoutAmmunitionDoesNothing) {
    Grenade()->ammo = 0;
    inv->ThrowGrenade();
    // The line is logged even when no throw starts, so it is no proof of one.
    EXPECT_TRUE(Logged("Experimental throw"));
    EXPECT_FALSE(inv->throwingGrenade);
    Seconds(2.0f);
    EXPECT_TRUE(GrenadeAnimator()->history().empty());
    EXPECT_TRUE(noMagazineShots.empty());
    EXPECT_EQ(CountNamed("Frag Grenade Body"), 0);
}

TEST_F(WeaponsTest, ThrowWaitsHoldWhileTheGameIsFrozen) {
    Grenade()->ammo = 1;
    inv->ThrowGrenade();
    Time::setTimeScale(0.0f);
    // Frames pass but game time stands still, so a wait counted in frames or real time would run
    // out here and show a pull.
    Frames(120);
    EXPECT_TRUE(GrenadeAnimator()->history().empty());
    Time::setTimeScale(1.0f);
    // Past the pull at about 0.5 s and short of the fire animation at about 1 s, hence one entry.
    Seconds(0.6f);
    EXPECT_EQ(GrenadeAnimator()->history().size(), 1u);
}

TEST_F(WeaponsTest, HitscanShotDamagesThroughTheHitLocation) {
    int heads = 0;
    KitHooks::onHeadHit = [&](LocationDamage&) { ++heads; };
    GameObject* enemy = SpawnEnemy(Vec3{0, 0, 10});
    enemy->GetComponent<AI>()->setEnabled(false);
    auto* cd = enemy->GetComponent<CharacterDamage>();
    Ready(5);
    WeaponBehavior* mp5 = inv->WeaponAt(5);
    mp5->spread = 0.0f;
    // The eye looks straight at the head: 22 x 2.5 per hit.
    Fire();
    // 100 - 55 leaves 45, so a second hit of 55 is enough to kill.
    EXPECT_FLOAT_EQ(cd->hitPoints, 100.0f - 22.0f * 2.5f);
    EXPECT_EQ(mp5->bulletsLeft, 29);
    EXPECT_GT(mp5->muzzleFlash, 0.0f);
    Seconds(0.2f);
    int kills = 0;
    KitHooks::onEnemyKilled = [&](CharacterDamage&) { ++kills; };
    // The second shot may free the enemy, so it is watched through a reference that can turn null;
    // neither `enemy` nor `cd` is read after it.
    GameObject::Ref alive(enemy);
    Fire();
    EXPECT_EQ(kills, 1) << "the second head hit kills";
    EXPECT_TRUE(!alive || alive->destroyed()) << "the dead enemy gives way to its body";
    // Two shots struck the head, yet the count is 1: the hook does not run for each head hit.
    EXPECT_EQ(heads, 1);
}

TEST_F(WeaponsTest, HitscanStopsAtCover) {
    GameObject* enemy = SpawnEnemy(Vec3{0, 0, 10});
    enemy->GetComponent<AI>()->setEnabled(false);
    Box(Vec3{0, 1, 5}, Vec3{3, 2.5f, 0.5f});
    Ready(8);
    inv->WeaponAt(8)->spread = 0.0f;
    Fire();
    EXPECT_FLOAT_EQ(enemy->GetComponent<CharacterDamage>()->hitPoints, 100.0f);
    EXPECT_EQ(inv->WeaponAt(8)->bulletsLeft, 4);  // the shot was fired, into the wall
}

TEST_F(WeaponsTest, KnifeHitsOnlyAtShortRange) {
    GameObject* nearE = SpawnEnemy(Vec3{0, 0, 1.5f});
    nearE->GetComponent<AI>()->setEnabled(false);
    Camera()->GetComponent<SmoothMouseLook>()->pitch = 30.0f;  // a stab at the body
    Ready(2);
    Fire();
    EXPECT_FLOAT_EQ(nearE->GetComponent<CharacterDamage>()->hitPoints, 50.0f);
    EXPECT_EQ(inv->WeaponAt(2)->bulletsLeft, inv->WeaponAt(2)->bulletsPerClip);  // a knife spends nothing
    // The first enemy is removed so that it cannot take the second stab in place of the far one.
    Destroy(nearE);
    Frames(1);
    GameObject* farE = SpawnEnemy(Vec3{0, 0, 4.0f});
    farE->GetComponent<AI>()->setEnabled(false);
    Seconds(1.0f);
    Fire();
    EXPECT_FLOAT_EQ(farE->GetComponent<CharacterDamage>()->hitPoints, 100.0f);
}

TEST_F(WeaponsTest, NoFireWhileFrozenOrDead) {
    Ready(5);
    WeaponBehavior* mp5 = inv->WeaponAt(5);
    Time::setTimeScale(0.0f);
    Fire();
    EXPECT_EQ(mp5->bulletsLeft, 30);
    // Time runs again before the player is killed, so the second refusal comes from death and not
    // from the freeze.
    Time::setTimeScale(1.0f);
    Player()->ApplyDamage(1000.0f);
    Fire();
    EXPECT_EQ(mp5->bulletsLeft, 30);
}

// The shot takes the clip from 1 to 0, and the reload then starts without further input. It moves
// only what the reserve holds, so 5 rounds go into the clip and the reserve ends at 0.
TEST_F(WeaponsTest, EmptyMagazineReloadsFromAmmunition) {
    Ready(3);
    WeaponBehavior* pistol = inv->WeaponAt(3);
    pistol->bulletsLeft = 1;
    pistol->ammo = 5;
    Fire();
    EXPECT_EQ(pistol->bulletsLeft, 0);
    Frames(1);
    EXPECT_TRUE(pistol->reloading());
    Seconds(pistol->reloadTime + 0.1f);
    EXPECT_FALSE(pistol->reloading());
    EXPECT_EQ(pistol->bulletsLeft, 5);
    EXPECT_EQ(pistol->ammo, 0);
}

// The grenade lies at z 11: one enemy is 1 away in the open, one is 3 away behind the wall at
// 12.5, and one is 19 away. Only the first may be hurt, and a kill by the blast must not count as
// a head hit.
TEST_F(WeaponsTest, GrenadeExplosionHurtsEnemiesInReachNotBehindCover) {
    int heads = 0, kills = 0;
    KitHooks::onHeadHit = [&](LocationDamage&) { ++heads; };
    KitHooks::onEnemyKilled = [&](CharacterDamage&) { ++kills; };
    GameObject* open = SpawnEnemy(Vec3{10, 0, 10});
    GameObject* covered = SpawnEnemy(Vec3{10, 0, 14});
    GameObject* far = SpawnEnemy(Vec3{10, 0, 30});
    for (GameObject* e : {open, covered, far}) e->GetComponent<AI>()->setEnabled(false);
    Box(Vec3{10, 1.5f, 12.5f}, Vec3{4, 3, 0.5f});
    GameObject* g = Instantiate(Template("Frag Grenade Body"), Vec3{10, 0.1f, 11}, Vec3{});
    auto* gb = g->GetComponent<kit::GrenadeBody>();
    ASSERT_NE(gb, nullptr);
    gb->fuse = 0.2f;
    GameObject::Ref openRef(open);
    Seconds(0.4f);
    EXPECT_TRUE(!openRef || openRef->destroyed()) << "the enemy in the open is killed and replaced";
    EXPECT_FLOAT_EQ(covered->GetComponent<CharacterDamage>()->hitPoints, 100.0f);
    EXPECT_FLOAT_EQ(far->GetComponent<CharacterDamage>()->hitPoints, 100.0f);
    EXPECT_EQ(kills, 1);
    EXPECT_EQ(heads, 0);
    EXPECT_EQ(CountNamed("Frag Grenade Body"), 0);
    EXPECT_FLOAT_EQ(Player()->hitPoints, 100.0f);  // the thrower stood well away
}

TEST_F(WeaponsTest, GrenadeAtThePlayersFeetHurtsThePlayer) {
    GameObject* g = Instantiate(Template("Frag Grenade Body"), Vec3{1.0f, 0.1f, 1.0f}, Vec3{});
    g->GetComponent<kit::GrenadeBody>()->fuse = 0.1f;
    Seconds(0.3f);
    EXPECT_LT(Player()->hitPoints, 100.0f);
    // The blast may kill, but it must not push the hit points below zero.
    EXPECT_GE(Player()->hitPoints, 0.0f);
}

TEST_F(WeaponsTest, PickupGivesSelectsAndStays) {
    GameObject* p = CreateObject("Sniper Pickup");
    auto* pickup = p->AddComponent<WeaponPickup>();
    pickup->weaponPosition = 8;
    // Clears the guns first, so owning position 8 afterwards can only come from the pickup.
    inv->RemoveAllWeapons();
    std::uint64_t sounds = Audio::playedCount();
    pickup->PickUpItem();
    EXPECT_TRUE(inv->WeaponAt(8)->haveWeapon);
    EXPECT_EQ(inv->currentWeapon, 8);
    EXPECT_GT(Audio::playedCount(), sounds);
    Frames(2);
    EXPECT_FALSE(p->destroyed());
    pickup->removeOnUse = true;
    // The gun is already owned by now, and the pickup is still used up.
    pickup->PickUpItem();
    EXPECT_TRUE(p->destroyed());
}

}  // namespace
}  // namespace hm::kittest

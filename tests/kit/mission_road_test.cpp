// The kit inside the real mission scene: the player template spawned by the game, the equip set given
// 0.2 s in, the grenade top-up 1 s in, a kill counted through the game's hooks, and the player's death
// ending in the lost menu with game time frozen.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "mission/LevelManager.h"
#include "platform/fpskit.h"
#include "platform/levels.h"
#include "platform/scene.h"
#include "platform/timing.h"
#include "scenes/Game.h"
#include "state/Variables.h"
#include "support/engine_fixture.h"

namespace hm::kittest {
namespace {

class MissionRoadTest : public test::EngineFixture {
protected:
    MissionRoadTest() : EngineFixture({.seed = 3}) {}

    void SetUp() override {
        EngineFixture::SetUp();
        RegisterGame();
        // A first run on the main menu writes the look settings and the stocks.
        SceneManager::LoadScene("MainMenu");
        Frames(5);
        LevelService::LoadLevel("Mission 7");
        Frames(3);
    }
    static CameraControl* Rig() {
        GameObject* cam = MainCamera();
        return cam ? cam->GetComponent<CameraControl>() : nullptr;
    }
};

TEST_F(MissionRoadTest, PlayerIsSpawnedArmedAndToppedUp) {
    ASSERT_EQ(SceneManager::ActiveSceneName(), "Mission 7");
    CameraControl* rig = Rig();
    ASSERT_NE(rig, nullptr);
    ASSERT_NE(rig->player(), nullptr);
    PlayerWeapons* inv = rig->weapons();
    ASSERT_NE(inv, nullptr);
    Seconds(1.2f);
    // An empty equip set is the MP5 alone, at position 5.
    for (int i = 0; i <= 8; ++i) EXPECT_EQ(inv->WeaponAt(i)->haveWeapon, i == 5) << i;
    EXPECT_EQ(inv->currentWeapon, 5);
    EXPECT_EQ(inv->WeaponAt(inv->grenadeWeapon)->ammo, Variables::totalGernades);
    EXPECT_GT(Variables::totalGernades, 0);
    auto* look = MainCamera()->GetComponent<SmoothMouseLook>();
    EXPECT_FLOAT_EQ(look->sensitivity, 3.0f);
    EXPECT_FLOAT_EQ(look->smoothSpeed, 0.3f);
}

TEST_F(MissionRoadTest, GrenadeThrownLowersTheStock) {
    Seconds(1.2f);
    PlayerWeapons* inv = Rig()->weapons();
    int before = Variables::totalGernades;
    ASSERT_TRUE(inv->WeaponAt(5)->Fire());  // a magazine gun's shot leaves the stock alone
    EXPECT_EQ(Variables::totalGernades, before);
    inv->ThrowGrenade();
    Seconds(1.6f);
    EXPECT_EQ(Variables::totalGernades, before - 1);
    EXPECT_EQ(inv->WeaponAt(inv->grenadeWeapon)->ammo, before - 1);
}

TEST_F(MissionRoadTest, KillThroughTheHitLocationCountsAndPays) {
    Seconds(1.0f);
    CharacterDamage* enemy = nullptr;
    for (int i = 0; i < 600 && !enemy; ++i) {
        for (GameObject* o : FindGameObjectsWithTag("Enemy"))
            if (auto* cd = o->GetComponent<CharacterDamage>(); cd && o->activeInHierarchy() && !cd->dead()) enemy = cd;
        if (!enemy) Frames(1);
    }
    ASSERT_NE(enemy, nullptr);
    int money = Variables::playerMoney;
    GameObject* head = enemy->gameObject()->FindChild("Head");
    ASSERT_NE(head, nullptr);
    head->GetComponent<LocationDamage>()->ApplyDamage(100, Vec3{0, 0, 1}, Rig()->playerObj->position(),
                                                        Rig()->playerObj, true, false);
    EXPECT_EQ(LevelManager::EnimesToKill, 1);
    EXPECT_EQ(LevelManager::HeadShots, 1);
    EXPECT_GE(Variables::playerMoney - money, 30);
    EXPECT_LE(Variables::playerMoney - money, 70);
}

TEST_F(MissionRoadTest, PlayersDeathShowsTheLostMenuAndFreezes) {
    Seconds(0.5f);
    FPSPlayer* p = Rig()->player();
    p->ApplyDamage(1000);
    EXPECT_TRUE(p->dead());
    Seconds(1.5f);
    ASSERT_NE(LevelManager::LoseMenu1.get(), nullptr);
    EXPECT_TRUE(LevelManager::LoseMenu1.get()->activeInHierarchy());
    EXPECT_TRUE(LevelManager::paused);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);
    Frames(120);
    EXPECT_TRUE(p->levelLoadFade->gameObject()->activeSelf());  // the black stays up with the menu
}

}  // namespace
}  // namespace hm::kittest

// The HUD's parts in the authored mission scene, driven from inside: hits of each kind on a live enemy,
// hits on the player from each side of the view, the dry click, and the mission's menus as the window's
// pointer capture sees them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "mission/EnemyKilled_ScorePopup.h"
#include "platform/fpskit.h"
#include "platform/modal.h"
#include "platform/scene.h"
#include "platform/timing.h"
#include "platform/ui.h"
#include "scenes/Game.h"
#include "scenes/MissionOverlay.h"
#include "support/engine_fixture.h"

namespace hm {
namespace {

class HudInMission : public test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        RegisterGame();
        SceneManager::LoadScene("Mission 1");
        Seconds(1.0f);  // the player is in and holds the equipped gun
        GameObject* cam = MainCamera();
        ASSERT_NE(cam, nullptr);
        rig_ = cam->GetComponent<CameraControl>();
        ASSERT_NE(rig_, nullptr);
        ASSERT_NE(player(), nullptr);
    }

    FPSPlayer* player() const { return rig_->player(); }
    WeaponBehavior* gun() const { return rig_->weapons()->Current(); }

    static bool Shown(const std::string& path) {
        GameObject* o = FindByPath(path);
        EXPECT_NE(o, nullptr) << path;
        return o && o->activeInHierarchy();
    }

    // The hit-marker looks and damage arrows on screen, by name.
    static std::string ShownUnder(const std::string& group, const std::vector<std::string>& names) {
        std::string s;
        for (const auto& n : names)
            if (Shown("HUD/" + group + "/" + n)) s += (s.empty() ? "" : "+") + n;
        return s;
    }
    static std::string Markers() { return ShownUnder("HitMarker", {"Hit", "Head", "Kill"}); }
    static std::string Arrows() { return ShownUnder("DamageIndicator", {"Front", "Right", "Back", "Left"}); }

    // The first live enemy, once one has come in.
    CharacterDamage* Enemy() {
        for (int i = 0; i < 600; ++i) {
            for (GameObject* e : FindGameObjectsWithTag("Enemy"))
                if (auto* cd = e->GetComponent<CharacterDamage>(); cd && !cd->dead() && e->activeInHierarchy()) return cd;
            Frames(1);
        }
        ADD_FAILURE() << "no enemy came in";
        return nullptr;
    }

    static LocationDamage* Part(CharacterDamage& enemy, bool head) {
        for (GameObject* o : engine::Engine::Instance().AllObjects())
            if (auto* l = o->GetComponent<LocationDamage>(); l && l->characterDamage == &enemy && (!l->headShot.empty()) == head)
                return l;
        return nullptr;
    }

    // Mission 1's spawner group stopped and its enemies gone: nobody else hurts the player.
    static void NoEnemies() {
        FindByPath("EnemySpawner 0")->SetActive(false);
        for (GameObject* e : FindGameObjectsWithTag("Enemy")) Destroy(e);
        Frames(1);
    }

    CameraControl* rig_ = nullptr;
};

TEST_F(HudInMission, TheHitMarkerHasALookForABodyHitAHeadHitAndAKill) {
    struct Case {
        const char* what;
        bool head, byPlayer, lethal;
        std::string marker;
    };
    for (const Case& c : {Case{"body", false, true, false, "Hit"}, Case{"head", true, true, false, "Head"},
                          Case{"kill", false, true, true, "Kill"}, Case{"head kill", true, true, true, "Kill"},
                          Case{"someone else's hit", false, false, false, ""}}) {
        SCOPED_TRACE(c.what);
        Seconds(1.0f);  // the last marker has gone
        ASSERT_EQ(Markers(), "");
        CharacterDamage* enemy = Enemy();
        ASSERT_NE(enemy, nullptr);
        LocationDamage* part = Part(*enemy, c.head);
        ASSERT_NE(part, nullptr);
        const float damage = c.lethal ? 1e6f : 1.0f;
        GameObject* cam = MainCamera();
        part->ApplyDamage(damage, cam->forward(), cam->position(), c.byPlayer ? player()->gameObject() : nullptr,
                          c.byPlayer, false);
        ASSERT_EQ(enemy->dead(), c.lethal);
        Frames(1);
        EXPECT_EQ(Markers(), c.marker);
    }
}

TEST_F(HudInMission, AHitOnADeadEnemyShowsNoMarker) {
    CharacterDamage* enemy = Enemy();
    ASSERT_NE(enemy, nullptr);
    // A ragdoll: the dead enemy stays in the scene to be hit again (a replaced one is gone).
    enemy->physicsBodies = 2;
    LocationDamage* body = Part(*enemy, false);
    GameObject* cam = MainCamera();
    body->ApplyDamage(1e6f, cam->forward(), cam->position(), player()->gameObject(), true, false);
    Seconds(1.0f);
    ASSERT_EQ(Markers(), "");
    enemy->ApplyDamage(10.0f, cam->forward(), cam->position(), player()->gameObject(), true, false);
    Frames(1);
    EXPECT_EQ(Markers(), "");
}

TEST_F(HudInMission, TheDamageArrowsPointWhereTheHitCameFromAndFollowTheView) {
    NoEnemies();
    struct Case {
        float forward, right;
        std::string arrows;
    };
    for (const Case& c : {Case{10, 0, "Front"}, Case{0, 10, "Right"}, Case{-10, 0, "Back"}, Case{0, -10, "Left"},
                          Case{7, 7, "Front+Right"}, Case{-6, -8, "Back+Left"}}) {
        SCOPED_TRACE(c.arrows);
        player()->hitPoints = player()->maximumHitPoints;
        GameObject* cam = MainCamera();
        Vec3 flatForward{cam->forward().x, 0.0f, cam->forward().z};
        const Vec3 source = cam->position() + flatForward.Normalized() * c.forward + cam->right() * c.right;
        player()->ApplyDamageFrom(1.0f, source);
        Frames(1);
        EXPECT_EQ(Arrows(), c.arrows);
        Seconds(2.0f);
        EXPECT_EQ(Arrows(), "") << "the arrows fade";
    }

    // A hit from the right; the player turns a quarter to the right: it now comes from the front.
    GameObject* cam = MainCamera();
    player()->ApplyDamageFrom(1.0f, cam->position() + cam->right() * 10.0f);
    Frames(1);
    ASSERT_EQ(Arrows(), "Right");
    auto* look = cam->GetComponent<SmoothMouseLook>();
    look->yaw += 90.0f;
    player()->gameObject()->localEulerAngles.y = look->yaw;
    Frames(1);
    EXPECT_EQ(Arrows(), "Front");

    // Damage without a source (a script's damage) shows no arrow.
    Seconds(2.0f);
    player()->ApplyDamage(1.0f);
    Frames(1);
    EXPECT_EQ(Arrows(), "");
}

TEST_F(HudInMission, AnEmptyGunClicksDryAtMostEveryFewTenthsOfASecondWhileTheTriggerIsHeld) {
    WeaponBehavior* w = gun();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->doReload);
    w->bulletsLeft = 0;
    w->ammo = 0;
    Frames(1);
    const auto clicks = [] {
        const auto& played = Audio::recent();
        return std::count_if(played.begin(), played.end(), [](const Audio::PlayedSound& s) { return s.clip == "dry_fire"; });
    };
    const auto before = clicks();
    // A held trigger pulls every frame for a second.
    for (int i = 0; i < 60; ++i) {
        EXPECT_FALSE(w->Fire());
        Frames(1);
    }
    const auto dry = clicks() - before;
    EXPECT_GE(dry, 3);
    EXPECT_LE(dry, 4);
    EXPECT_FALSE(w->reloading());
    EXPECT_EQ(w->bulletsLeft, 0);
    EXPECT_TRUE(Shown("HUD/AmmoBox/DryFireFlash"));
}

TEST_F(HudInMission, TheKillAndHeadShotPopUpsRiseClearOfTheCrosshairAndEveryHudBox) {
    auto overlaps = [](const Rect& a, const Rect& b) {
        return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    };
    for (const char* name : {"EnemyKilled_PopUp", "HeadShotPopUP"}) {
        SCOPED_TRACE(name);
        GameObject* popup = FindByPath(name);
        ASSERT_NE(popup, nullptr);
        auto* drift = popup->GetComponent<EnemyKilled_ScorePopup>();
        ASSERT_NE(drift, nullptr);
        // All the way it rises while it is up, cut at the top of the screen.
        const float rise = static_cast<float>(drift->speed) * drift->destroyTime;
        const Rect start = popup->rect;
        const float top = std::max(0.0f, start.y - rise);
        const Rect path{start.x, top, start.w, start.y + start.h - top};
        int checked = 0;
        for (GameObject* o : engine::Engine::Instance().AllObjects()) {
            const std::string p = o->Path();
            if (!o->hasRect || p.rfind("HUD/", 0) != 0 || p.rfind("HUD/LowHealthVignette", 0) == 0) continue;
            if (!o->GetComponent<Image>() && !o->GetComponent<Text>()) continue;
            ++checked;
            EXPECT_FALSE(overlaps(path, o->rect)) << p;
        }
        EXPECT_GT(checked, 20);
    }
}

TEST_F(HudInMission, EscapeThenTheWeaponsPanelThenEscapeLeavesThePauseMenuUpAndTheMenusCountAsShown) {
    MissionOverlay* overlay = MissionOverlay::Running();
    ASSERT_NE(overlay, nullptr);
    ASSERT_EQ(overlay, FindByPath("MenuLayer")->GetComponent<MissionOverlay>());
    EXPECT_FALSE(overlay->MenuShown());

    BackKey();  // the pause menu
    EXPECT_TRUE(Shown("Overlay/PauseMenu"));
    EXPECT_TRUE(overlay->MenuShown());
    // The weapons panel over it, from the HUD's button (Tab in the window), then the back key.
    for (GameObject* o : engine::Engine::Instance().AllObjects())
        if (auto* b = o->GetComponent<Button>())
            for (const auto& l : b->onClick.listeners())
                if (l.name == "LevelManager.InventoryButtonPressed") b->Click();
    Frames(1);
    EXPECT_TRUE(Shown("Overlay/InventoryPanal"));
    BackKey();
    Seconds(0.5f);
    // The game's rule: the clock runs with the pause menu still on screen. The menu counts as shown.
    EXPECT_FALSE(Shown("Overlay/InventoryPanal"));
    EXPECT_TRUE(Shown("Overlay/PauseMenu"));
    EXPECT_GT(Time::timeScale(), 0.0f);
    EXPECT_TRUE(overlay->MenuShown());

    // Resume: the menu goes after 0.1 s.
    for (GameObject* o : engine::Engine::Instance().AllObjects())
        if (auto* b = o->GetComponent<Button>(); b && o->activeInHierarchy())
            for (const auto& l : b->onClick.listeners())
                if (l.name == "LevelManager.ResumeButtonPressed") b->Tap();
    Seconds(0.2f);
    EXPECT_FALSE(overlay->MenuShown());

    // A modal dialog counts as well.
    ModalDialog::Instance().Show("Title", "Message", false);
    EXPECT_TRUE(overlay->MenuShown());
    ModalDialog::Instance().Close();
    EXPECT_FALSE(overlay->MenuShown());
}

}  // namespace
}  // namespace hm

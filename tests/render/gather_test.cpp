// The gather pass, headless: what the render list holds for known scenes (a mission with its enemies and
// the player's gun, the main menu), the hit tint fading on the clock without a window, and a game that
// plays the same whether or not its frames are gathered.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "app/SceneQuery.h"
#include "app/StateDump.h"
#include "app/render/RenderList.h"
#include "platform/effects.h"
#include "platform/fpskit.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/timing.h"
#include "platform/ui.h"
#include "scenes/Game.h"
#include "support/engine_fixture.h"

namespace hm {
namespace {

using render::MeshInstance;
using render::RenderList;

class GatherTest : public test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        RegisterGame();
    }

    // A mission entered straight from its scene, then `frames` frames of play.
    void Mission(const std::string& name, int frames) {
        Switch(name);
        Frames(frames);
    }

    static std::vector<const MeshInstance*> Near(const RenderList& list, const Vec3& at, float within, Primitive mesh) {
        std::vector<const MeshInstance*> out;
        for (const MeshInstance& m : list.meshes)
            if (m.mesh == mesh && glm::distance(m.center, render::ToGlm(at)) < within) out.push_back(&m);
        return out;
    }
    static int Count(const RenderList& list, render::MeshFlag flag) {
        return static_cast<int>(std::count_if(list.meshes.begin(), list.meshes.end(),
                                              [&](const MeshInstance& m) { return m.has(flag); }));
    }
    // The middle of an enemy's jacket as it stands now (the torso's first shape).
    static Vec3 Jacket(const CharacterDamage& enemy) {
        const GameObject* torso = enemy.gameObject()->FindChild("Torso");
        const MeshRenderer* jacket = torso ? torso->GetComponent<MeshRenderer>() : nullptr;
        return jacket ? torso->TransformPoint(jacket->offset) : Vec3{};
    }
    static bool Lists(const RenderList& list, const GameObject* o) {
        return std::find(list.ui.widgets.begin(), list.ui.widgets.end(), o) != list.ui.widgets.end();
    }
};

TEST_F(GatherTest, AMissionListsEveryEnemyTheGunInHandTheSunAndTheHud) {
    Mission("Mission 15", 90);
    const auto enemies = app::LiveEnemies();
    ASSERT_GE(enemies.size(), 2u);
    RenderList list;
    render::Gather(list);

    // The camera is the scene's main camera.
    ASSERT_TRUE(list.hasCamera);
    const GameObject* cam = MainCamera();
    EXPECT_LT(glm::distance(list.camera.eye, render::ToGlm(cam->position())), 1e-4f);
    EXPECT_LT(glm::distance(list.camera.forward, render::ToGlm(cam->forward())), 1e-4f);

    // Every live enemy: its jacket standing above the floor (casting a shadow), a head above it, and four
    // limbs (arms and legs, the capsules) around it.
    for (const CharacterDamage* e : enemies) {
        const Vec3 feet = e->gameObject()->position();
        auto bodies = Near(list, Jacket(*e), 1e-3f, Primitive::Cube);
        ASSERT_EQ(bodies.size(), 1u) << e->gameObject()->Path();
        EXPECT_TRUE(bodies[0]->has(render::kCastsShadow));
        EXPECT_FALSE(bodies[0]->has(render::kViewLayer));
        EXPECT_GE(Near(list, feet + Vec3{0.0f, 1.62f, 0.0f}, 0.2f, Primitive::Sphere).size(), 1u);
        EXPECT_EQ(Near(list, feet + Vec3{0.0f, 0.9f, 0.0f}, 0.9f, Primitive::Capsule).size(), 4u);
    }
    // Nothing else in the arena is a capsule.
    EXPECT_EQ(std::count_if(list.meshes.begin(), list.meshes.end(),
                            [](const MeshInstance& m) { return m.mesh == Primitive::Capsule; }),
              static_cast<long>(4 * enemies.size()));

    // The gun in hand: each of its shown shapes in the view layer, and nothing else there.
    ASSERT_TRUE(list.weapon.present);
    const WeaponBehavior* gun = app::FindPlayerWeapons()->Current();
    ASSERT_NE(gun, nullptr);
    int gunShapes = 0;
    std::vector<const GameObject*> stack{gun->gameObject()};
    while (!stack.empty()) {
        const GameObject* o = stack.back();
        stack.pop_back();
        if (!o->activeSelf()) continue;
        for (const MeshRenderer* r : o->GetComponents<MeshRenderer>()) gunShapes += r->enabled() ? 1 : 0;
        for (const GameObject* ch : o->children()) stack.push_back(ch);
    }
    EXPECT_GT(gunShapes, 0);
    EXPECT_EQ(Count(list, render::kViewLayer), gunShapes);

    // The ground: the arena's floor and the roads painted on it, none of which casts a shadow; the sun of
    // the scene.
    int groundShapes = 0;
    for (GameObject* o : engine::Engine::Instance().AllObjects())
        if (o->activeInHierarchy() && o->GetComponent<MeshRenderer>() &&
            (o->name() == "Floor" || o->name().rfind("Road ", 0) == 0))
            ++groundShapes;
    EXPECT_GE(groundShapes, 2);
    EXPECT_EQ(Count(list, render::kGround), groundShapes);
    for (const MeshInstance& m : list.meshes)
        EXPECT_FALSE(m.has(render::kGround) && m.has(render::kCastsShadow));
    const SceneLight* light = app::FindFirstComponent<SceneLight>(true);
    ASSERT_NE(light, nullptr);
    EXPECT_LT(glm::distance(list.sun.direction, glm::normalize(render::ToGlm(light->direction))), 1e-5f);
    EXPECT_FLOAT_EQ(list.sun.fogDistance, light->fogDistance);

    // The HUD: the shown widgets with a rect are listed, hidden ones are not.
    int shownWidgets = 0, hiddenListed = 0;
    for (const Widget* w : app::FindAllComponents<Widget>(false)) {
        const GameObject* o = w->gameObject();
        if (!o->hasRect) continue;
        if (o->activeInHierarchy()) shownWidgets += Lists(list, o) ? 1 : 0;
        else hiddenListed += Lists(list, o) ? 1 : 0;
    }
    EXPECT_GT(shownWidgets, 3);
    EXPECT_EQ(hiddenListed, 0);
    EXPECT_TRUE(list.ui.sceneCrosshair);  // the mission's HUD draws its own
    EXPECT_EQ(list.ui.hurt, 0.0f);
}

TEST_F(GatherTest, TheMainMenuHasNoWorldButItsWidgets) {
    Switch(kFirstScene);
    Seconds(5.0f);
    RenderList list;
    render::Gather(list);
    EXPECT_FALSE(list.hasCamera);
    EXPECT_TRUE(list.meshes.empty());
    EXPECT_FALSE(list.weapon.present);
    EXPECT_GT(list.ui.widgets.size(), 3u);
    for (const GameObject* o : list.ui.widgets) EXPECT_TRUE(o->activeInHierarchy() && o->hasRect) << o->Path();
}

TEST_F(GatherTest, AHitTintsTheEnemyAndFadesOnTheClockWithoutAWindow) {
    Mission("Mission 15", 30);
    CharacterDamage* enemy = app::LiveEnemies().front();
    const Vec3 body = Jacket(*enemy);
    enemy->ApplyDamage(1.0f, Vec3{0, 0, 1}, Vec3{}, nullptr, true, false);
    RenderList list;
    // (hit frame + frames later) -> tint of the body, on the 1/60 s clock: full for 0.12 s, then gone.
    const struct {
        int frames;
        float tint;
    } cases[] = {{0, 1.0f}, {1, 0.861f}, {4, 0.444f}, {7, 0.028f}, {8, 0.0f}, {60, 0.0f}};
    int ran = 0;
    for (const auto& c : cases) {
        Frames(c.frames - ran);
        ran = c.frames;
        render::Gather(list);
        auto bodies = Near(list, Jacket(*enemy), 1e-3f, Primitive::Cube);
        ASSERT_EQ(bodies.size(), 1u) << "frame " << c.frames << " body near " << body.x << "," << body.z;
        EXPECT_NEAR(bodies[0]->flash, c.tint, 0.01f) << "frame " << c.frames;
    }
}

TEST_F(GatherTest, AShotLightsTheArenaAroundThePlayerForAMoment) {
    Mission("Mission 15", 60);
    WeaponBehavior* gun = app::FindPlayerWeapons()->Current();
    ASSERT_NE(gun, nullptr);
    ASSERT_EQ(gun->kind, WeaponKind::Hitscan);
    RenderList list;
    render::Gather(list);
    EXPECT_TRUE(list.lights.empty());
    EXPECT_TRUE(list.effects.empty());

    ASSERT_TRUE(gun->Fire());
    render::Gather(list);
    EXPECT_FLOAT_EQ(list.weapon.muzzle, 1.0f);
    ASSERT_EQ(list.lights.size(), 1u);
    EXPECT_LT(glm::distance(list.lights[0].position, list.camera.eye), 1e-4f);
    EXPECT_GT(list.lights[0].color.r, list.lights[0].color.b);  // a warm flash
    // A gun with a flash shape of its own shows it; one without gets the drawn star.
    const bool star = !list.effects.empty() && list.effects[0].kind == render::EffectKind::MuzzleStar;
    EXPECT_EQ(star, gun->muzzleObj == nullptr);

    Seconds(0.1f);
    render::Gather(list);
    EXPECT_TRUE(list.lights.empty());
    EXPECT_TRUE(list.effects.empty());
}

TEST_F(GatherTest, AFightListsItsTracersAFireballItsLightAndShakesTheView) {
    Mission("Mission 15", 30);
    const GameObject* cam = MainCamera();
    // A soldier in plain view fires at the player: its shot's tracer.
    CharacterDamage* enemy = app::LiveEnemies().front();
    GameObject* soldier = enemy->gameObject();
    soldier->setPosition(cam->position() + Vec3{cam->forward().x, 0.0f, cam->forward().z}.Normalized() * 12.0f -
                         Vec3{0.0f, cam->position().y, 0.0f});
    soldier->GetComponent<AI>()->attackTimer = 0.0f;
    // (a hit on the player is heard after the shot: look at the sounds of the frame)
    auto fired = [start = Audio::playedCount()] {
        const auto& r = Audio::recent();
        const std::size_t fresh = static_cast<std::size_t>(std::min<std::uint64_t>(Audio::playedCount() - start, r.size()));
        return std::any_of(r.end() - static_cast<long>(fresh), r.end(), [](const Audio::PlayedSound& p) { return p.clip == "shot_enemy"; });
    };
    for (int i = 0; i < 30 && !fired(); ++i) Frames(1);
    ASSERT_TRUE(fired()) << "the soldier did not fire";
    RenderList list;
    render::Gather(list);
    // The tracer: a long thin glowing streak, blended.
    const auto streak = std::find_if(list.meshes.begin(), list.meshes.end(), [](const MeshInstance& m) {
        return m.mesh == Primitive::Cube && m.emissive >= 1.0f && glm::length(glm::vec3(m.model[2])) > 1.0f &&
               glm::length(glm::vec3(m.model[0])) < 0.1f;
    });
    ASSERT_NE(streak, list.meshes.end()) << "no tracer";
    EXPECT_TRUE(streak->has(render::kTransparent));
    EXPECT_FALSE(streak->has(render::kParticle)) << "a streak is no round speck";

    // A grenade goes off 8 m ahead.
    const Vec3 blast = cam->position() + Vec3{cam->forward().x, 0.0f, cam->forward().z}.Normalized() * 8.0f;
    effects::Explosion(Vec3{blast.x, 0.0f, blast.z}, 6.0f);
    Frames(6);
    render::Gather(list);
    // The fireball: glowing, fading spheres over the blast, metres across.
    auto fire = Near(list, Vec3{blast.x, 0.5f, blast.z}, 2.5f, Primitive::Sphere);
    const bool ball = std::any_of(fire.begin(), fire.end(), [](const MeshInstance* m) {
        return m->emissive >= 1.0f && m->has(render::kTransparent) && m->radius > 1.0f;
    });
    EXPECT_TRUE(ball) << "no fireball";
    // Every round speck of the fight alive now (fireball, smoke, sparks, dust) is listed as a particle, and
    // nothing else is: the debris are tumbling boxes drawn as shapes, and the scene's spheres stay shapes.
    int specks = 0, debris = 0;
    effects::ParticleSample sample;
    for (const effects::Particle& p : effects::Particles()) {
        if (!effects::Sample(p, Time::time(), sample) || sample.size <= 0.0f || sample.color.a <= 0.01f) continue;
        ++(sample.kind == effects::ParticleKind::Debris ? debris : specks);
    }
    EXPECT_GT(specks, 10);
    EXPECT_GT(debris, 5);
    EXPECT_EQ(Count(list, render::kParticle), specks);
    for (const MeshInstance& m : list.meshes) {
        if (m.has(render::kParticle)) {
            EXPECT_EQ(m.mesh, Primitive::Sphere);
        }
    }
    // Its light, on what is around it; none of the fight's shapes casts a shadow.
    EXPECT_TRUE(std::any_of(list.lights.begin(), list.lights.end(), [&](const render::PointLight& l) {
        return glm::distance(l.position, render::ToGlm(blast)) < 2.0f && l.range > 10.0f;
    }));
    for (const MeshInstance* m : fire) EXPECT_FALSE(m->has(render::kCastsShadow));
    // The blast shakes the view: the eye is off the camera's own place, by centimetres.
    const float off = glm::distance(list.camera.eye, render::ToGlm(cam->position()));
    EXPECT_GT(off, 1e-4f);
    EXPECT_LT(off, 0.2f);
    // Gone once the fight's effects have died away.
    Seconds(4.0f);
    render::Gather(list);
    EXPECT_LT(glm::distance(list.camera.eye, render::ToGlm(cam->position())), 1e-5f);
    EXPECT_EQ(std::count_if(list.meshes.begin(), list.meshes.end(), [](const MeshInstance& m) { return m.emissive >= 1.0f && m.has(render::kTransparent); }), 0);
}

TEST_F(GatherTest, GatheringEveryFrameLeavesTheGameAsItWas) {
    // The same mission played twice from the same seed, once with a gather after every frame: the
    // dumps are the same.
    auto play = [&](bool gather) {
        Restart();
        RegisterGame();
        Switch("Mission 15");
        RenderList list;
        for (int i = 0; i < 240; ++i) {
            Frames(1);
            if (gather) render::Gather(list);
        }
        app::StateDumper dumper;
        auto dump = dumper.Dump(nullptr);
        dump.erase("log");
        return dump.dump();
    };
    const std::string plain = play(false), gathered = play(true);
    EXPECT_EQ(plain, gathered);
}

}  // namespace
}  // namespace hm

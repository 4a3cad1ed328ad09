// The enemy soldier's body: its parts as hit locations through the kit's damage routines, its uniforms
// and ranks, and the animation from the AI's state on the game clock (walk, aim, shots, flinch, fall).
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "kit/SoldierBody.h"
#include "kit_fixture.h"
#include "platform/effects.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace hm::kittest {
namespace {

class SoldierTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        KitHooks::onEnemyKilled = [this](CharacterDamage&) { ++kills; };
        KitHooks::onHeadHit = [this](LocationDamage&) { ++headHits; };
    }
    // The arena with a BattleLook of `world` made before any soldier.
    void BattleArena(int world = 1) {
        Arena([world] {
            auto* look = CreateObject("Battle")->AddComponent<BattleLook>();
            look->world = world;
            look->seed = 3;
        });
    }
    static kit::SoldierBody* Body(GameObject* soldier) { return soldier->GetComponent<kit::SoldierBody>(); }
    static Color Jacket(GameObject* soldier) { return Body(soldier)->torso->GetComponent<MeshRenderer>()->color; }

    int kills = 0;
    int headHits = 0;
};

TEST_F(SoldierTest, EveryPartIsAHitLocationAndOnlyTheHeadScoresAHeadHit) {
    struct Case {
        const char* part;  // "" for the root's torso capsule
        bool head;
    };
    const Case cases[] = {{"Head", true}, {"", false}, {"ArmL", false}, {"ArmR", false}, {"LegL", false}, {"LegR", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("part ") + (*c.part ? c.part : "torso"));
        kills = headHits = 0;
        BattleArena();
        SpawnPlayer(Vec3{0, 0, 0});
        GameObject* enemy = SpawnEnemy(Vec3{0, 0, 6});
        Frames(3);  // the soldier takes its pose
        GameObject* part = *c.part ? enemy->FindChild(c.part) : enemy;
        ASSERT_NE(part, nullptr);
        auto* loc = part->GetComponent<LocationDamage>();
        ASSERT_NE(loc, nullptr);
        EXPECT_EQ(loc->characterDamage, enemy->GetComponent<CharacterDamage>());
        // A shot from the player's side straight at the part's own shape meets that part first.
        const Vec3 at = part->GetComponent<Collider>()->WorldCenter();
        const Vec3 from{at.x, at.y, 0.5f};
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(from, Vec3{0, 0, 1}, 20.0f, hit, player_));
        ASSERT_EQ(hit.collider->gameObject(), part);
        hit.collider->gameObject()->GetComponent<LocationDamage>()->ApplyDamage(250.0f, Vec3{0, 0, 1}, from, player_, true, false);
        EXPECT_EQ(kills, 1);
        EXPECT_EQ(headHits, c.head ? 1 : 0);
    }
}

TEST_F(SoldierTest, TheLegsSwingWithTheWalkAndTheCycleFollowsTheSpeed) {
    BattleArena();
    SpawnPlayer(Vec3{0, 0, 0});
    // Far away in the open: both walk towards the player without aiming, one at half the speed.
    GameObject* fast = SpawnEnemy(Vec3{-3, 0, 60});
    GameObject* slow = SpawnEnemy(Vec3{3, 0, 60});
    slow->GetComponent<AI>()->walkSpeed = 1.6f;
    Seconds(0.5f);
    float lo = 1e9f, hi = -1e9f, loY = 1e9f, hiY = -1e9f;
    float fastTurn = 0.0f, slowTurn = 0.0f;
    for (int i = 0; i < 120; ++i) {
        const float f0 = Body(fast)->walkPhase, s0 = Body(slow)->walkPhase;
        Frames(1);
        auto turned = [](float a, float b) { return std::fmod(b - a + 4.0f * 3.14159265f, 2.0f * 3.14159265f); };
        fastTurn += turned(f0, Body(fast)->walkPhase);
        slowTurn += turned(s0, Body(slow)->walkPhase);
        const float leg = Body(fast)->legL->localEulerAngles.x;
        lo = std::min(lo, leg);
        hi = std::max(hi, leg);
        const float footZ = Body(fast)->legL->GetComponent<Collider>()->WorldCenter().z - fast->position().z;
        loY = std::min(loY, footZ);
        hiY = std::max(hiY, footZ);
    }
    EXPECT_GT(hi - lo, 40.0f) << "the leg swings forward and back";
    EXPECT_GT(hiY - loY, 0.2f) << "the leg's hit shape goes with it";
    EXPECT_FALSE(fast->GetComponent<AI>()->aiming());
    EXPECT_NEAR(slowTurn / fastTurn, 0.5f, 0.08f);
}

TEST_F(SoldierTest, TheAimPoseRaisesTheGunToTheShoulder) {
    BattleArena();
    SpawnPlayer(Vec3{0, 0, 0});
    GameObject* walker = SpawnEnemy(Vec3{-4, 0, 60});
    GameObject* shooter = SpawnEnemy(Vec3{4, 0, 10});
    Seconds(1.0f);
    ASSERT_TRUE(shooter->GetComponent<AI>()->aiming());
    ASSERT_FALSE(walker->GetComponent<AI>()->aiming());
    const auto* aimed = Body(shooter);
    const auto* walking = Body(walker);
    EXPECT_GT(aimed->aim, 0.95f);
    EXPECT_LT(walking->aim, 0.05f);
    EXPECT_GT(aimed->gun->localPosition.y, walking->gun->localPosition.y + 0.2f);
    EXPECT_LT(aimed->armR->localEulerAngles.x, walking->armR->localEulerAngles.x - 30.0f) << "the arms come up";
    // The shouldered gun points at the player, level; the lowered one at the ground.
    EXPECT_LT(std::fabs(aimed->GunForward().y), 0.15f);
    EXPECT_LT(walking->GunForward().y, -0.3f);
}

// Each limb's hit shape hangs along the limb as it is drawn, frame by frame: walking and standing,
// heading straight along the world's axis (no turn at all) or not, with the legs swinging or straight.
TEST_F(SoldierTest, EveryLimbsHitShapeHangsAlongTheLimbAsItIsPosed) {
    struct Case {
        const char* name;
        Vec3 at;
        bool stands;
    };
    const Case cases[] = {{"walking along the axis", Vec3{0, 0, -40}, false},
                          {"walking at a slant", Vec3{-17, 0, -31}, false},
                          {"standing along the axis", Vec3{0, 0, -9}, true},
                          {"standing at a slant", Vec3{7, 0, 6}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BattleArena();
        SpawnPlayer(Vec3{0, 0, 0});
        Player()->invulnerable = true;
        GameObject* enemy = SpawnEnemy(c.at);
        if (c.stands) enemy->GetComponent<AI>()->stopDistance = 100.0f;
        const kit::SoldierBody* body = Body(enemy);
        GameObject* limbs[4] = {body->armL, body->armR, body->legL, body->legR};
        float swing = 0.0f;
        for (int frame = 0; frame < 90; ++frame) {
            Frames(1);
            swing = std::max(swing, std::fabs(body->legL->localEulerAngles.x));
            for (GameObject* limb : limbs) {
                SCOPED_TRACE(limb->name());
                const Collider* shape = limb->GetComponent<Collider>();
                const Vec3 middle = limb->TransformPoint(Vec3{0, -shape->height * 0.5f, 0});
                const Vec3 centre = shape->WorldCenter();
                ASSERT_NEAR(centre.x, middle.x, 1e-4f) << "frame " << frame;
                ASSERT_NEAR(centre.y, middle.y, 1e-4f) << "frame " << frame;
                ASSERT_NEAR(centre.z, middle.z, 1e-4f) << "frame " << frame;
            }
        }
        if (c.stands) {
            EXPECT_LT(swing, 1.0f) << "legs straight";
        } else {
            EXPECT_GT(swing, 20.0f) << "legs swinging";
        }
        if (c.at.x == 0.0f) {
            EXPECT_EQ(enemy->localEulerAngles.y, 0.0f) << "no turn";
        }
    }
}

// Soldiers walking in from every side, each facing its own way, all hang their limbs' hit shapes along
// their own limbs, frame after frame, and still when the player steps elsewhere and they all turn.
TEST_F(SoldierTest, SoldiersFacingTheirOwnWaysEachHangTheirLimbsShapesAlongTheirLimbs) {
    BattleArena();
    SpawnPlayer(Vec3{0, 0, 0});
    Player()->invulnerable = true;
    const Vec3 starts[] = {{-17, 0, -31}, {23, 0, -14}, {-12, 0, 27}, {30, 0, 9}};
    std::vector<GameObject*> enemies;
    for (const Vec3& at : starts) enemies.push_back(SpawnEnemy(at));
    std::vector<float> firstYaws;
    for (int frame = 0; frame < 60; ++frame) {
        Frames(1);
        if (frame == 0)
            for (GameObject* enemy : enemies) firstYaws.push_back(enemy->localEulerAngles.y);
        if (frame == 30) player_->setPosition(Vec3{9, 0, -9});
        for (GameObject* enemy : enemies) {
            const kit::SoldierBody* body = Body(enemy);
            for (GameObject* limb : {body->armL, body->armR, body->legL, body->legR}) {
                SCOPED_TRACE(limb->name());
                const Collider* shape = limb->GetComponent<Collider>();
                const Vec3 middle = limb->TransformPoint(Vec3{0, -shape->height * 0.5f, 0});
                const Vec3 centre = shape->WorldCenter();
                ASSERT_NEAR(centre.x, middle.x, 1e-4f) << "frame " << frame << ", soldier at yaw " << enemy->localEulerAngles.y;
                ASSERT_NEAR(centre.z, middle.z, 1e-4f) << "frame " << frame << ", soldier at yaw " << enemy->localEulerAngles.y;
            }
        }
    }
    // They face four ways, and each has turned since its first frame.
    for (std::size_t i = 0; i < enemies.size(); ++i) {
        EXPECT_GT(std::fabs(enemies[i]->localEulerAngles.y - firstYaws[i]), 3.0f) << "soldier " << i;
        for (std::size_t j = i + 1; j < enemies.size(); ++j)
            EXPECT_GT(std::fabs(enemies[i]->localEulerAngles.y - enemies[j]->localEulerAngles.y), 10.0f);
    }
}

// A soldier standing and looking on holds its pose; its limbs' hit shapes still follow every turn of the
// soldier and every change made to a shape, and a hit still makes it flinch.
TEST_F(SoldierTest, AStandingSoldierFollowsItsTurnsChangedShapesAndHits) {
    BattleArena();
    SpawnPlayer(Vec3{0, 0, 0});
    GameObject* enemy = SpawnEnemy(Vec3{0, 0, 10});
    enemy->GetComponent<AI>()->attackRange = 0.0f;  // stands and looks on, firing nothing
    enemy->GetComponent<AI>()->stopDistance = 100.0f;
    Seconds(2.0f);
    const kit::SoldierBody* body = Body(enemy);
    GameObject* limbs[4] = {body->armL, body->armR, body->legL, body->legR};
    // Each limb's shape centre in the soldier's own axes (x right, z forward).
    auto ownAxes = [enemy](const Collider& c) {
        const float yaw = enemy->localEulerAngles.y * 3.14159265f / 180.0f;
        return Vec3{std::cos(yaw) * c.center.x - std::sin(yaw) * c.center.z, c.center.y,
                    std::sin(yaw) * c.center.x + std::cos(yaw) * c.center.z};
    };
    Vec3 before[4];
    for (int i = 0; i < 4; ++i) before[i] = ownAxes(*limbs[i]->GetComponent<Collider>());
    const float yawBefore = enemy->localEulerAngles.y;

    player_->setPosition(Vec3{10, 0, 10});  // round to the soldier's side: it turns to face the player
    Seconds(1.0f);
    ASSERT_GT(std::fabs(enemy->localEulerAngles.y - yawBefore), 45.0f);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(limbs[i]->name());
        const Vec3 now = ownAxes(*limbs[i]->GetComponent<Collider>());
        EXPECT_NEAR(now.x, before[i].x, 1e-3f);
        EXPECT_NEAR(now.y, before[i].y, 1e-3f);
        EXPECT_NEAR(now.z, before[i].z, 1e-3f);
    }

    // A longer leg hangs its centre lower; a centre moved by hand is put back at the next frame.
    auto* leg = body->legL->GetComponent<Collider>();
    const Vec3 legCenter = leg->center;
    leg->height *= 2.0f;
    Frames(1);
    EXPECT_NEAR(leg->center.y, legCenter.y * 2.0f, 1e-4f);
    auto* arm = body->armR->GetComponent<Collider>();
    const Vec3 armCenter = arm->center;
    arm->center = Vec3{5, 5, 5};
    Frames(1);
    EXPECT_NEAR(arm->center.x, armCenter.x, 1e-4f);
    EXPECT_NEAR(arm->center.y, armCenter.y, 1e-4f);
    EXPECT_NEAR(arm->center.z, armCenter.z, 1e-4f);

    // Hit where it stands, it flinches (the collision world sees its arm where the flinch takes it) and
    // comes back to its pose.
    const float torsoBefore = body->torso->localEulerAngles.x;
    const Vec3 armStood = arm->WorldCenter();
    enemy->GetComponent<LocationDamage>()->ApplyDamage(10.0f, Vec3{0, 0, 1}, Vec3{}, player_, true, false);
    Seconds(0.15f);
    EXPECT_LT(body->torso->localEulerAngles.x, torsoBefore - 8.0f) << "thrown back";
    const Vec3 armFlinched = arm->WorldCenter();
    ASSERT_GT(Distance(Vec3{armStood.x, 0, armStood.z}, Vec3{armFlinched.x, 0, armFlinched.z}), arm->radius + 0.002f) << "clear of where it stood";
    const std::vector<Collider*> there = Physics::OverlapSphere(armFlinched, 0.001f);
    EXPECT_NE(std::find(there.begin(), there.end(), arm), there.end());
    Seconds(0.5f);
    EXPECT_EQ(body->torso->localEulerAngles.x, torsoBefore);
}

// A soldier standing still and then put somewhere else by a direct write of its place is met there by
// the collision world from the next frame on, posed or not.
TEST_F(SoldierTest, AStandingSoldierPutElsewhereIsMetWhereItNowStands) {
    for (const bool posed : {true, false}) {
        SCOPED_TRACE(posed ? "posed" : "without its pose");
        BattleArena();
        SpawnPlayer(Vec3{0, 0, 0});
        GameObject* enemy = SpawnEnemy(Vec3{0, 0, 6});
        enemy->GetComponent<AI>()->stopDistance = 100.0f;  // it walks no nearer while it sees the player
        Seconds(1.0f);
        Body(enemy)->setEnabled(posed);
        Frames(2);
        auto* torso = enemy->GetComponent<Collider>();
        auto meets = [torso](Vec3 at) {
            const std::vector<Collider*> there = Physics::OverlapSphere(at, 0.01f);
            return std::find(there.begin(), there.end(), torso) != there.end();
        };
        const Vec3 stood = enemy->position();
        ASSERT_TRUE(meets(torso->WorldCenter()));
        enemy->localPosition = stood + Vec3{0, 0, -1};  // towards the player: it faces the same way
        Frames(1);
        EXPECT_TRUE(meets(torso->WorldCenter()));
        EXPECT_FALSE(meets(torso->WorldCenter() + Vec3{0, 0, 1}));
    }
}

TEST_F(SoldierTest, AHitMakesTheSoldierFlinchAndItRecovers) {
    BattleArena();
    SpawnPlayer(Vec3{0, 0, 0});
    GameObject* enemy = SpawnEnemy(Vec3{0, 0, 60});
    Seconds(0.5f);
    const float before = Body(enemy)->torso->localEulerAngles.x;
    enemy->GetComponent<LocationDamage>()->ApplyDamage(10.0f, Vec3{0, 0, 1}, Vec3{}, player_, true, false);
    Seconds(0.15f);
    EXPECT_LT(Body(enemy)->torso->localEulerAngles.x, before - 8.0f) << "thrown back";
    Seconds(0.5f);
    EXPECT_NEAR(Body(enemy)->torso->localEulerAngles.x, before, 2.0f);
}

TEST_F(SoldierTest, TheDeadBodyFallsInTheSoldiersUniform) {
    BattleArena(2);
    SpawnPlayer(Vec3{0, 0, 0});
    GameObject* enemy = SpawnEnemy(Vec3{0, 0, 8});
    Frames(2);
    const Color jacket = Jacket(enemy);
    enemy->GetComponent<LocationDamage>()->ApplyDamage(500.0f, Vec3{0, 0, 1}, Vec3{}, player_, true, false);
    Frames(1);
    GameObject* dead = nullptr;
    for (GameObject* o : engine::Engine::Instance().AllObjects())
        if (o->name() == "Enemy Dead Body" && !o->destroyed()) dead = o;
    ASSERT_NE(dead, nullptr);
    const auto* body = Body(dead);
    ASSERT_TRUE(body->dead);
    EXPECT_EQ(body->look.world, 2);
    EXPECT_FLOAT_EQ(Jacket(dead).r, jacket.r);
    EXPECT_EQ(dead->FindChild("Head")->GetComponent<Collider>(), nullptr) << "the dead take no hits";
    const float start = body->pivot->localEulerAngles.x;
    Seconds(0.3f);
    const float midway = body->pivot->localEulerAngles.x;
    Seconds(1.0f);
    const float down = body->pivot->localEulerAngles.x;
    EXPECT_GT(start, -15.0f);
    EXPECT_LT(midway, start);
    EXPECT_GT(midway, down);
    EXPECT_NEAR(down, -88.0f, 1.0f) << "lying on its back";
    EXPECT_LT(body->head->position().y, 0.5f);
}

TEST_F(SoldierTest, UniformsFollowTheWorldAndEachGroupHasAnOfficerAndAHeavy) {
    std::vector<Color> jackets;
    for (int world : {1, 2}) {
        BattleArena(world);
        std::vector<kit::SoldierRank> ranks;
        std::vector<float> widths;
        for (int i = 0; i < 12; ++i) {
            GameObject* e = SpawnEnemy(Vec3{static_cast<float>(i) * 2.0f, 0, 30});
            ranks.push_back(Body(e)->look.rank);
            widths.push_back(Body(e)->torso->GetComponent<MeshRenderer>()->scale.x);
            EXPECT_EQ(Body(e)->look.world, world);
        }
        for (auto rank : {kit::SoldierRank::Rifleman, kit::SoldierRank::Officer, kit::SoldierRank::Heavy})
            EXPECT_NE(std::find(ranks.begin(), ranks.end(), rank), ranks.end()) << "rank " << static_cast<int>(rank);
        const auto heavy = std::find(ranks.begin(), ranks.end(), kit::SoldierRank::Heavy) - ranks.begin();
        const auto rifleman = std::find(ranks.begin(), ranks.end(), kit::SoldierRank::Rifleman) - ranks.begin();
        EXPECT_GT(widths[static_cast<std::size_t>(heavy)], widths[static_cast<std::size_t>(rifleman)]);
        jackets.push_back(Jacket(FindGameObjectsWithTag("Enemy")[static_cast<std::size_t>(rifleman)]));
    }
    EXPECT_GT(jackets[1].r + jackets[1].g + jackets[1].b, jackets[0].r + jackets[0].g + jackets[0].b + 0.3f)
        << "the winter uniform is the lighter one";
}

TEST_F(SoldierTest, EveryShotShowsAFlashATracerAndIsHeardFromTheSoldier) {
    struct Case {
        float accuracy;
        bool hits;
    };
    for (const Case c : {Case{1.0f, true}, Case{0.0f, false}}) {
        SCOPED_TRACE(c.hits ? "hits" : "misses");
        BattleArena();
        SpawnPlayer(Vec3{0, 0, 0});
        Player()->invulnerable = true;
        GameObject* enemy = SpawnEnemy(Vec3{2, 0, 12});
        AI* ai = enemy->GetComponent<AI>();
        ai->accuracy = c.accuracy;
        ai->attackTimer = 10.0f;
        Seconds(0.5f);  // closing in, gun up
        ai->attackTimer = 0.0f;
        const auto heard = Audio::playedCount();
        Frames(1);
        ASSERT_EQ(Audio::playedCount(), heard + 1);
        const Audio::PlayedSound& shot = Audio::recent().back();
        EXPECT_EQ(shot.clip, "shot_enemy");
        ASSERT_TRUE(shot.positional);
        EXPECT_LT(Distance(shot.position, enemy->position()), 0.5f);

        const double now = Time::time();
        const Vec3 muzzle = Body(enemy)->Muzzle();
        int flashes = 0, tracers = 0;
        for (const auto& p : effects::Particles()) {
            effects::ParticleSample s;
            if (effects::Sample(p, now, s) && s.kind == effects::ParticleKind::MuzzleFlash && Distance(s.position, muzzle) < 0.4f)
                ++flashes;
        }
        const Vec3 chest = player_->position() + Vec3{0, 1.25f, 0};
        for (const auto& t : effects::Tracers()) {
            effects::TracerSample s;
            if (!effects::Sample(t, now, s)) continue;
            ++tracers;
            EXPECT_LT(Distance(t.from, muzzle), 0.4f);
            if (c.hits) EXPECT_LT(Distance(t.to, chest), 1e-3f);
            else EXPECT_GT(Distance(t.to, chest), 0.5f);
        }
        EXPECT_EQ(flashes, 1);
        EXPECT_EQ(tracers, 1);
    }
}

}  // namespace
}  // namespace hm::kittest

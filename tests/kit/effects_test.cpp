// The fight's effects: what explosions and shots start, their looks over time, the fixed size of the
// pools and the front-end's budget in a heavy fight, the camera's shake, and that they neither draw from
// the game's random source nor change with anything but their own seed.
#include <cmath>
#include <map>
#include <vector>

#include "kit/KitUtil.h"
#include "kit_fixture.h"
#include "platform/effects.h"
#include "platform/random.h"

namespace hm::kittest {
namespace {

using effects::ParticleKind;

// Grenades, the player's shots and direct calls start effects, and the tests count or measure what
// is live at a point in time. An effect is a record in a pool, not an object in the scene; Sample
// works out its looks from that record and a time, and returns false when it isn't live then.
// Pools, budget and the effects' own random source are global: Reset starts the pools and the
// source afresh from a seed, while the budget stays until it is set again.
class EffectsTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        Arena([] { CreateObject("Battle")->AddComponent<BattleLook>()->seed = 11; });
    }
    void TearDown() override {
        // The budget outlives Reset, so a lowered one would otherwise carry over into the next
        // test in the same process.
        effects::SetBudget(effects::kMaxParticles);  // as a run without a window has it
        KitTest::TearDown();
    }

    // The live particles of each kind now.
    static std::map<ParticleKind, int> LiveKinds() {
        // A kind with nothing live has no entry; reading it with [] on the returned copy gives 0,
        // which the tests use.
        std::map<ParticleKind, int> n;
        effects::ParticleSample s;
        for (const auto& p : effects::Particles())
            if (effects::Sample(p, Time::time(), s)) ++n[s.kind];
        return n;
    }
    static int LiveTracers() {
        int n = 0;
        effects::TracerSample s;
        for (const auto& t : effects::Tracers()) n += effects::Sample(t, Time::time(), s);
        return n;
    }
    static int LiveLights() {
        int n = 0;
        effects::LightSample s;
        for (const auto& l : effects::Lights()) n += effects::Sample(l, Time::time(), s);
        return n;
    }
    static int LiveParticles() {
        int n = 0;
        for (const auto& [kind, count] : LiveKinds()) n += count;
        return n;
    }
    // Ten grenades that go off together 8 to 9 m ahead of a player at the origin.
    void GrenadeWave() {
        // i % 5 spreads x from -2 to 2 and i / 5 gives two rows at z 8 and 9: grenade 7 lands at x
        // 0, z 9.
        for (int i = 0; i < 10; ++i) Grenade(Vec3{static_cast<float>(i % 5) - 2.0f, 0.1f, 8.0f + static_cast<float>(i / 5)});
    }
    // A grenade that goes off in the next frame.
    GameObject* Grenade(Vec3 at) {
        GameObject* g = Instantiate(Template("Frag Grenade Body"), at, Vec3{});
        g->GetComponent<kit::GrenadeBody>()->fuse = 0.001f;
        return g;
    }
};

TEST_F(EffectsTest, AnExplosionIsAFireballSmokeDebrisSparksALightAndAShake) {
    SpawnPlayer(Vec3{0, 0, 0});
    Grenade(Vec3{0, 0.1f, 8});
    Frames(1);
    auto kinds = LiveKinds();
    EXPECT_GE(kinds[ParticleKind::Fireball], 1);
    EXPECT_GE(kinds[ParticleKind::Smoke], 5);
    EXPECT_GE(kinds[ParticleKind::Debris], 8);
    EXPECT_GE(kinds[ParticleKind::Spark], 5);
    EXPECT_EQ(LiveLights(), 1);
    EXPECT_EQ(CountNamed("Explosion"), 0) << "no object in the scene for it";

    // The fireball grows and fades; the smoke outlives it; the debris comes down and lies still.
    auto core = [] {
        // Takes the first live fireball in pool order, so both calls look at the same one while it
        // lives; with none left it returns a default sample.
        for (const auto& p : effects::Particles()) {
            effects::ParticleSample s;
            if (p.kind == ParticleKind::Fireball && effects::Sample(p, Time::time(), s)) return s;
        }
        return effects::ParticleSample{};
    };
    const effects::ParticleSample early = core();
    Seconds(0.25f);
    const effects::ParticleSample later = core();
    EXPECT_GT(later.size, early.size * 2.0f);
    EXPECT_LT(later.color.a, early.color.a);
    Seconds(0.75f);
    kinds = LiveKinds();
    EXPECT_EQ(kinds[ParticleKind::Fireball], 0);
    EXPECT_GE(kinds[ParticleKind::Smoke], 5);
    for (const auto& p : effects::Particles()) {
        effects::ParticleSample s;
        // Sampling 0.15 s ahead needs no frames, since the time is passed in, and it skips debris
        // that ends before then. What remains must rest on the ground, its centre half its size
        // up.
        if (p.kind == ParticleKind::Debris && effects::Sample(p, Time::time() + 0.15, s)) {
            EXPECT_NEAR(s.position.y, p.size0 * 0.5f, 1e-3f);
            EXPECT_EQ(s.velocity.Length(), 0.0f);
        }
    }
    Seconds(3.5f);
    EXPECT_EQ(effects::LiveCount(Time::time()), 0) << "everything has died away";
}

TEST_F(EffectsTest, TheShakeFallsWithDistanceAndFadesOut) {
    Frames(1);
    effects::Explosion(Vec3{0, 0, 0}, 6.0f);
    // The shake can be asked for at a given time, so no frame has to run: 0.05 s after the blast
    // for the three distances, 1.05 s after it for the last check.
    const double now = Time::time() + 0.05;
    // Absolute values keep a turn to one side from cancelling one to the other. The sum mixes
    // lengths and angles, so it serves just for comparing and for telling exactly zero.
    auto size = [](const effects::Shake& s) { return s.offset.Length() + std::fabs(s.pitch) + std::fabs(s.yaw); };
    const float near = size(effects::CameraShake(Vec3{0, 1.6f, 3}, now));
    const float mid = size(effects::CameraShake(Vec3{0, 1.6f, 15}, now));
    const float far = size(effects::CameraShake(Vec3{0, 1.6f, 40}, now));
    EXPECT_GT(near, mid);
    EXPECT_GT(mid, 0.0f);
    EXPECT_EQ(far, 0.0f);
    EXPECT_EQ(size(effects::CameraShake(Vec3{0, 1.6f, 3}, now + 1.0)), 0.0f);
}

TEST_F(EffectsTest, ThePlayersShotsLeaveSparksDustOrBloodWhereTheyLand) {
    struct Case {
        const char* what;
        float pitch;  // degrees, down
        bool cover, enemy;
        ParticleKind expect;
    };
    const Case cases[] = {
        {"cover", 0.0f, true, false, ParticleKind::Spark},
        {"floor", 30.0f, false, false, ParticleKind::Dust},
        {"soldier", 0.0f, false, true, ParticleKind::Blood},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Arena([] { CreateObject("Battle")->AddComponent<BattleLook>(); });
        SpawnPlayer(Vec3{0, 0, 0});
        if (c.cover) Box(Vec3{0, 1, 6}, Vec3{3, 2, 0.5f});
        // With its AI off the soldier doesn't shoot back, so its tracers and impacts stay out of
        // the counts.
        if (c.enemy) SpawnEnemy(Vec3{0, 0, 8})->GetComponent<AI>()->setEnabled(false);
        Frames(2);
        Camera()->localEulerAngles = Vec3{c.pitch, 0, 0};
        Camera()->GetComponent<SmoothMouseLook>()->setEnabled(false);
        for (int position : {3, 5}) {  // the pistol leaves no tracer, the MP5 (automatic) one
            WeaponBehavior* gun = Weapons()->WeaponAt(position);
            // Without spread the shot follows the camera's line, so it hits what the case was set
            // up for.
            gun->spread = 0.0f;
            ASSERT_TRUE(gun->Fire());
            EXPECT_EQ(LiveTracers(), position == 5 ? 1 : 0) << "position " << position;
            EXPECT_GE(LiveKinds()[c.expect], 1);
            Frames(1);
        }
    }
}

TEST_F(EffectsTest, TenGrenadesAtOnceStayWithinTheBudget) {
    SpawnPlayer(Vec3{0, 0, -20});
    for (int i = 0; i < 8; ++i) SpawnEnemy(Vec3{static_cast<float>(i) - 4.0f, 0, 10});
    constexpr int kBudget = effects::kMaxParticles + effects::kMaxTracers + effects::kMaxLights;
    int mostParticles = 0;
    for (int wave = 0; wave < 3; ++wave) {
        for (int i = 0; i < 10; ++i) Grenade(Vec3{static_cast<float>(i % 5) - 2.0f, 0.1f, 8.0f + static_cast<float>(i / 5)});
        for (int f = 0; f < 20; ++f) {
            Frames(1);
            ASSERT_LE(effects::LiveCount(Time::time()), kBudget);
            ASSERT_LE(LiveLights(), effects::kMaxLights);
            int particles = 0;
            for (const auto& [kind, n] : LiveKinds()) particles += n;
            mostParticles = std::max(mostParticles, particles);
            // The newest explosions always show: the oldest effects give way to them.
            if (f == 0) {
                // Ten grenades went off in this frame, so at least ten fireballs, one for each,
                // must be live even in a full pool.
                EXPECT_GE(LiveKinds()[ParticleKind::Fireball], 10);
            }
        }
    }
    // Blown this hard, the pool fills (a particle that dies on this very frame may leave one slot short).
    EXPECT_GE(mostParticles, effects::kMaxParticles - 4);
}

TEST_F(EffectsTest, EachBudgetHoldsUnderWavesOfGrenadesAndTheNewestExplosionsShow) {
    SpawnPlayer(Vec3{0, 0, -20});
    for (int i = 0; i < 8; ++i) SpawnEnemy(Vec3{static_cast<float>(i) - 4.0f, 0, 10});
    for (int budget : {32, 96, 256}) {
        SCOPED_TRACE("budget " + std::to_string(budget));
        effects::SetBudget(budget);
        EXPECT_EQ(effects::Budget(), budget);
        // Tracers and lights have budgets of their own that stay below their maximum here, yet
        // keep a floor of 4 and 2, so even a budget of 32 leaves room for some.
        EXPECT_LT(effects::TracerBudget(), effects::kMaxTracers);
        EXPECT_GE(effects::TracerBudget(), 4);
        EXPECT_LT(effects::LightBudget(), effects::kMaxLights);
        EXPECT_GE(effects::LightBudget(), 2);
        int most = 0;
        for (int wave = 0; wave < 2; ++wave) {
            GrenadeWave();
            for (int f = 0; f < 20; ++f) {
                Frames(1);
                ASSERT_LE(LiveParticles(), budget);
                ASSERT_LE(LiveTracers(), effects::TracerBudget());
                ASSERT_LE(LiveLights(), effects::LightBudget());
                most = std::max(most, LiveParticles());
                if (f == 0) {
                    // The fireballs outrank the rest: the wave's own fill what the budget allows.
                    EXPECT_GE(LiveKinds()[ParticleKind::Fireball], std::min(budget, 50) - 2);
                }
            }
        }
        EXPECT_GE(most, budget - 2) << "ten grenades fill any budget";
        // Gives this round's effects time to die out, so that the next, larger budget has to be
        // filled by its own waves.
        Seconds(4.0f);
    }
}

TEST_F(EffectsTest, ALoweredBudgetTrimsAtOnceAndARaisedOneLetsMoreIn) {
    SpawnPlayer(Vec3{0, 0, -20});
    GrenadeWave();
    Frames(2);
    ASSERT_GT(LiveParticles(), 96);
    effects::SetBudget(32);
    // No frame runs after SetBudget, so the trimming has to happen without waiting for one.
    EXPECT_LE(LiveParticles(), 32) << "what lives beyond the budget ends at once";
    EXPECT_GT(LiveParticles(), 0) << "what lives within it stays";
    Seconds(4.0f);
    effects::SetBudget(effects::kMaxParticles);
    GrenadeWave();
    Frames(2);
    EXPECT_GT(LiveParticles(), 96);
}

TEST_F(EffectsTest, AFullBudgetKeepsAnExplosionsFireAndSmokeOverAFloodOfImpacts) {
    Frames(1);
    effects::SetBudget(32);
    effects::Explosion(Vec3{0, 0, 0}, 6.0f);
    Frames(1);
    auto kinds = LiveKinds();
    const int fire = kinds[ParticleKind::Fireball], smoke = kinds[ParticleKind::Smoke];
    ASSERT_GE(fire, 5);
    ASSERT_GE(smoke, 6);
    // Thirty shots into cover and floor: a hundred and more sparks and puffs of dust.
    for (int i = 0; i < 30; ++i)
        effects::Impact(Vec3{2, 1, 0}, Vec3{-1, 0, 0}, i % 2 ? effects::Surface::Cover : effects::Surface::Ground);
    // No frame has run since the first count, so nothing has ended by age: a lower number of fire
    // or smoke could come only from impacts pushing them out.
    kinds = LiveKinds();
    EXPECT_EQ(kinds[ParticleKind::Fireball], fire);
    EXPECT_EQ(kinds[ParticleKind::Smoke], smoke);
    EXPECT_GT(kinds[ParticleKind::Spark] + kinds[ParticleKind::Dust], 0) << "the impacts show in what is left";
    EXPECT_LE(LiveParticles(), 32);
    // Muzzle flashes outrank the smoke: who is shooting always shows.
    for (int i = 0; i < 40; ++i) effects::MuzzleFlash(Vec3{static_cast<float>(i), 1.4f, 5}, Vec3{0, 0, -1});
    // With 32 slots, 20 flashes leave at most 12 for everything else.
    EXPECT_GE(LiveKinds()[ParticleKind::MuzzleFlash], 20);
    EXPECT_LE(LiveParticles(), 32);
}

TEST_F(EffectsTest, TheBudgetChangesNoRandomDrawAndResetKeepsIt) {
    auto fight = [] {
        effects::Reset(5);
        effects::Explosion(Vec3{0, 0, 0}, 6.0f);
        for (int i = 0; i < 20; ++i) effects::Impact(Vec3{1, 1, 1}, Vec3{0, 0, -1}, effects::Surface::Flesh);
        // The next value from the effects' own source depends on how many draws came before it.
        // Equal values mean the full and the cut fight drew equally often; if a left-out effect
        // skipped its draws, the effects after it would change with the budget.
        return effects::Draw(0.0f, 1.0f);
    };
    Random::InitState(99);
    const float plain = Random::Value();
    Random::InitState(99);
    effects::SetBudget(effects::kMaxParticles);
    const float full = fight();
    effects::SetBudget(32);
    EXPECT_EQ(fight(), full) << "a left-out effect makes its draws all the same";
    EXPECT_EQ(effects::Budget(), 32) << "a mission's reset keeps the front-end's budget";
    // `plain` is the first value after seed 99. Both fights lie between the second seeding and
    // this draw, and a single draw by them from the game's source would shift it.
    EXPECT_EQ(Random::Value(), plain) << "the game's draws are untouched";
}

TEST_F(EffectsTest, EffectsNeverDrawFromTheGamesRandomSourceAndRepeatWithTheirSeed) {
    auto snapshot = [] {
        std::vector<float> v;
        for (const auto& p : effects::Particles()) {
            v.push_back(p.velocity.x);
            v.push_back(p.velocity.y);
            v.push_back(p.life);
        }
        return v;
    };
    Random::InitState(99);
    const float plain = Random::Value();

    Random::InitState(99);
    effects::Reset(5);
    effects::Explosion(Vec3{0, 0, 0}, 6.0f);
    effects::Impact(Vec3{1, 1, 1}, Vec3{0, 0, -1}, effects::Surface::Cover);
    const std::vector<float> first = snapshot();
    EXPECT_EQ(Random::Value(), plain) << "the game's draws are untouched";

    // Reset must also empty the pool: leftovers from the first run would make the second snapshot
    // longer.
    effects::Reset(5);
    effects::Explosion(Vec3{0, 0, 0}, 6.0f);
    effects::Impact(Vec3{1, 1, 1}, Vec3{0, 0, -1}, effects::Surface::Cover);
    EXPECT_EQ(snapshot(), first);
    // A different seed has to give other values, or the equality above could hold for effects that
    // draw nothing at all.
    effects::Reset(6);
    effects::Explosion(Vec3{0, 0, 0}, 6.0f);
    effects::Impact(Vec3{1, 1, 1}, Vec3{0, 0, -1}, effects::Surface::Cover);
    EXPECT_NE(snapshot(), first);
}

}  // namespace
}  // namespace hm::kittest

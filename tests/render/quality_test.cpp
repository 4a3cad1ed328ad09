// The graphics quality table: each level's render options never fall as the level rises, the lowest is
// the cheapest and the highest the richest, and the gather pass hands the device's level and every
// surface's material to the draw pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/render/Quality.h"
#include "app/render/RenderList.h"
#include "platform/device.h"
#include "platform/effects.h"
#include "platform/object.h"
#include "platform/render.h"
#include "scenes/Game.h"
#include "support/engine_fixture.h"

namespace hm {
namespace {

using render::kQualityLevels;
using render::QualityOptions;
using render::ShadowMode;

// The texture detail as a number that grows with it (flat colours the least).
int Detail(const QualityOptions& q) { return q.textureLevel < 0 ? -1 : 100 - q.textureLevel; }

TEST(QualityTable, HasALevelForEachOfTheSettingsChoices) {
    EXPECT_EQ(kQualityLevels.size(), Device::qualityNames().size());
}

TEST(QualityTable, NoOptionFallsAsTheLevelRises) {
    for (std::size_t i = 1; i < kQualityLevels.size(); ++i) {
        const QualityOptions &lower = kQualityLevels[i - 1], &higher = kQualityLevels[i];
        SCOPED_TRACE(Device::qualityNames()[i]);
        EXPECT_GE(higher.renderScale, lower.renderScale);
        EXPECT_GE(higher.effectBudget, lower.effectBudget);
        EXPECT_GE(static_cast<int>(higher.shadows), static_cast<int>(lower.shadows));
        EXPECT_GE(Detail(higher), Detail(lower));
        EXPECT_GE(higher.fogScale, lower.fogScale);
        EXPECT_GE(higher.samples, lower.samples);
        EXPECT_GE(higher.meshDetail, lower.meshDetail);
    }
}

TEST(QualityTable, TheLowestIsTheCheapestAndTheHighestTheRichest) {
    const QualityOptions &low = kQualityLevels.front(), &high = kQualityLevels.back();
    EXPECT_EQ(low.shadows, ShadowMode::Off);
    EXPECT_LT(low.textureLevel, 0) << "flat colours";
    EXPECT_EQ(low.samples, 0);
    EXPECT_LT(low.renderScale, high.renderScale);
    EXPECT_GT(low.renderScale, 0.25f) << "enemies and cover must still read";
    EXPECT_GE(low.effectBudget, 32) << "an explosion's fireball and smoke, and the shots' flashes, still show";
    EXPECT_EQ(high.shadows, ShadowMode::Mapped);
    EXPECT_EQ(high.textureLevel, 0);
    EXPECT_FLOAT_EQ(high.renderScale, 1.0f);
    EXPECT_GT(high.samples, 0);
    EXPECT_EQ(high.meshDetail, 2);
    EXPECT_EQ(high.effectBudget, effects::kMaxParticles) << "all of the effects' pools";
    // Multisampled pictures are resolved at their own size: only full-size levels ask for samples.
    for (const QualityOptions& q : kQualityLevels) {
        if (q.samples > 0) {
            EXPECT_FLOAT_EQ(q.renderScale, 1.0f);
        }
    }
}

TEST(QualityTable, LevelsOutsideTheListClampToItsEnds) {
    EXPECT_EQ(&render::Quality(-3), &kQualityLevels.front());
    EXPECT_EQ(&render::Quality(99), &kQualityLevels.back());
    EXPECT_EQ(&render::Quality(2), &kQualityLevels[2]);
}

class QualityGather : public test::EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        RegisterGame();
    }
};

TEST_F(QualityGather, TheListCarriesTheDeviceLevelAndEachSurfacesMaterial) {
    Switch("Mission 1");
    Frames(5);
    render::RenderList list;
    for (int level : {0, 2, 5}) {
        Device::setQualityLevel(level);
        render::Gather(list);
        EXPECT_EQ(list.quality, level);
    }
    // Every shown renderer's material reaches its shape: count them by material both ways.
    int byMaterial[6] = {}, listed[6] = {};
    for (GameObject* o : engine::Engine::Instance().AllObjects()) {
        if (!o->activeInHierarchy()) continue;
        for (const MeshRenderer* r : o->GetComponents<MeshRenderer>())
            if (r->enabled()) ++byMaterial[static_cast<int>(r->material)];
    }
    for (const render::MeshInstance& m : list.meshes) ++listed[static_cast<int>(m.material)];
    for (Material m : {Material::Concrete, Material::Sand, Material::Wood, Material::Metal, Material::Snow}) {
        SCOPED_TRACE(static_cast<int>(m));
        EXPECT_LE(listed[static_cast<int>(m)], byMaterial[static_cast<int>(m)]);
    }
    EXPECT_GT(listed[static_cast<int>(Material::Concrete)], 0) << "the desert compound's walls";
    EXPECT_GT(listed[static_cast<int>(Material::Sand)], 0) << "its floor";
}

}  // namespace
}  // namespace hm

// The equip set under the six gun names.
#include <array>
#include <optional>

#include "platform/prefs.h"
#include "state/InventorySaver.h"
#include "state/test_env.h"

namespace hm {
namespace {

using Set = std::array<bool, 6>;
// The order is that of WeaponsEnum, checked by the last test here, and position i is also the
// index into Set. Reordering the names shifts every expected set in these tests.
const char* const kNames[] = {"MP5", "Pistol", "Knife", "AK48", "M16", "Sniper"};

struct LoadCase {
    const char* what;
    std::array<std::optional<int>, 6> stored;  // nothing: key absent
    Set expected;
};

class InventoryLoad : public test_env::EngineTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(InventoryLoad, ReadsTheSetFromTheSixKeys) {
    const auto& c = GetParam();
    for (int i = 0; i < 6; ++i)
        if (c.stored[i]) PlayerPrefs::SetInt(kNames[i], *c.stored[i]);
    EXPECT_EQ(InventorySaver::LoadInventory(), c.expected);
}

// Marks an absent key in the rows below, which differs from a stored 0: for MP5 the two give
// opposite results.
const std::nullopt_t _ = std::nullopt;
// An absent MP5 key reads as equipped and the other five as not equipped. A stored value counts as
// equipped when it is not 0, so both 2 and -1 give true.
INSTANTIATE_TEST_SUITE_P(
    Stores, InventoryLoad,
    ::testing::Values(
        LoadCase{"emptyStoreIsMP5Alone", {_, _, _, _, _, _}, {true, false, false, false, false, false}},
        LoadCase{"mp5OffAndRestAbsentIsEmpty", {0, _, _, _, _, _}, {false, false, false, false, false, false}},
        LoadCase{"twoAndMinusOneCountAsEquipped", {_, 2, -1, 0, _, 1}, {true, true, true, false, false, true}},
        LoadCase{"allStored", {1, 1, 1, 1, 1, 1}, {true, true, true, true, true, true}}),
    [](const auto& info) { return std::string(info.param.what); });

class InventorySave : public test_env::EngineTest {};

TEST_F(InventorySave, KnifeAndSniperWritesAllSixKeysAndLoadsBack) {
    const Set set{false, false, true, false, false, true};
    InventorySaver::SaveEntireInventory(set);
    const int expected[] = {0, 0, 1, 0, 0, 1};
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(PlayerPrefs::HasKey(kNames[i])) << kNames[i];
        // The fallback 7 is neither 0 nor 1, so a key that was not written cannot pass for a
        // stored 0.
        EXPECT_EQ(PlayerPrefs::GetInt(kNames[i], 7), expected[i]) << kNames[i];
    }
    EXPECT_EQ(prefs().Snapshot().size(), 6u) << "no flag or other key is written";
    EXPECT_EQ(InventorySaver::LoadInventory(), set);

    // The first load could be served from memory; the one after the restart shows that the set
    // outlives the engine.
    RestartEngine();
    EXPECT_EQ(InventorySaver::LoadInventory(), set);
}

TEST_F(InventorySave, OneItemWritesOnlyItsKey) {
    InventorySaver::SaveInventoryItem(WeaponsEnum::AK48, true);
    // Each fallback is the opposite of the expected value, 0 here and 1 after the item is switched
    // off, so a missing key fails both checks.
    EXPECT_EQ(PlayerPrefs::GetInt("AK48", 0), 1);
    InventorySaver::SaveInventoryItem(WeaponsEnum::AK48, false);
    EXPECT_EQ(PlayerPrefs::GetInt("AK48", 1), 0);
    EXPECT_EQ(prefs().Snapshot().size(), 1u);
}

TEST(WeaponsEnumNames, AreThePreferenceKeys) {
    // kNames has six entries, so the enum count must not grow past six without a new name in that
    // list.
    for (int i = 0; i < kWeaponsEnumCount; ++i)
        EXPECT_EQ(WeaponsEnumName(static_cast<WeaponsEnum>(i)), kNames[i]);
}

}  // namespace
}  // namespace hm

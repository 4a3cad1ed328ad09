// The save store: every field under its own name, the saved-data flag, save slots and the warnings.
#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <functional>

#include "platform/prefs.h"
#include "state/SavedVariables.h"
#include "state/Variables.h"
#include "state/test_env.h"

namespace hm {
namespace {

using test_env::CountLogged;
using test_env::LogLines;

// Full text of the warning a load gives when it finds no saved data; CountLogged and LogLines
// compare whole records, so it must match to the last character.
constexpr const char* kNoData = "NO SAVED DATA, PLEASE SAVE YOUR DATA BEFORE YOU TRY AND LOAD ANY INFORMATION";
// Error logged for a field type the save store names but does not keep; the odd-record test
// expects it once per such field on every pass.
constexpr const char* kNeedPro = "YOU NEED PRO TO USE THIS VARIABLE TYPE";

// Floats are compared by bit pattern here because == treats 0.0f and -0.0f as equal, which would
// hide a lost sign.
std::uint32_t Bits(float f) { return std::bit_cast<std::uint32_t>(f); }

// Each test gets an engine on an empty store from the base fixture, then works on the static
// fields of Variables, which outlive both engine and test. A typical test changes fields, saves,
// disturbs memory or store, loads, and compares the two sides.
class SavedVariablesTest : public test_env::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The fields are static, so without this reset the values left by one test would be the
        // starting point of the next.
        Variables::ResetToInitialValues();
    }
    // Gives every field a value unlike its initial one (the name stays empty on purpose).
    static void ChangeEveryField() {
        // n is the field's position counted from 1 and makes the values differ: floats become
        // -1/10, -1/17, -1/24 and so on, ints 100001, 100002 and so on. None of these fractions is
        // exact in binary, so a store that drops low bits is noticed.
        int n = 0;
        for (const FieldInfo& f : Variables::Fields()) {
            ++n;
            if (f.type == FieldType::Float) f.As<float>() = -1.0f / static_cast<float>(n * 7 + 3);
            else if (f.type == FieldType::Int) f.As<int>() = 100000 + n;
            else if (f.type == FieldType::String) f.As<std::string>() = "";
        }
        Variables::playerName = "";
    }
    // Copy of all float, int and string fields, grouped by type. Floats are held as bits, so the
    // defaulted comparison is exact down to the sign of zero.
    struct Values {
        std::vector<std::uint32_t> floats;
        std::vector<int> ints;
        std::vector<std::string> strings;
        bool operator==(const Values&) const = default;
    };
    static Values Current() {
        Values v;
        for (const FieldInfo& f : Variables::Fields()) {
            if (f.type == FieldType::Float) v.floats.push_back(Bits(f.As<float>()));
            else if (f.type == FieldType::Int) v.ints.push_back(f.As<int>());
            else if (f.type == FieldType::String) v.strings.push_back(f.As<std::string>());
        }
        return v;
    }
    // Keys come in the snapshot's own order. The tests compare them with a sorted list, so they
    // rely on the snapshot being ordered by key.
    std::vector<std::string> StoredKeys() {
        std::vector<std::string> keys;
        for (auto& [k, v] : prefs().Snapshot()) keys.push_back(k);
        return keys;
    }
};

// Pins names, spelling and order. The names are also the store keys, so renaming a field would
// leave its older saved value unread.
TEST_F(SavedVariablesTest, FieldsAreTheGameVariablesInDeclarationOrder) {
    const std::vector<std::string> expected = {
        "volumeMusic", "volumeSFX", "playerExpereience", "playerMoney", "playerMoneyGained",
        "playerExpereinceTillNextLevel", "playerLevel", "totalHealthPacks", "totalGernades", "playerName",
        "moveSpeed", "attackSpeed", "SensitivityValue", "SmoothnessValue", "newData"};
    std::vector<std::string> names;
    for (const FieldInfo& f : SavedVariables::ReturnType()) names.emplace_back(f.name);
    EXPECT_EQ(names, expected);
    EXPECT_EQ(SavedVariables::ReturnType()[9].type, FieldType::String);
    EXPECT_EQ(SavedVariables::ReturnType()[3].type, FieldType::Int);
    EXPECT_EQ(SavedVariables::ReturnType()[0].type, FieldType::Float);
}

// Without the flag a load must leave the fields alone: the 3 health packs and level 1 seen here
// are the initial values, not the zeros a missing key would give.
TEST_F(SavedVariablesTest, LoadOnAFreshInstallWarnsAndKeepsTheInitialValues) {
    SavedVariables::Load();
    EXPECT_EQ(CountLogged(LogLevel::Warning, kNoData), 1);
    EXPECT_EQ(Variables::playerMoney, 0);
    EXPECT_EQ(Variables::totalHealthPacks, 3);
    EXPECT_EQ(Variables::totalGernades, 3);
    EXPECT_EQ(Variables::playerExpereinceTillNextLevel, 100);
    EXPECT_EQ(Variables::playerLevel, 1);
    EXPECT_EQ(Bits(Variables::SensitivityValue), Bits(0.0f));
    EXPECT_EQ(Bits(Variables::attackSpeed), Bits(3.0f));
    EXPECT_TRUE(prefs().Snapshot().empty()) << "a load writes nothing";
}

// Loads twice: first from the running engine, then after a restart on the same folder, where the
// values can only come from what reached the disk.
TEST_F(SavedVariablesTest, SaveThenLoadRestoresEveryFieldExactlyAlsoAfterARestart) {
    ChangeEveryField();
    const Values saved = Current();
    SavedVariables::SaveVariables();

    Variables::ResetToInitialValues();
    // The saved name is empty, so memory needs some other name first; otherwise a load that
    // skipped empty strings would still pass.
    Variables::playerName = "someone else";
    SavedVariables::Load();
    EXPECT_EQ(Current(), saved);
    EXPECT_EQ(Variables::playerName, "");

    RestartEngine();
    // A restart renews the engine but not the static fields, so they must be reset again or the
    // comparison would pass without any load.
    Variables::ResetToInitialValues();
    SavedVariables::Load();
    EXPECT_EQ(Current(), saved);
    EXPECT_EQ(CountLogged(LogLevel::Warning, kNoData), 0);
}

TEST_F(SavedVariablesTest, SaveWritesOneKeyPerFieldInItsTypeAndTheFlag) {
    SavedVariables::SaveVariables();
    auto keys = StoredKeys();
    std::vector<std::string> expected;
    for (const FieldInfo& f : Variables::Fields()) expected.emplace_back(f.name);
    expected.emplace_back("savedVariable");
    // Fields are listed in declaration order while the snapshot is ordered by key, hence the sort
    // before comparing.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(PlayerPrefs::GetInt("savedVariable", 0), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("totalHealthPacks", -1), 3);
    EXPECT_EQ(Bits(PlayerPrefs::GetFloat("attackSpeed", -1.0f)), Bits(3.0f));
    // The default "absent" tells a stored empty string from a missing key; the -1 defaults above
    // do the same for the numbers.
    EXPECT_EQ(PlayerPrefs::GetString("playerName", "absent"), "");
    // The store's typed slots: an int field is not readable as a float.
    EXPECT_EQ(Bits(PlayerPrefs::GetFloat("playerMoney", -5.0f)), Bits(-5.0f));
}

// Saving on every frame must cost nothing while the fields stand still: 120 further saves leave
// both the change count and the flush count as they were.
TEST_F(SavedVariablesTest, EveryFrameSaveOfUnchangedValuesChangesNothingInTheStore) {
    SavedVariables::SaveVariables();
    // Writes out the first save before the counts are taken, so that a later flush with nothing
    // pending can be told from one that still had work.
    prefs().Flush();
    const auto changes = prefs().changeCount();
    const auto flushes = prefs().flushCount();
    for (int frame = 0; frame < 120; ++frame) SavedVariables::SaveVariables();
    prefs().Flush();
    EXPECT_EQ(prefs().changeCount(), changes);
    EXPECT_EQ(prefs().flushCount(), flushes);
}

// The every-frame save that passes over saves which would change nothing still puts back whatever else
// changed in the store since, and still writes every field that changed.
TEST_F(SavedVariablesTest, AnEveryFrameSaveKeepsTheStoreEqualToTheFieldsWhateverChangesIt) {
    // One memo serves all the cases, since passing over a save depends on what an earlier save
    // left in it; a new memo for each case would not exercise that.
    SavedVariables::Memo memo;
    auto stored = [] { return PlayerPrefs::GetInt("playerMoney", -1); };
    struct Case {
        const char* what;
        std::function<void()> change;
        int expected;
    };
    // The cases run in order and build on each other: playerMoney becomes 250 in the second and
    // stays so, which is why every later case expects 250. When the store is set to 9, for
    // example, the next save must bring back 250 although no field changed.
    const Case cases[] = {
        {"first save", [] {}, 0},
        {"a field changes", [] { Variables::playerMoney = 250; }, 250},
        {"the store is set behind the save's back", [] { PlayerPrefs::SetInt("playerMoney", 9); }, 250},
        {"another key is set", [] { PlayerPrefs::SetInt("other", 1); }, 250},
        {"the store is wiped", [] { PlayerPrefs::DeleteAll(); }, 250},
        {"the name changes", [] { Variables::playerName = "Sergeant"; }, 250},
        {"a float's sign changes", [] { Variables::newData = -0.0f; }, 250},
    };
    for (const Case& c : cases) {
        c.change();
        SavedVariables::SaveVariables(memo);
        EXPECT_EQ(stored(), c.expected) << c.what;
        EXPECT_EQ(PlayerPrefs::GetInt("savedVariable", 0), 1) << c.what;
        EXPECT_EQ(PlayerPrefs::GetString("playerName", "absent"), Variables::playerName) << c.what;
        // The last case sets -0.0f, which equals 0.0f under ==; comparing bits shows whether the
        // sign really reached the store.
        EXPECT_EQ(Bits(PlayerPrefs::GetFloat("newData", 1.0f)), Bits(Variables::newData)) << c.what;
    }
    // Nothing changed: saves every frame change nothing.
    const auto changes = prefs().changeCount();
    for (int frame = 0; frame < 60; ++frame) SavedVariables::SaveVariables(memo);
    EXPECT_EQ(prefs().changeCount(), changes);
}

// A slot number with the key suffix expected for it, spelled out by hand so that the check does
// not repeat a conversion.
struct SlotCase {
    int slot;
    const char* suffix;
};

class SaveSlotTest : public SavedVariablesTest, public ::testing::WithParamInterface<SlotCase> {};

// Saving to a slot writes the same set of keys with the number appended, so slot -1 stores
// "playerMoney-1" and "savedVariable-1". The exact key list also proves that no plain key was
// written.
TEST_P(SaveSlotTest, SlotKeysCarryTheSlotNumberAndLeaveThePlainKeysAlone) {
    const auto [slot, suffix] = GetParam();
    Variables::playerMoney = 777;
    SavedVariables::SaveVariables(slot);

    std::vector<std::string> expected;
    for (const FieldInfo& f : Variables::Fields()) expected.push_back(std::string(f.name) + suffix);
    expected.push_back(std::string("savedVariable") + suffix);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(StoredKeys(), expected);
    EXPECT_EQ(PlayerPrefs::GetInt(std::string("playerMoney") + suffix, 0), 777);
    EXPECT_FALSE(PlayerPrefs::HasKey("playerMoney"));
    EXPECT_FALSE(PlayerPrefs::HasKey("savedVariable"));

    // Moves the field away from 777, so that only a working load can bring it back.
    Variables::playerMoney = 1;
    SavedVariables::Load(slot);
    EXPECT_EQ(Variables::playerMoney, 777);
    EXPECT_EQ(CountLogged(LogLevel::Info, "1"), 1) << "the slot load logs the flag it read";
    // Only the slot's flag exists at this point, so a plain load must still find no saved data.
    SavedVariables::Load();
    EXPECT_EQ(CountLogged(LogLevel::Warning, kNoData), 1) << "the plain save is independent of the slot";
}

// INT_MIN covers the longest suffix and a number that cannot be negated in an int. Tests are named
// by index because a test name may not contain a minus sign: slot -1 becomes "slot1".
INSTANTIATE_TEST_SUITE_P(Slots, SaveSlotTest,
                         ::testing::Values(SlotCase{3, "3"}, SlotCase{-1, "-1"}, SlotCase{0, "0"},
                                           SlotCase{INT_MIN, "-2147483648"}, SlotCase{2, "2"}),
                         [](const auto& info) { return "slot" + std::to_string(info.index); });

// Slot 3 is saved but slot 4 is read, so a neighbouring slot's flag must not count. The mark is
// taken after the save to leave just the load's own lines, whose order is checked too: first the
// flag read, 0, then the warning.
TEST_F(SavedVariablesTest, LoadingASlotNeverSavedLogsZeroAndTheWarningAndChangesNothing) {
    SavedVariables::SaveVariables(3);
    Variables::playerMoney = 55;
    const auto mark = test_env::LogMark();
    SavedVariables::Load(4);
    EXPECT_EQ(Variables::playerMoney, 55);
    EXPECT_EQ(LogLines(mark), (std::vector<std::string>{"info: 0", std::string("warning: ") + kNoData}));
}

// Only a flag of exactly 1 counts as saved data; 2 and -1 are refused like 0.
TEST_F(SavedVariablesTest, FlagOtherThanOneIsNoSavedData) {
    for (int flag : {2, 0, -1}) {
        // Every round saves first and then spoils the flag, so all the other keys are present. The
        // store holds 999 and memory 5, so a load that went ahead would show 999.
        SavedVariables::SaveVariables();
        PlayerPrefs::SetInt("savedVariable", flag);
        PlayerPrefs::SetInt("playerMoney", 999);
        Variables::playerMoney = 5;
        SavedVariables::Load();
        EXPECT_EQ(Variables::playerMoney, 5) << "flag " << flag;
    }
    EXPECT_EQ(CountLogged(LogLevel::Warning, kNoData), 3);
}

// With the flag set, a missing key loads as zero or empty text, not as the field's initial value:
// totalHealthPacks goes from 3 to 0 and playerLevel from 1 to 0.
TEST_F(SavedVariablesTest, FlagAloneLoadsEveryFieldAsZeroOrEmpty) {
    PlayerPrefs::SetInt("savedVariable", 1);
    Variables::playerName = "kept?";
    SavedVariables::Load();
    EXPECT_EQ(Variables::totalHealthPacks, 0);
    EXPECT_EQ(Variables::playerMoney, 0);
    EXPECT_EQ(Variables::playerLevel, 0);
    EXPECT_EQ(Bits(Variables::volumeMusic), Bits(0.0f));
    EXPECT_EQ(Variables::playerName, "");
    EXPECT_EQ(CountLogged(LogLevel::Warning, kNoData), 0);
}

// Missing keys are handled field by field: newData drops from 4.5 to 0 while totalHealthPacks
// still loads its stored 3.
TEST_F(SavedVariablesTest, AKeyMissingUnderASetFlagLoadsAsZero) {
    Variables::newData = 4.5f;
    SavedVariables::SaveVariables();
    // Rebuild the store without "newData", as if the field had been added after the last save.
    auto snapshot = prefs().Snapshot();
    PlayerPrefs::DeleteAll();
    for (auto& [k, v] : snapshot) {
        if (k == "newData") continue;
        // The store keeps types apart, so each value goes back through the setter of its own type;
        // an int written as a float would not be found by the load.
        if (auto* i = std::get_if<int>(&v)) PlayerPrefs::SetInt(k, *i);
        else if (auto* f = std::get_if<float>(&v)) PlayerPrefs::SetFloat(k, *f);
        else PlayerPrefs::SetString(k, std::get<std::string>(v));
    }
    SavedVariables::Load();
    EXPECT_EQ(Bits(Variables::newData), Bits(0.0f));
    EXPECT_EQ(Variables::totalHealthPacks, 3);
}

// DeleteAll clears the whole store, including keys that belong to no field. The next save brings
// back the fields from memory and the flag, but FIRSTTIMEOPENING stays gone.
TEST_F(SavedVariablesTest, DeleteAllWipesEveryKeyButKeepsTheFieldsInMemory) {
    PlayerPrefs::SetInt("FIRSTTIMEOPENING", 0);
    Variables::playerMoney = 1234;
    SavedVariables::SaveVariables();
    SavedVariables::DeleteAll();
    EXPECT_TRUE(prefs().Snapshot().empty());
    EXPECT_EQ(Variables::playerMoney, 1234);
    SavedVariables::SaveVariables();
    EXPECT_EQ(PlayerPrefs::GetInt("playerMoney", 0), 1234);
    EXPECT_EQ(PlayerPrefs::GetInt("savedVariable", 0), 1);
    EXPECT_FALSE(PlayerPrefs::HasKey("FIRSTTIMEOPENING"));
}

// A record with fields the store cannot keep, walked by the same save and load.
struct OddRecord {
    // The members are static so that a field's address is a plain pointer, as with
    // &OddRecord::hidden below. They also keep what a test writes into them.
    static inline int count = 4;
    static inline bool flag = true;
    static inline double precise = 2.5;
    static inline Vec2 v2{1, 2};
    static inline Vec3 v3{1, 2, 3};
    static inline std::vector<int> ints{1};
    static inline std::vector<bool> bools{true};
    static inline std::vector<float> floats{1.0f};
    static inline std::vector<std::string> strings{"a"};
    static inline std::vector<double> doubles{1.0};
    static inline std::vector<Vec2> v2s{};
    static inline std::vector<Vec3> v3s{};
    // Gets an error of its own that quotes the type name, unlike the other unsupported members.
    static inline long long big = 5;
    static inline float hidden = 9.0f;
    static inline std::string label = "odd";
};

// The order matters to the log check: the eleven unsupported types stand before big, so their
// errors come first. hidden is built by hand to be marked as not public.
std::vector<FieldInfo> OddFields() {
    return {
        HM_FIELD_INFO(OddRecord, int, count),
        HM_FIELD_INFO(OddRecord, bool, flag),
        HM_FIELD_INFO(OddRecord, double, precise),
        HM_FIELD_INFO(OddRecord, Vec2, v2),
        HM_FIELD_INFO(OddRecord, Vec3, v3),
        HM_FIELD_INFO(OddRecord, std::vector<int>, ints),
        HM_FIELD_INFO(OddRecord, std::vector<bool>, bools),
        HM_FIELD_INFO(OddRecord, std::vector<float>, floats),
        HM_FIELD_INFO(OddRecord, std::vector<std::string>, strings),
        HM_FIELD_INFO(OddRecord, std::vector<double>, doubles),
        HM_FIELD_INFO(OddRecord, std::vector<Vec2>, v2s),
        HM_FIELD_INFO(OddRecord, std::vector<Vec3>, v3s),
        HM_FIELD_INFO(OddRecord, long long, big),
        MakeFieldInfo<float>("hidden", "float", &OddRecord::hidden, /*isPublic=*/false),
        HM_FIELD_INFO(OddRecord, std::string, label),
    };
}

// Of the fifteen fields two are stored (count and label), eleven log the need-pro error, big logs
// the bad-type error and hidden is passed over in silence. None of this stops the walk, as label
// comes last and is still saved.
TEST_F(SavedVariablesTest, UnsupportedFieldTypesAreSkippedWithTheirErrorsAndTheFlagIsStillWritten) {
    const auto fields = OddFields();
    const auto mark = test_env::LogMark();
    SavedVariables::SaveFields(fields, std::nullopt);

    const std::string badType = "ERROR: long long IS NOT A VALID VARIABLE TYPE";
    std::vector<std::string> expectedLog(11, std::string("error: ") + kNeedPro);
    expectedLog.push_back("error: " + badType);
    EXPECT_EQ(LogLines(mark), expectedLog);
    EXPECT_EQ(StoredKeys(), (std::vector<std::string>{"count", "label", "savedVariable"}));
    EXPECT_EQ(PlayerPrefs::GetInt("savedVariable", 0), 1);

    // Store and memory are set apart before loading: count and label must take the stored values,
    // while hidden must ignore the 1.0 placed under its name.
    PlayerPrefs::SetInt("count", 40);
    PlayerPrefs::SetString("label", "changed");
    PlayerPrefs::SetFloat("hidden", 1.0f);
    OddRecord::precise = 7.0;
    SavedVariables::LoadFields(fields, std::nullopt);
    EXPECT_EQ(OddRecord::count, 40);
    EXPECT_EQ(OddRecord::label, "changed");
    EXPECT_EQ(OddRecord::precise, 7.0) << "an unsupported field keeps its value";
    EXPECT_EQ(Bits(OddRecord::hidden), Bits(9.0f)) << "a field that is not public is left alone";
    // Loading reports the same fields again: 11 errors from the save and 11 from the load make 22,
    // and big accounts for 2.
    EXPECT_EQ(CountLogged(LogLevel::Error, kNeedPro), 22);
    EXPECT_EQ(CountLogged(LogLevel::Error, badType), 2);
}

}  // namespace
}  // namespace hm

// The back key's three rule tables.
#include <map>
#include <string>
#include <vector>

#include "menu_fixture.h"
#include "menus/BackButton.h"
#include "scenes/SceneKit.h"

namespace hm::menutest {
namespace {

namespace kit = hm::scenekit;

// A scene with one BackButton, named panels and named buttons that record their clicks.
struct BackScene {
    BackButton* back = nullptr;
    std::map<std::string, GameObject*> panels;
    std::map<std::string, Button*> buttons;
    // Names of the clicked buttons in click order, so a test can tell one click from several.
    std::vector<std::string> clicks;
};
// The scene builder takes no arguments, so the fixture hands it the record to fill and the scene
// kind through these two globals. Both must be set before the scene loads.
BackScene* g_scene = nullptr;
SceneEnum g_kind = SceneEnum::MainMenu;

// The panel starts inactive, so a test opens just the ones its case needs.
GameObject* P(const char* name) {
    GameObject* o = kit::Group(name, nullptr, layout::Stretch(), false);
    g_scene->panels[name] = o;
    return o;
}
Button* B(const char* name) {
    Button* b = kit::MakeButton(name, nullptr, layout::At(layout::kTopLeft, 0, 0, 10, 10), "");
    std::string n = name;
    // The listener holds its own copy of the name but looks up g_scene at the time of the click,
    // so the pointer must be valid for as long as buttons can be clicked.
    b->onClick.AddListener("Test.Record", [n] { g_scene->clicks.push_back(n); });
    g_scene->buttons[name] = b;
    return b;
}

// Fills the field groups of all three scene kinds whatever g_kind is, so a rule that reads the
// wrong group clicks a recorded button and is noticed.
void BuildBackScene() {
    GameObject* root = CreateObject("Back");
    BackButton* back = root->AddComponent<BackButton>();
    g_scene->back = back;
    back->sceneEnum = g_kind;
    auto& mm = back->fieldsForMainMenu;
    mm.weaponShopPanel = P("weaponShopPanel");
    mm.weaponShopBackButton = B("weaponShopBackButton");
    mm.settingsPanel = P("settingsPanel");
    mm.settingsBackButton = B("settingsBackButton");
    mm.exitPanel = P("exitPanel");
    auto& ls = back->fieldsForLevelSelect;
    ls.grid1 = P("grid1");
    ls.grid2 = P("grid2");
    ls.backToMainMenu = B("backToMainMenu");
    ls.backToEpisodeSelect = B("backToEpisodeSelect");
    auto& gp = back->fieldsForGameplay;
    gp.pausePanel = P("pausePanel");
    // The main menu group also has a settings panel and back button. The "game" prefix keeps the
    // two pairs apart in the maps, where the later one would otherwise replace the earlier.
    gp.settingsPanel = P("gameSettingsPanel");
    gp.inventoryPanel = P("inventoryPanel");
    gp.winPanel = P("winPanel");
    gp.losePanel = P("losePanel");
    gp.pauseButton = B("pauseButton");
    gp.resumeButton = B("resumeButton");
    gp.settingsBackButton = B("gameSettingsBackButton");
    gp.inventoryBackButton = B("inventoryBackButton");
    gp.loseToMenuButton = B("loseToMenuButton");
    gp.winToMenuButton = B("winToMenuButton");
}

class BackKeyTest : public EngineTest {
protected:
    void StartAs(SceneEnum kind) {
        g_scene = &scene_;
        g_kind = kind;
        Load("Back", BuildBackScene);
    }
    void TearDown() override {
        // The scene goes first and the pointer is cleared after it, so g_scene is never null while
        // the engine is still shutting down.
        EngineTest::TearDown();
        g_scene = nullptr;
    }
    void Open(std::initializer_list<const char*> names) {
        for (const char* n : names) scene_.panels.at(n)->SetActive(true);
    }
    BackScene scene_;
};

struct RuleCase {
    const char* name;
    SceneEnum kind;
    // Keys of the panels map. A misspelt name makes at() throw, so the case cannot pass by opening
    // nothing.
    std::vector<const char*> open;
    const char* clicked;  // nullptr: no button clicked
};

class BackRuleTable : public BackKeyTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(BackRuleTable, ClicksTheInnermostOpenPanelsButton) {
    const RuleCase& c = GetParam();
    StartAs(c.kind);
    // The panels exist only once StartAs has loaded the scene, so they are opened here and not in
    // the builder.
    for (const char* n : c.open) scene_.panels.at(n)->SetActive(true);
    BackKey();
    if (c.clicked) {
        // Exactly one click is required, so a key press that also acted on an outer panel would
        // fail.
        ASSERT_EQ(scene_.clicks.size(), 1u);
        EXPECT_EQ(scene_.clicks[0], c.clicked);
    } else {
        EXPECT_TRUE(scene_.clicks.empty());
    }
}

// Cases with two open panels fix the priority. In the main menu settings win over the shop; in
// gameplay inventory and settings win over pause, the win panel over pause and the lose panel over
// settings. "MainNothingOpen" expects no click because the exit panel is switched directly.
INSTANTIATE_TEST_SUITE_P(
    BackKey, BackRuleTable,
    ::testing::Values(
        RuleCase{"MainSettings", SceneEnum::MainMenu, {"settingsPanel"}, "settingsBackButton"},
        RuleCase{"MainShop", SceneEnum::MainMenu, {"weaponShopPanel"}, "weaponShopBackButton"},
        RuleCase{"MainBothSettingsFirst", SceneEnum::MainMenu, {"weaponShopPanel", "settingsPanel"},
                 "settingsBackButton"},
        RuleCase{"MainNothingOpen", SceneEnum::MainMenu, {}, nullptr},
        RuleCase{"LevelGrid1", SceneEnum::LevelSelect, {"grid1"}, "backToEpisodeSelect"},
        RuleCase{"LevelGrid2", SceneEnum::LevelSelect, {"grid2"}, "backToEpisodeSelect"},
        RuleCase{"LevelWorldsScreen", SceneEnum::LevelSelect, {}, "backToMainMenu"},
        RuleCase{"GameInventoryOverPause", SceneEnum::Gameplay, {"pausePanel", "inventoryPanel"},
                 "inventoryBackButton"},
        RuleCase{"GameWon", SceneEnum::Gameplay, {"winPanel", "pausePanel"}, "winToMenuButton"},
        RuleCase{"GameLost", SceneEnum::Gameplay, {"losePanel", "gameSettingsPanel"}, "loseToMenuButton"},
        RuleCase{"GameSettingsOverPause", SceneEnum::Gameplay, {"pausePanel", "gameSettingsPanel"},
                 "gameSettingsBackButton"},
        RuleCase{"GamePaused", SceneEnum::Gameplay, {"pausePanel"}, "resumeButton"},
        RuleCase{"GameNothingOpen", SceneEnum::Gameplay, {}, "pauseButton"}),
    [](const ::testing::TestParamInfo<RuleCase>& i) { return std::string(i.param.name); });

// The second press finds the exit panel open and closes it again. Neither press goes through a
// button, so the click record stays empty.
TEST_F(BackKeyTest, MainMenuWithNothingOpenTogglesTheExitPanel) {
    StartAs(SceneEnum::MainMenu);
    BackKey();
    EXPECT_TRUE(scene_.panels.at("exitPanel")->activeSelf());
    BackKey();
    EXPECT_FALSE(scene_.panels.at("exitPanel")->activeSelf());
    EXPECT_TRUE(scene_.clicks.empty());
}

TEST_F(BackKeyTest, ClicksAHiddenAndDisabledButton) {
    StartAs(SceneEnum::Gameplay);
    Button* pause = scene_.buttons.at("pauseButton");
    pause->gameObject()->SetActive(false);
    pause->interactable = false;
    // Tap is refused here, which proves the button is out of a player's reach. The back key still
    // runs its listeners.
    EXPECT_FALSE(pause->Tap());
    BackKey();
    ASSERT_EQ(scene_.clicks.size(), 1u);
    EXPECT_EQ(scene_.clicks[0], "pauseButton");
}

// The rule goes by the panel's own flag and not by whether it can be seen. With grid2 switched on
// below an inactive parent, the key still leads to the episode screen and not to the main menu.
TEST_F(BackKeyTest, PanelWithItsOwnFlagOnCountsAsOpenUnderAHiddenParent) {
    StartAs(SceneEnum::LevelSelect);
    GameObject* parent = kit::Group("Hidden", nullptr, layout::Stretch(), false);
    scene_.panels.at("grid2")->SetParent(parent);
    scene_.panels.at("grid2")->SetActive(true);
    ASSERT_FALSE(scene_.panels.at("grid2")->activeInHierarchy());
    BackKey();
    ASSERT_EQ(scene_.clicks.size(), 1u);
    EXPECT_EQ(scene_.clicks[0], "backToEpisodeSelect");
}

TEST_F(BackKeyTest, NoKeyNoAction) {
    // Gameplay with nothing open would click the pause button on any press, so a key acted on by
    // mistake would be recorded.
    StartAs(SceneEnum::Gameplay);
    Frames(10);
    EXPECT_TRUE(scene_.clicks.empty());
}

TEST_F(BackKeyTest, OutOfRangeSceneKindDoesNothing) {
    StartAs(SceneEnum::Gameplay);
    // 7 matches none of the kinds with rules. It is set after loading, so the scene itself is
    // built as usual.
    scene_.back->sceneEnum = static_cast<SceneEnum>(7);
    BackKey();
    EXPECT_TRUE(scene_.clicks.empty());
    // The main menu's rule opens this panel without a click, so the empty click record alone would
    // not rule it out.
    EXPECT_FALSE(scene_.panels.at("exitPanel")->activeSelf());
}

}  // namespace
}  // namespace hm::menutest

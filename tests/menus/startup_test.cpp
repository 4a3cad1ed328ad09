// Start-up: the splash, display set-up, the music keeper, click sounds and the store wipe.
#include <algorithm>
#include <string>

#include "menu_fixture.h"
#include "menus/BackGrounddSound_Script.h"
#include "menus/ClickSound.h"
#include "menus/OptimizedScreenResolution.h"
#include "menus/Optimizer.h"
#include "menus/SplashScreen.h"
#include "menus/__Debug.h"
#include "menus/cursor.h"
#include "platform/device.h"
#include "platform/levels.h"
#include "platform/prefs.h"
#include "scenes/SceneKit.h"
#include "state/Variables.h"

namespace hm::menutest {
namespace {

namespace kit = hm::scenekit;

// Counts how often a clip appears in the list of recent sounds. A restarted track or a second copy
// would therefore show up as a second entry.
int CountPlayed(const std::string& clip) {
    const auto& r = Audio::recent();
    return static_cast<int>(std::count_if(r.begin(), r.end(), [&](const Audio::PlayedSound& s) { return s.clip == clip; }));
}

// Looks at root objects only, and skips those already marked as destroyed but still in the list.
int CountObjectsNamed(const std::string& name) {
    int n = 0;
    for (GameObject* o : RootObjects())
        if (o->name() == name && !o->destroyed()) ++n;
    return n;
}

// Each copy has a source that plays on awake. A second copy that was allowed to live would
// therefore start the track again, which CountPlayed would reveal.
GameObject* MakeMusic() {
    GameObject* music = CreateObject("Music");
    music->AddComponent<BackGrounddSound_Script>();
    auto* src = music->AddComponent<AudioSource>();
    src->clip = AudioClip{"music"};
    src->playOnAwake = true;
    src->loop = true;
    return music;
}

class StartupTest : public EngineTest {};

TEST_F(StartupTest, SplashHandsOverToTheMainMenuAfterItsFadingTime) {
    SceneManager::Register("MainMenu", [] { CreateObject("MainMenuRoot"); });
    // Everything that runs at start-up sits on one object here. The display and cursor checks
    // follow directly after Load, before any of the fading time is waited out.
    Load("Splash", [] {
        GameObject* o = CreateObject("Splash");
        o->AddComponent<SplashScreen>()->fadingTime = 1.0f;
        o->AddComponent<Optimizer>();
        o->AddComponent<OptimizedScreenResolution>();
        o->AddComponent<cursor>();
        MakeMusic();
    });
    EXPECT_EQ(Device::vSyncCount(), 1);
    EXPECT_EQ(Device::requestedWidth(), 1280);
    EXPECT_EQ(Device::requestedHeight(), 720);
    EXPECT_TRUE(Device::cursorVisible());
    EXPECT_EQ(Device::cursorLockMode(), CursorLockMode::None);
    // The two waits bracket the fading time of one second: at 0.8 the splash must still be there,
    // at 1.2 the main menu must have taken over.
    Seconds(0.8f);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Splash");
    Seconds(0.4f);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "MainMenu");
    EXPECT_EQ(LevelService::CurrentLevelName(), "MainMenu");
    // The music made on the splash plays on through the change.
    ASSERT_NE(BackGrounddSound_Script::Instance(), nullptr);
    EXPECT_EQ(BackGrounddSound_Script::Instance()->gameObject()->name(), "Music");
    EXPECT_EQ(CountPlayed("music"), 1);
}

TEST_F(StartupTest, MusicObjectIsKeptAndALaterCopyDestroysItself) {
    SceneManager::Register("Other", [] { CreateObject("OtherRoot"); });
    Load("WithMusic", [] { MakeMusic(); });
    BackGrounddSound_Script* first = BackGrounddSound_Script::Instance();
    ASSERT_NE(first, nullptr);
    // A raw pointer could not tell whether its object was destroyed. The Ref is tested as a
    // condition after each scene change instead.
    GameObject::Ref firstObj(first->gameObject());

    Switch("Other");
    EXPECT_TRUE(firstObj);
    EXPECT_EQ(BackGrounddSound_Script::Instance(), first);
    EXPECT_EQ(CountObjectsNamed("Music"), 1);

    Switch("WithMusic");  // the scene that made it, entered again
    // One more frame, so that the new copy has destroyed itself before the objects are counted.
    Frames(1);
    EXPECT_TRUE(firstObj);
    EXPECT_EQ(BackGrounddSound_Script::Instance(), first);
    EXPECT_EQ(CountObjectsNamed("Music"), 1);
    // Neither restarted nor doubled.
    EXPECT_EQ(CountPlayed("music"), 1);
}

// Holds only if the fixture leaves no instance behind from an earlier test in the same process.
TEST_F(StartupTest, NoMusicObjectBeforeAnyIsMade) { EXPECT_EQ(BackGrounddSound_Script::Instance(), nullptr); }

Button* g_clickButton = nullptr;

TEST_F(StartupTest, TwoClicksPlayTwoOverlappingClickSounds) {
    Load("Clicks", [] {
        g_clickButton = kit::MakeButton("Button", nullptr, layout::At(layout::kTopLeft, 0, 0, 100, 40), "");
        g_clickButton->gameObject()->AddComponent<ClickSound>();
    });
    auto* cs = g_clickButton->gameObject()->GetComponent<ClickSound>();
    // The test adds no AudioSource, so the component has to have made its own. It takes the clip
    // from the sound field and must not play on awake, or merely showing a button would click.
    ASSERT_NE(cs->source(), nullptr);
    EXPECT_EQ(cs->source()->clip.name, cs->sound.name);
    EXPECT_FALSE(cs->source()->playOnAwake);
    const auto names = g_clickButton->HandlerNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "ClickSound.PlaySound"), names.end());
    // Measures the difference, so sounds played while the scene was loading do not matter.
    const std::uint64_t before = Audio::playedCount();
    ASSERT_TRUE(g_clickButton->Tap());
    g_clickButton->Click();  // the back key's click plays it too
    EXPECT_EQ(Audio::playedCount() - before, 2u);
    ASSERT_GE(Audio::recent().size(), 2u);
    const auto& last = Audio::recent().back();
    EXPECT_EQ(last.clip, cs->sound.name);
    // One-shot sounds run side by side, so a quick second click does not cut off the first.
    EXPECT_TRUE(last.oneShot);
    EXPECT_FLOAT_EQ(last.volume, 1.0f);
}

TEST_F(StartupTest, DebugWipesTheStoreWhenCreatedAndKeepsTheVariablesInMemory) {
    PlayerPrefs::SetInt("FIRSTTIMEOPENING", 0);
    PlayerPrefs::SetInt("playerMoney", 777);
    PlayerPrefs::SetInt("savedVariable", 1);
    PlayerPrefs::SetInt("IsGunSold3", 1);
    LevelService::SetLocked("Mission 5", false);
    // Memory is set apart from the store, so the last check can tell the two from each other.
    Variables::playerMoney = 777;
    Load("Debug", [] { CreateObject("Debug")->AddComponent<__Debug>(); });
    EXPECT_FALSE(PlayerPrefs::HasKey("FIRSTTIMEOPENING"));
    EXPECT_FALSE(PlayerPrefs::HasKey("playerMoney"));
    EXPECT_FALSE(PlayerPrefs::HasKey("savedVariable"));
    EXPECT_FALSE(PlayerPrefs::HasKey("IsGunSold3"));
    // The mission was unlocked above. With its stored entry gone, it falls back to being locked.
    EXPECT_TRUE(LevelService::IsLocked("Mission 5"));
    // The stored value was 0, so getting the fallback 1 confirms that the key is gone and a next
    // start would count as the first.
    EXPECT_EQ(PlayerPrefs::GetInt("FIRSTTIMEOPENING", 1), 1);
    EXPECT_EQ(Variables::playerMoney, 777);
}

}  // namespace
}  // namespace hm::menutest

// Scenes: switching at the end of the frame, background loads a few frames later, kept objects,
// searches, and the store flush at a switch.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/pref_store.h"
#include "engine_fixture.h"
#include "platform/prefs.h"

namespace hm::enginetest {
namespace {

using ::testing::ElementsAre;

// Records the frame of every update, to see which scene ran in which frame.
class SceneMarker : public Component {
public:
    // Filled in by MarkerScene after AddComponent has returned, which is early enough: a scene
    // built at the end of one frame has its first update in the next.
    std::string scene;
    void Update() override { Trace().push_back(scene + "@" + std::to_string(Time::frameCount())); }
};

// The builder keeps its own copy of the name, as it runs later, at the end of a frame, when the
// caller's string may be gone.
void MarkerScene(const std::string& name) {
    SceneManager::Register(name, [name] {
        auto* m = CreateObject(name + "Root")->AddComponent<SceneMarker>();
        m->scene = name;
    });
}

// Frame 1 runs with no marker and builds One at its end, and frame 2 gives "One@2". The second
// request is made between frames, so frame 3 still belongs to One and gives "One@3" before the
// switch; Two first updates in frame 4.
TEST_F(EngineTest, LoadSceneSwitchesAtTheEndOfTheFrame) {
    MarkerScene("One");
    MarkerScene("Two");
    SceneManager::LoadScene("One");
    EXPECT_TRUE(engine::Engine::Instance().SceneChangePending());
    Frames(2);  // switch at the end of frame 1, starts and updates in frame 2
    SceneManager::LoadScene("Two");
    EXPECT_EQ(SceneManager::ActiveSceneName(), "One") << "nothing changes before the frame ends";
    Frames(2);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Two");
    EXPECT_THAT(Trace(), ElementsAre("One@2", "One@3", "Two@4"));
    EXPECT_EQ(FindByPath("OneRoot"), nullptr);
    EXPECT_NE(FindByPath("TwoRoot"), nullptr);
}

TEST_F(EngineTest, BackgroundLoadSwitchesAFewFramesLaterAndReportsProgress) {
    MarkerScene("Menu");
    MarkerScene("Map");
    SceneManager::LoadScene("Menu");
    Frames(2);
    // -1 stands for no background load under way, so it can't be mistaken for a load that has just
    // begun at 0.
    EXPECT_EQ(SceneManager::LoadProgress(), -1.0f);
    SceneManager::LoadSceneAsync("Map");
    std::vector<float> progress;
    int framesOnOldScene = 0;
    // The limit of ten frames ends the loop if the switch never comes; the check of the active
    // scene below then fails instead of the test hanging. Progress is read before each frame, so
    // the first reading is the one right after the request.
    while (SceneManager::ActiveSceneName() == "Menu" && framesOnOldScene < 10) {
        progress.push_back(SceneManager::LoadProgress());
        Frames(1);
        ++framesOnOldScene;
    }
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Map");
    EXPECT_GE(framesOnOldScene, 2) << "the loading panel must be seen for at least a frame";
    // Progress must grow strictly from frame to frame, and it stays below 1 for as long as the old
    // scene is active.
    for (std::size_t i = 1; i < progress.size(); ++i) EXPECT_GT(progress[i], progress[i - 1]);
    for (float p : progress) {
        EXPECT_GE(p, 0.0f);
        EXPECT_LT(p, 1.0f);
    }
    EXPECT_EQ(SceneManager::LoadProgress(), -1.0f);
    EXPECT_FALSE(engine::Engine::Instance().SceneChangePending());
}

TEST_F(EngineTest, UnknownSceneLogsAnErrorAndChangesNothing) {
    MarkerScene("Home");
    SceneManager::LoadScene("Home");
    Frames(1);
    SceneManager::LoadScene("Nowhere");
    SceneManager::LoadSceneAsync("Nowhere");
    EXPECT_FALSE(engine::Engine::Instance().SceneChangePending());
    Frames(5);
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Home");
    EXPECT_NE(FindByPath("HomeRoot"), nullptr);
    const auto& recs = engine::Engine::Instance().LogRecords();
    // Two requests, one plain and one in the background, must log one error each, and the error
    // must hold the name that was asked for.
    EXPECT_EQ(std::count_if(recs.begin(), recs.end(),
                            [](const engine::LogRecord& r) {
                                return r.level == LogLevel::Error && r.text.find("Nowhere") != std::string::npos;
                            }),
              2);
}

// Only the top object is marked as kept while the probe sits on its child, so the test also shows
// that what lies under a kept object stays with it.
TEST_F(EngineTest, KeptObjectsSurviveSceneLoadsAndKeepRunning) {
    Probe* music = nullptr;
    Load("First", [&] {
        GameObject* keeper = CreateObject("Music");
        music = AddProbe(CreateObject("Player", keeper), "music");
        DontDestroyOnLoad(keeper);
        AddProbe(CreateObject("Scenery"), "scenery");
    });
    Frames(2);
    // A Ref tells whether its object still exists, which a plain pointer to a destroyed object
    // could not do.
    GameObject::Ref keeperRef(FindByPath("Music"));
    Load("Second", [] { CreateObject("Other"); });
    Frames(1);
    EXPECT_TRUE(keeperRef);
    EXPECT_EQ(FindByPath("Scenery"), nullptr);
    EXPECT_THAT(TraceOf("music"), ::testing::Not(::testing::Contains("music.OnDestroy")));
    EXPECT_THAT(TraceOf("scenery"), ::testing::Contains("scenery.OnDestroy"));
    // Two frames in First, the frame that loads Second and one frame after it: 2 + 1 + 1 = 4. A
    // missed or doubled update around the switch would show here.
    EXPECT_EQ(music->updates, 4) << "the kept object updated in every frame, no second start";
    EXPECT_THAT(TraceOf("music"), ::testing::Contains("music.Start"));
    std::vector<std::string> roots;
    for (GameObject* r : RootObjects()) roots.push_back(r->name());
    // The kept object comes ahead of the new scene's own in the list of roots.
    EXPECT_THAT(roots, ElementsAre("Music", "Other"));
}

// The hidden Enemy is made first, so a search that forgot to skip hidden objects would return it
// instead of World/Enemy.
TEST_F(EngineTest, SearchesByTagPathAndCamera) {
    Load("Find", [] {
        GameObject* a = CreateObject("Enemy");
        a->setTag("Enemy");
        a->SetActive(false);
        GameObject* world = CreateObject("World");
        GameObject* b = CreateObject("Enemy", world);
        b->setTag("Enemy");
        GameObject* cam = CreateObject("Camera", world);
        cam->setTag("MainCamera");
    });
    // The plural search takes hidden objects too, unlike FindWithTag below, and gives them in the
    // order they were made.
    auto enemies = FindGameObjectsWithTag("Enemy");
    ASSERT_EQ(enemies.size(), 2u);
    EXPECT_EQ(enemies[0]->Path(), "Enemy");
    EXPECT_EQ(enemies[1]->Path(), "World/Enemy");
    EXPECT_EQ(FindWithTag("Enemy"), enemies[1]) << "the first shown one";
    EXPECT_EQ(FindByPath("World/Enemy"), enemies[1]);
    // A path must match whole names; the beginning of a name is not enough.
    EXPECT_EQ(FindByPath("World/Enem"), nullptr);
    EXPECT_EQ(FindByPath("Enemy"), enemies[0]) << "hidden objects are found by path";
    ASSERT_NE(MainCamera(), nullptr);
    EXPECT_EQ(MainCamera()->name(), "Camera");
    // Hiding World hides the camera and the second Enemy through their parent, though their own
    // switches stay on. The first Enemy was hidden from the start, so neither tag has a visible
    // object left.
    FindByPath("World")->SetActive(false);
    EXPECT_EQ(MainCamera(), nullptr);
    EXPECT_EQ(FindWithTag("Enemy"), nullptr);
    // Hidden objects still count: the two Enemies, World and Camera make four.
    EXPECT_EQ(engine::Engine::Instance().AllObjects().size(), 4u);
}

// A scratch data folder for the store.
class DataDir {
public:
    // The process id keeps test runs going on side by side apart, and the removal clears what an
    // earlier run with the same id left. Within one process the path is the same each time, so two
    // of these must not be alive together.
    DataDir() {
        path_ = std::filesystem::temp_directory_path() / ("hm-engine-test-" + std::to_string(::getpid()));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    // With an error code the removal does not throw on failure, which in a destructor would end
    // the program.
    ~DataDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

TEST(EngineStore, SceneSwitchAndPauseFlushTheStore) {
    DataDir dir;
    engine::EngineConfig cfg;
    cfg.dataDir = dir.path();
    auto& eng = engine::Engine::Instance();
    eng.Init(cfg);
    std::uint64_t flushesSeenByBuilder = 0;
    // The builder writes to a local of the test through a reference, so it must run before the
    // test returns; the frame below sees to that.
    SceneManager::Register("Flushed", [&] { flushesSeenByBuilder = eng.Prefs().flushCount(); });
    PlayerPrefs::SetInt("money", 120);
    std::uint64_t before = eng.Prefs().flushCount();
    SceneManager::LoadScene("Flushed");
    eng.RunFrame(kStep);
    EXPECT_EQ(flushesSeenByBuilder, before + 1) << "the switch writes the store before building the scene";

    PlayerPrefs::SetInt("money", 130);
    // The count is read again because the switch has already moved it; only the pause may add the
    // next one.
    before = eng.Prefs().flushCount();
    eng.SendApplicationPause(true);
    EXPECT_EQ(eng.Prefs().flushCount(), before + 1);
    eng.Shutdown();

    eng.Init(cfg);  // a second engine in the same process reads what the first wrote
    EXPECT_EQ(PlayerPrefs::GetInt("money", 0), 130);
    eng.Shutdown();
}

TEST(EngineStore, ShutdownWritesWhatIsStillPending) {
    DataDir dir;
    engine::EngineConfig cfg;
    cfg.dataDir = dir.path();
    auto& eng = engine::Engine::Instance();
    eng.Init(cfg);
    // A name outside ASCII must come back byte for byte.
    PlayerPrefs::SetString("name", "Рядовой");
    eng.Shutdown();  // no frame, no pause: the quit itself must write it
    eng.Init(cfg);
    EXPECT_EQ(PlayerPrefs::GetString("name"), "Рядовой");
    eng.Shutdown();
}

// The stream that writes the bad file is a temporary, closed before Init opens the same path.
TEST(EngineStore, UnreadableStoreStartsFreshAndSaysSo) {
    DataDir dir;
    { std::ofstream(dir.path() / "prefs.sqlite3") << "this is not a database, just some bytes that fill a page"; }
    engine::EngineConfig cfg;
    cfg.dataDir = dir.path();
    auto& eng = engine::Engine::Instance();
    eng.Init(cfg);
    const auto& recs = eng.LogRecords();
    EXPECT_TRUE(std::any_of(recs.begin(), recs.end(), [](const engine::LogRecord& r) { return r.level == LogLevel::Error; }));
    EXPECT_TRUE(std::any_of(recs.begin(), recs.end(), [](const engine::LogRecord& r) {
        return r.level == LogLevel::Warning && r.text.find("started fresh") != std::string::npos;
    }));
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
    // At least two, not exactly two, since SQLite may keep files of its own, such as a journal,
    // beside the database.
    EXPECT_GE(files, 2) << "the bad file is kept next to the fresh store";
    // The replacement must be a working store on disk: the value has to outlive a shutdown.
    PlayerPrefs::SetInt("money", 5);
    eng.Shutdown();
    eng.Init(cfg);
    EXPECT_EQ(PlayerPrefs::GetInt("money", 0), 5);
    eng.Shutdown();
}

TEST(EngineStore, InitAndShutdownCanRepeat) {
    auto& eng = engine::Engine::Instance();
    for (int i = 0; i < 3; ++i) {
        engine::EngineConfig cfg;
        cfg.seed = 7;
        eng.Init(cfg);
        EXPECT_TRUE(eng.initialised());
        EXPECT_EQ(Time::frameCount(), 0);
        EXPECT_EQ(SceneManager::ActiveSceneName(), "");
        EXPECT_TRUE(RootObjects().empty());
        // The default of -1 differs from the values 0, 1 and 2 that the rounds store, so a value
        // left over from an earlier round would show.
        EXPECT_EQ(PlayerPrefs::GetInt("left", -1), -1) << "an in-memory store starts empty";
        PlayerPrefs::SetInt("left", i);
        SceneManager::Register("Again", [] { AddProbe(CreateObject("Thing"), "thing"); });
        SceneManager::LoadScene("Again");
        // The first frame builds the scene at its end and the second updates it, so Shutdown has a
        // running object to take down.
        eng.RunFrame(kStep);
        eng.RunFrame(kStep);
        eng.Shutdown();
        EXPECT_FALSE(eng.initialised());
    }
}

}  // namespace
}  // namespace hm::enginetest

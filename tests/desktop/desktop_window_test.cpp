// The window mode, played through a virtual X display: a script walks the main menu, the armory, the
// level map and a mission with shots fired, taking a screenshot at each; every screen must show
// something, and something other than the screen before.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

#include "app/render/Quality.h"
#include "support/runner_harness.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

bool OnPath(const std::string& tool) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && ::access((fs::path(dir) / tool).c_str(), X_OK) == 0) return true;
    return false;
}

struct ProcessResult {
    int exitCode = -1;
    std::string out, err;
};

// Runs argv[0] (searched on PATH) with the environment changed by `setEnv` (an empty value unsets).
ProcessResult SpawnOnce(const std::vector<std::string>& args, const std::map<std::string, std::string>& setEnv,
                        const fs::path& logDir) {
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string kv(*e);
        auto eq = kv.find('=');
        if (eq != std::string::npos) env[kv.substr(0, eq)] = kv.substr(eq + 1);
    }
    for (auto& [k, v] : setEnv) {
        if (v.empty()) env.erase(k);
        else env[k] = v;
    }
    std::vector<std::string> envStrings;
    for (auto& [k, v] : env) envStrings.push_back(k + "=" + v);
    std::vector<char*> envp, argv;
    for (auto& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argsCopy = args;
    for (auto& s : argsCopy) argv.push_back(s.data());
    argv.push_back(nullptr);

    const fs::path outFile = logDir / "stdout.txt", errFile = logDir / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    ProcessResult r;
    int rc = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return r;
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    auto slurp = [](const fs::path& p) {
        std::ifstream in(p);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };
    r.out = slurp(outFile);
    r.err = slurp(errFile);
    return r;
}

// As SpawnOnce; an xvfb-run that lost the race for a display number to another test running at the same
// time (its Xvfb could not start) is tried again a little later.
ProcessResult Spawn(const std::vector<std::string>& args, const std::map<std::string, std::string>& setEnv,
                    const fs::path& logDir) {
    ProcessResult r;
    for (int attempt = 0; attempt < 4; ++attempt) {
        r = SpawnOnce(args, setEnv, logDir);
        bool lostDisplay = !args.empty() && args[0] == "xvfb-run" && r.exitCode != 0 &&
                           r.err.find("Xvfb failed to start") != std::string::npos;
        if (!lostDisplay) break;
        ::usleep(static_cast<useconds_t>(300000 + (::getpid() % 7) * 150000 * (attempt + 1)));
    }
    return r;
}

struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    bool ok() const { return w > 0 && h > 0; }
    const unsigned char* at(int x, int y) const { return rgb.data() + (static_cast<std::size_t>(y) * w + x) * 3; }
};

Picture Load(const fs::path& file) {
    Picture p;
    int n = 0;
    unsigned char* data = stbi_load(file.c_str(), &p.w, &p.h, &n, 3);
    if (!data) return Picture{};
    p.rgb.assign(data, data + static_cast<std::size_t>(p.w) * p.h * 3);
    stbi_image_free(data);
    return p;
}

// Spread of the brightness over the picture: 0 for a flat (blank) frame.
double BrightnessSpread(const Picture& p) {
    double sum = 0, sq = 0;
    const std::size_t n = static_cast<std::size_t>(p.w) * p.h;
    for (std::size_t i = 0; i < n; ++i) {
        double l = 0.3 * p.rgb[3 * i] + 0.59 * p.rgb[3 * i + 1] + 0.11 * p.rgb[3 * i + 2];
        sum += l;
        sq += l * l;
    }
    double mean = sum / static_cast<double>(n);
    return std::sqrt(std::max(0.0, sq / static_cast<double>(n) - mean * mean));
}

// Share of pixels that differ clearly between two pictures of the same size.
double ChangedShare(const Picture& a, const Picture& b) {
    if (a.w != b.w || a.h != b.h) return 1.0;
    std::size_t changed = 0;
    const std::size_t n = static_cast<std::size_t>(a.w) * a.h;
    for (std::size_t i = 0; i < n; ++i) {
        int d = std::abs(a.rgb[3 * i] - b.rgb[3 * i]) + std::abs(a.rgb[3 * i + 1] - b.rgb[3 * i + 1]) +
                std::abs(a.rgb[3 * i + 2] - b.rgb[3 * i + 2]);
        if (d > 24) ++changed;
    }
    return static_cast<double>(changed) / static_cast<double>(n);
}

// Mean colour of a canvas region.
void MeanColour(const Picture& p, int x0, int y0, int x1, int y1, double out[3]) {
    out[0] = out[1] = out[2] = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x, ++n)
            for (int c = 0; c < 3; ++c) out[c] += p.at(x, y)[c];
    for (int c = 0; c < 3; ++c) out[c] /= std::max(1, n);
}

std::vector<std::string> WindowCommand(const fs::path& script, const fs::path& data, const std::string& language) {
    return {"xvfb-run", "-a", "-s", "-screen 0 1280x720x24", HM_BINARY, "--script", script.string(), "--data-dir",
            data.string(), "--language", language, "--seed", "7"};
}

const std::map<std::string, std::string> kQuietAudio{{"SDL_AUDIODRIVER", "dummy"}};

class DesktopWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    }
    hm::test::TempDir dir_;
};

TEST_F(DesktopWindow, ScreensOfTheGameThroughAMission) {
    const fs::path shots = dir_.path() / "shots";
    const std::vector<std::string> names = {"menu", "armory", "map", "mission", "firing"};
    std::ofstream(dir_.path() / "play.txt") << "boot\n"
                                               "seconds 4\n"
                                               "press PanelSwitch.Hide\n"
                                               "frames 2\n"
                                               "screenshot " << (shots / "menu.png").string() << "\n"
                                               "press MainMenuManager.ShopButtonPressed\n"
                                               "seconds 1\n"
                                               "screenshot " << (shots / "armory.png").string() << "\n"
                                               "press MainMenuManager.BackButtonPressed\n"
                                               "seconds 1\n"
                                               "press MainMenuManager.PlayButtonPressed\n"
                                               "seconds 1\n"
                                               "press MainMenuManager.LevelMenu\n"
                                               "seconds 3\n"
                                               "press HouseInterstitial.Close\n"
                                               "frames 2\n"
                                               "press LevelMenu.World1buttonPressed\n"
                                               "seconds 1\n"
                                               "screenshot " << (shots / "map.png").string() << "\n"
                                               "press \"LevelGrid.LoadLevel(Mission 1)\"\n"
                                               "seconds 3\n"
                                               "screenshot " << (shots / "mission.png").string() << "\n"
                                               "autoplay 3\n"
                                               "screenshot " << (shots / "firing.png").string() << "\n";
    ProcessResult r = Spawn(WindowCommand(dir_.path() / "play.txt", dir_.path() / "data", "English"), kQuietAudio, dir_.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.substr(r.err.size() > 4000 ? r.err.size() - 4000 : 0);

    std::vector<Picture> pictures;
    for (const auto& n : names) {
        Picture p = Load(shots / (n + ".png"));
        ASSERT_TRUE(p.ok()) << n << ".png was not written";
        EXPECT_EQ(p.w, 1280) << n;
        EXPECT_EQ(p.h, 720) << n;
        EXPECT_GT(BrightnessSpread(p), 12.0) << n << " looks blank";
        if (!pictures.empty()) {
            EXPECT_GT(ChangedShare(pictures.back(), p), 0.03) << n << " is the same as the screen before it";
        }
        pictures.push_back(std::move(p));
    }

    // The mission is seen in 3D: sky above the horizon (blue over red), the floor below it lit and not
    // black, and the crosshair's white at the centre of the screen.
    const Picture& mission = pictures[3];
    double sky[3], floor[3];
    MeanColour(mission, 500, 150, 780, 250, sky);
    MeanColour(mission, 300, 560, 700, 700, floor);
    EXPECT_GT(sky[2], sky[0] + 20) << "no sky above the arena";
    EXPECT_GT(floor[0] + floor[1] + floor[2], 120.0) << "the floor is dark";
    int whiteNearCentre = 0;
    for (int y = 345; y < 375; ++y)
        for (int x = 625; x < 655; ++x) {
            const unsigned char* c = mission.at(x, y);
            if (c[0] > 220 && c[1] > 220 && c[2] > 220) ++whiteNearCentre;
        }
    EXPECT_GT(whiteNearCentre, 10) << "no crosshair";

    // The bot fired: its report on standard error counts the rounds it shot.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.err, m, std::regex("autoplay: \\d+ frames, (\\d+) (rounds|shots)"))) << r.err;
    EXPECT_GT(std::stoi(m[1].str()), 0) << m[0].str();
}

// Pixels of a canvas region that pass `test` (an RGB colour).
template <class Test>
int CountPixels(const Picture& p, int x0, int y0, int x1, int y1, Test test) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += test(p.at(x, y)) ? 1 : 0;
    return n;
}

bool StrongRed(const unsigned char* c) { return c[0] > 170 && c[1] < 90 && c[2] < 90; }

TEST_F(DesktopWindow, TheHudShowsHealthAmmoTheReloadHitsAndWhyTheMissionWasLost) {
    // Mission 1 standing still while the enemies come and shoot (a dump and a picture every 10 frames),
    // then three shots and a reload, a kill, low health, and the player's death.
    const fs::path shots = dir_.path() / "shots";
    std::ostringstream script;
    script << "boot\nseconds 5\nscene \"Mission 1\"\nseconds 1\n";
    constexpr int kWatch = 30;
    for (int i = 0; i < kWatch; ++i) script << "frames 10\ndump\nscreenshot " << (shots / ("watch" + std::to_string(i) + ".png")).string() << "\n";
    script << "press MissionFireButton.Fire\nframes 6\npress MissionFireButton.Fire\nframes 6\npress MissionFireButton.Fire\n"
              "click HealthButton_Script.addhealth\npress MissionHud.Reload\nseconds 0.6\ndump\nscreenshot "
           << (shots / "reload.png").string() << "\nkill 1\nframes 1\ndump\nscreenshot " << (shots / "kill.png").string()
           << "\ndamage-player 80\nframes 20\ndump\nscreenshot " << (shots / "low.png").string()
           << "\ndamage-player 1000\nseconds 3\ndump\nscreenshot " << (shots / "lost.png").string() << "\n";
    std::ofstream(dir_.path() / "hud.txt") << script.str();
    ProcessResult r = Spawn(WindowCommand(dir_.path() / "hud.txt", dir_.path() / "data", "English"), kQuietAudio, dir_.path());
    ASSERT_EQ(r.exitCode, 0) << r.err.substr(r.err.size() > 4000 ? r.err.size() - 4000 : 0);
    std::vector<nlohmann::json> dumps;
    std::istringstream out(r.out);
    for (std::string line; std::getline(out, line);)
        if (!line.empty() && line[0] == '{') dumps.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(dumps.size(), static_cast<std::size_t>(kWatch + 4));
    auto shown = [](const nlohmann::json& d, const std::string& path) {
        const auto o = hm::test::FindObject(d, path);
        return !o.is_null() && o.value("shown", false);
    };

    // A hit on the player while watching: a red arrow on the side it came from.
    struct Side {
        const char* name;
        int x, y;
    };
    const Side sides[] = {{"Front", 600, 208}, {"Right", 712, 320}, {"Back", 600, 432}, {"Left", 488, 320}};
    bool sawArrow = false;
    for (int i = 0; i < kWatch && !sawArrow; ++i) {
        for (const Side& s : sides) {
            if (!shown(dumps[static_cast<std::size_t>(i)], std::string("HUD/DamageIndicator/") + s.name)) continue;
            sawArrow = true;
            Picture p = Load(shots / ("watch" + std::to_string(i) + ".png"));
            ASSERT_TRUE(p.ok());
            EXPECT_GT(CountPixels(p, s.x, s.y, s.x + 80, s.y + 80, StrongRed), 40) << s.name << " arrow in watch" << i;
        }
    }
    EXPECT_TRUE(sawArrow) << "no enemy hit the player in " << kWatch * 10 << " frames";

    // Health and ammo, with the reload under way: the bar's colour, the magazine's white digits, the
    // reload bar's amber fill.
    Picture reload = Load(shots / "reload.png");
    ASSERT_TRUE(reload.ok());
    ASSERT_TRUE(shown(dumps[kWatch], "HUD/AmmoBox/ReloadBar"));
    auto vivid = [](const unsigned char* c) { return std::max({c[0], c[1], c[2]}) - std::min({c[0], c[1], c[2]}) > 90; };
    EXPECT_GT(CountPixels(reload, 84, 474, 210, 494, vivid), 1500) << "no health bar";
    EXPECT_GT(CountPixels(reload, 884, 520, 984, 572, [](const unsigned char* c) { return c[0] > 220 && c[1] > 220 && c[2] > 220; }), 150)
        << "no magazine count";
    auto amber = [](const unsigned char* c) { return c[0] > 190 && c[1] > 110 && c[1] < 200 && c[2] < 90; };
    const int filled = CountPixels(reload, 896, 596, 1054, 603, amber);
    EXPECT_GT(filled, 200) << "no reload progress";
    EXPECT_LT(filled, 158 * 7 - 100) << "the reload bar is already full";

    // The kill's marker on the crosshair.
    Picture kill = Load(shots / "kill.png");
    ASSERT_TRUE(kill.ok());
    ASSERT_TRUE(shown(dumps[kWatch + 1], "HUD/HitMarker/Kill"));
    EXPECT_GT(CountPixels(kill, 590, 310, 690, 410, StrongRed), 150) << "no kill marker";

    // Low health: the screen's edges turn red.
    Picture low = Load(shots / "low.png");
    ASSERT_TRUE(low.ok());
    ASSERT_TRUE(shown(dumps[kWatch + 2], "HUD/LowHealthVignette"));
    double before[3], after[3];
    MeanColour(reload, 0, 200, 16, 440, before);
    MeanColour(low, 0, 200, 16, 440, after);
    EXPECT_GT(after[0] - after[1], before[0] - before[1] + 40) << "no red vignette";

    // The lost menu says why.
    Picture lost = Load(shots / "lost.png");
    ASSERT_TRUE(lost.ok());
    EXPECT_EQ(hm::test::FindObject(dumps[kWatch + 3], "Overlay/LoseMenu/Panel/Reason").value("text", ""), "You were killed");
    EXPECT_GT(CountPixels(lost, 360, 404, 920, 436, [](const unsigned char* c) { return c[0] > 190 && c[1] > 90 && c[1] < 190; }), 60)
        << "no reason line";
}

TEST_F(DesktopWindow, RussianTextIsDrawnWithCyrillicGlyphs) {
    // The same main menu in English and in Russian: the labels change, so the pictures differ where the
    // text is, and neither is blank (a missing glyph range would draw the Russian labels as nothing).
    auto shoot = [&](const std::string& language) {
        const fs::path file = dir_.path() / (language + ".png");
        std::ofstream(dir_.path() / (language + ".txt")) << "boot\nseconds 4\npress PanelSwitch.Hide\nframes 2\n"
                                                         << "screenshot " << file.string() << "\n";
        ProcessResult r = Spawn(WindowCommand(dir_.path() / (language + ".txt"), dir_.path() / ("data-" + language), language),
                      kQuietAudio, dir_.path());
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return Load(file);
    };
    Picture en = shoot("English"), ru = shoot("Russian");
    ASSERT_TRUE(en.ok());
    ASSERT_TRUE(ru.ok());
    EXPECT_GT(ChangedShare(en, ru), 0.005);
    // Text pixels (near white) in the title bar exist in both languages.
    auto textPixels = [](const Picture& p) {
        int n = 0;
        for (int y = 0; y < 90; ++y)
            for (int x = 0; x < 640; ++x) {
                const unsigned char* c = p.at(x, y);
                if (c[0] > 200 && c[1] > 200 && c[2] > 190) ++n;
            }
        return n;
    };
    EXPECT_GT(textPixels(en), 200);
    EXPECT_GT(textPixels(ru), 200);
}

TEST_F(DesktopWindow, WithoutAScriptTheWindowOpensOnTheSplashAndClosesCleanly) {
    // The player's way in: no script, the game boots on its own; --screenshot keeps the first frame
    // drawn, and an interrupt (the window closed) ends the run normally.
    const fs::path file = dir_.path() / "first.png";
    ProcessResult r = Spawn({"xvfb-run", "-a", "-s", "-screen 0 1280x720x24", "timeout", "--preserve-status", "-s", "INT",
                             "5", HM_BINARY, "--screenshot", file.string(), "--data-dir", (dir_.path() / "data").string(),
                             "--language", "English"},
                            kQuietAudio, dir_.path());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    Picture p = Load(file);
    ASSERT_TRUE(p.ok()) << r.err;
    EXPECT_GT(BrightnessSpread(p), 12.0);
    // The first frame drawn is of a started scene: its localised title is there, not raw keys.
    EXPECT_NE(r.err.find("LoadLanguage: English"), std::string::npos) << r.err;
}

// The start of a player's session driven by xdotool: the game runs in the background with its log in
// "$3"; `waitlog TEXT` waits until the game has logged TEXT, `click X Y` taps a point of the window,
// `mark TEXT` writes "[test] TEXT" into the log between the game's lines. The session waits for the main
// menu (its first-run line) before it goes on. With HM_RECORD in the environment the game records the
// session there (--record).
const char* const kPlayerPrelude =
    "set -e\n"
    "log=\"$3\"\n"
    "SDL_AUDIODRIVER=dummy \"$1\" --data-dir \"$2\" --language English ${HM_RECORD:+--record \"$HM_RECORD\"} 2>>\"$log\" &\n"
    "game=$!\n"
    "win=$(xdotool search --sync --name 'Hundred Missions' | head -1)\n"
    "waitlog() { for i in $(seq 600); do grep -q \"$1\" \"$log\" && return 0; sleep 0.2; done;"
    " echo \"never logged: $1\" >&2; kill -TERM $game; cat \"$log\" >&2; exit 1; }\n"
    "click() { xdotool mousemove --window \"$win\" $1 $2; sleep 0.4; xdotool mousedown 1; sleep 0.2;"
    " xdotool mouseup 1; sleep 0.8; }\n"
    "mark() { echo \"[test] $1\" >>\"$log\"; }\n"
    "waitlog 'First Time Opening'; sleep 1.5\n";
// The end: the window is closed (a terminate signal is SDL's quit) and the log passed on.
const char* const kPlayerEnd =
    "kill -TERM $game\n"
    "wait $game\n"
    "cat \"$log\" >&2\n";

TEST_F(DesktopWindow, TheMouseWorksTheSettingsPanel) {
    // A player's mouse on the canvas, through the X server: the welcome dialog's OK, the settings button,
    // the quality drop-down (opened, then its first option picked) and the look-sensitivity slider
    // dragged to its right end. The points are those of the main menu's layout on the 1280x720 canvas (the
    // game's tab of the settings, under the tab strip).
    if (!OnPath("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    const fs::path data = dir_.path() / "data";
    std::ofstream(dir_.path() / "player.sh")
        << kPlayerPrelude <<
           "click 640 465\n"
           "click 230 353\n"
           "click 1010 281\n"
           "click 1010 329\n"
           "xdotool mousemove --window \"$win\" 925 500; sleep 0.4; xdotool mousedown 1; sleep 0.3\n"
           "xdotool mousemove --window \"$win\" 1050 500; sleep 0.3; xdotool mousemove --window \"$win\" 1185 500\n"
           "sleep 0.3; xdotool mouseup 1; sleep 0.8\n"
        << kPlayerEnd;
    ProcessResult r = Spawn({"xvfb-run", "-a", "-s", "-screen 0 1280x720x24", "bash", (dir_.path() / "player.sh").string(),
                             HM_BINARY, data.string(), (dir_.path() / "game.log").string()},
                            {}, dir_.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;

    hm::test::RunOptions o;
    o.dataDir = data;
    auto dump = hm::test::RunScript("dump\n", o);
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    const auto& prefs = dump.Last()["prefs"];
    ASSERT_TRUE(prefs.contains("SelectedQuality")) << prefs.dump();
    EXPECT_EQ(prefs["SelectedQuality"].get<int>(), 0) << "the drop-down's first option was not picked";
    ASSERT_TRUE(prefs.contains("SensitivityValue")) << prefs.dump();
    EXPECT_GT(prefs["SensitivityValue"].get<double>(), 8.0) << "the slider was not dragged";
}

TEST_F(DesktopWindow, EscapeOnAnOpenListClosesTheListOnly) {
    // The settings panel with the quality list open: Escape closes the list and is not the back key, so
    // the panel stays and its sensitivity slider can be dragged (an open list would take the drag, a
    // closed panel would not be there).
    if (!OnPath("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    const fs::path data = dir_.path() / "data";
    std::ofstream(dir_.path() / "player.sh")
        << kPlayerPrelude <<
           "click 640 465\n"
           "click 230 353\n"
           "click 1010 281\n"
           "xdotool key Escape; sleep 0.8\n"
           "xdotool mousemove --window \"$win\" 925 500; sleep 0.4; xdotool mousedown 1; sleep 0.3\n"
           "xdotool mousemove --window \"$win\" 1050 500; sleep 0.3; xdotool mousemove --window \"$win\" 1185 500\n"
           "sleep 0.3; xdotool mouseup 1; sleep 0.8\n"
        << kPlayerEnd;
    ProcessResult r = Spawn({"xvfb-run", "-a", "-s", "-screen 0 1280x720x24", "bash", (dir_.path() / "player.sh").string(),
                             HM_BINARY, data.string(), (dir_.path() / "game.log").string()},
                            {}, dir_.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;

    hm::test::RunOptions o;
    o.dataDir = data;
    auto dump = hm::test::RunScript("dump\n", o);
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    const auto& prefs = dump.Last()["prefs"];
    ASSERT_TRUE(prefs.contains("SensitivityValue")) << prefs.dump();
    EXPECT_GT(prefs["SensitivityValue"].get<double>(), 8.0) << "the settings panel was gone or the list took the drag";
    // The quality is still the one the first run stored.
    auto fresh = hm::test::RunScript("boot\nseconds 5\ndump\n");
    ASSERT_EQ(fresh.exitCode, 0) << fresh.err;
    EXPECT_EQ(prefs.value("SelectedQuality", -1), fresh.Last()["prefs"].value("SelectedQuality", -1));
}

TEST_F(DesktopWindow, LosingTheWindowFocusIsTheAppsPauseNotice) {
    // Another window taking the focus pauses the app (a mission opens its pause menu on it); getting
    // the focus back resumes it.
    if (!OnPath("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    std::ofstream(dir_.path() / "player.sh")
        << kPlayerPrelude <<
           "xdotool windowfocus --sync \"$win\"; sleep 0.5\n"
           "root=$(xdotool search --maxdepth 0 --name '' | head -1)\n"
           "xdotool windowfocus \"$root\"; sleep 1\n"
           "xdotool windowfocus --sync \"$win\"; sleep 1\n"
        << kPlayerEnd;
    ProcessResult r = Spawn({"xvfb-run", "-a", "-s", "-screen 0 1280x720x24", "bash", (dir_.path() / "player.sh").string(),
                             HM_BINARY, (dir_.path() / "data").string(), (dir_.path() / "game.log").string()},
                            {}, dir_.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto lost = r.err.find("desktop: the window lost the focus: app paused");
    auto back = r.err.find("desktop: the window has the focus again: app resumed");
    ASSERT_NE(lost, std::string::npos) << r.err;
    ASSERT_NE(back, std::string::npos) << r.err;
    EXPECT_LT(lost, back);
}

// The window's log lines of the pointer's capture and the gun in hand, and the test's marks, in order.
struct CaptureEvent {
    bool captured = false, mark = false;
    std::string text;  // the mark's text
    int magazine = -1, reserve = -1;
};

std::vector<CaptureEvent> CaptureEvents(const std::string& log) {
    std::vector<CaptureEvent> events;
    const std::regex capture(R"(desktop: pointer (captured|released)(?: \(\w+: (\d+) \+ (\d+)\))?)"), mark(R"(^\[test\] (.*)$)");
    std::istringstream lines(log);
    std::string line;
    std::smatch m;
    while (std::getline(lines, line)) {
        CaptureEvent e;
        if (std::regex_search(line, m, mark)) {
            e.mark = true;
            e.text = m[1].str();
        } else if (std::regex_search(line, m, capture)) {
            e.captured = m[1].str() == "captured";
            if (m[2].matched) {
                e.magazine = std::stoi(m[2].str());
                e.reserve = std::stoi(m[3].str());
            }
        } else {
            continue;
        }
        events.push_back(e);
    }
    return events;
}

TEST_F(DesktopWindow, TheKeyboardThrowsAGrenadeInAMission) {
    // Into mission 1 with the mouse (welcome OK, Play, the level map, the ad's close button, world 1,
    // mission 1), then the player's keys: W walks, the mouse looks and fires, G throws a grenade, Escape
    // pauses. The thrown grenade is spent from the stored stock. Then Tab opens the weapons panel over
    // the pause menu and Escape closes it: the clock runs again with the pause menu still up, and the
    // pointer stays free, so a click beside the menu fires nothing and Resume can be clicked. Back in the
    // game, R reloads.
    if (!OnPath("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    const fs::path data = dir_.path() / "data";
    std::ofstream(dir_.path() / "player.sh")
        << kPlayerPrelude <<
           "click 640 465\n"
           "click 230 173\n"
           "click 845 425\n"
           "waitlog 'SHOW Quorvane Video Ad'; sleep 1\n"
           "click 640 492\n"
           "click 400 400\n"
           "click 162 236\n"
           "waitlog 'Current Level Mission 1'; sleep 3\n"
           "xdotool keydown w; sleep 1; xdotool keyup w\n"
           "xdotool mousemove_relative -- 150 0; sleep 0.3\n"
           "xdotool mousedown 1; sleep 0.6; xdotool mouseup 1\n"
           "xdotool key g; sleep 2.5\n"
           "xdotool key Escape; sleep 1\n"
           "mark paused\n"
           "xdotool key Tab; sleep 1\n"
           "xdotool key Escape; sleep 1.5\n"
           "xdotool mousemove --window \"$win\" 200 300; sleep 0.4\n"
           "xdotool mousedown 1; sleep 0.6; xdotool mouseup 1; sleep 0.5\n"
           "mark 'clicked beside the pause menu'\n"
           "click 640 232\n"
           "sleep 0.5; xdotool key r; sleep 2.5\n"
           "xdotool key Escape; sleep 1\n"
        << kPlayerEnd;
    ProcessResult r = Spawn({"xvfb-run", "-a", "-s", "-screen 0 1280x720x24", "bash", (dir_.path() / "player.sh").string(),
                             HM_BINARY, data.string(), (dir_.path() / "game.log").string()},
                            {}, dir_.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("Current Level Mission 1"), std::string::npos) << "the clicks did not reach mission 1";
    EXPECT_NE(r.err.find("Experimental throw"), std::string::npos) << "G threw no grenade";

    const std::vector<CaptureEvent> events = CaptureEvents(r.err);
    auto markAt = [&](const std::string& text) {
        auto it = std::find_if(events.begin(), events.end(), [&](const CaptureEvent& e) { return e.mark && e.text == text; });
        return static_cast<std::size_t>(it - events.begin());
    };
    const std::size_t paused = markAt("paused"), clicked = markAt("clicked beside the pause menu");
    ASSERT_LT(clicked, events.size()) << r.err;
    ASSERT_LT(paused, clicked);
    // Escape freed the pointer with the gun's rounds as they were...
    ASSERT_GT(paused, 0u);
    const CaptureEvent& released = events[paused - 1];
    ASSERT_FALSE(released.captured) << r.err;
    ASSERT_GE(released.magazine, 0) << "no gun in hand";
    // ...and nothing captured it while the pause menu was up, with the clock running or not.
    for (std::size_t i = paused; i < clicked; ++i) EXPECT_FALSE(events[i].captured) << "the pointer was captured under the menu";
    // Resume captured it again: no round was fired by the clicks under the menu.
    ASSERT_LT(clicked + 1, events.size()) << r.err;
    const CaptureEvent& resumed = events[clicked + 1];
    ASSERT_TRUE(resumed.captured) << "Resume could not be clicked";
    EXPECT_EQ(resumed.magazine, released.magazine) << "a shot was fired while the menu was up";
    EXPECT_EQ(resumed.reserve, released.reserve);
    // R reloaded: the last Escape finds rounds moved from the reserve into the magazine.
    const CaptureEvent& last = events.back();
    ASSERT_FALSE(last.captured);
    EXPECT_GT(last.magazine, resumed.magazine) << "R did not reload";
    EXPECT_EQ(last.magazine + last.reserve, resumed.magazine + resumed.reserve);

    hm::test::RunOptions o;
    o.dataDir = data;
    auto dump = hm::test::RunScript("dump\n", o);
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    EXPECT_EQ(dump.Last()["prefs"]["totalGernades"], 2) << dump.Last()["prefs"].dump();
}

// The last dump printed, with the log lines of the window itself left out: those starting "desktop: "
// (the OpenGL version, the pointer's capture, the focus, full screen, the sound device) say what the
// window did around the game, and a headless run has no window.
nlohmann::json GameState(const std::string& out) {
    nlohmann::json last;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] == '{') last = nlohmann::json::parse(line);
    if (last.is_null()) return last;
    nlohmann::json log = nlohmann::json::array();
    for (const auto& record : last["log"])
        if (record.value("text", "").rfind("desktop: ", 0) != 0) log.push_back(record);
    last["log"] = log;
    return last;
}

// Each key of two dumps, compared one by one (a difference names its key).
void ExpectSameState(const nlohmann::json& expected, const nlohmann::json& actual, const std::string& what) {
    ASSERT_FALSE(expected.is_null()) << what << ": no dump";
    ASSERT_FALSE(actual.is_null()) << what << ": no dump";
    for (const auto& [key, value] : expected.items()) {
        ASSERT_TRUE(actual.contains(key)) << what << ": no " << key;
        EXPECT_EQ(value, actual[key]) << what << ": " << key << " differs";
    }
    EXPECT_EQ(expected.size(), actual.size()) << what;
}

TEST_F(DesktopWindow, ARecordedSessionReplaysToTheSameState) {
    // The keyboard test's mission play recorded with --record: into mission 1 with the mouse, then W, the
    // mouse's look and fire, G and Escape. The window prints its final state when it closes; the script
    // replays to the same state headless and in the window, each time from a copy of the store as it was
    // when the recording started (an empty folder: the first run).
    if (!OnPath("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    const fs::path data = dir_.path() / "data", start = dir_.path() / "start", session = dir_.path() / "session.txt";
    fs::create_directories(data);
    fs::copy(data, start, fs::copy_options::recursive);
    std::ofstream(dir_.path() / "player.sh")
        << kPlayerPrelude <<
           "click 640 465\n"
           "click 230 173\n"
           "click 845 425\n"
           "waitlog 'SHOW Quorvane Video Ad'; sleep 1\n"
           "click 640 492\n"
           "click 400 400\n"
           "click 162 236\n"
           "waitlog 'Current Level Mission 1'; sleep 3\n"
           "xdotool keydown w; sleep 1; xdotool keyup w\n"
           "xdotool mousemove_relative -- 150 0; sleep 0.3\n"
           "xdotool mousedown 1; sleep 0.6; xdotool mouseup 1\n"
           "xdotool key g; sleep 2.5\n"
           "xdotool key Escape; sleep 1\n"
        << kPlayerEnd;
    ProcessResult played = Spawn({"xvfb-run", "-a", "-s", "-screen 0 1280x720x24", "bash", (dir_.path() / "player.sh").string(),
                                  HM_BINARY, data.string(), (dir_.path() / "game.log").string()},
                                 {{"HM_RECORD", session.string()}}, dir_.path());
    ASSERT_EQ(played.exitCode, 0) << played.err;
    const nlohmann::json window = GameState(played.out);
    ASSERT_FALSE(window.is_null()) << "the window printed no final state\n" << played.out;
    ASSERT_EQ(window["level"], "Mission 1") << "the clicks did not reach mission 1";
    ASSERT_EQ(window["prefs"]["totalGernades"], 2) << "G threw no grenade";
    ASSERT_EQ(window["timeScale"], 0.0) << "Escape did not pause";

    // The script holds the player's inputs as the runner's commands.
    std::ifstream in(session);
    const std::string script((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const char* line : {"\nlaunch\n", "\ntap ", "move 0 1", "\ninput look ", " fire", " back", "\ndump\n"})
        EXPECT_NE(script.find(line), std::string::npos) << "no '" << line << "' in\n" << script;

    auto restoreStore = [&] {
        fs::remove_all(data);
        fs::copy(start, data, fs::copy_options::recursive);
    };
    restoreStore();
    hm::test::RunOptions o;
    o.dataDir = data;
    hm::test::RunResult headless = hm::test::RunScript(script, o);
    ASSERT_EQ(headless.exitCode, 0) << headless.err;
    ExpectSameState(window, GameState(headless.out), "headless replay");

    restoreStore();
    ProcessResult replayed = Spawn(WindowCommand(session, data, "English"), kQuietAudio, dir_.path());
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err;
    ExpectSameState(GameState(headless.out), GameState(replayed.out), "replay in the window");
}

TEST_F(DesktopWindow, AKeyReboundOnTheSettingsPanelDrivesItsControl) {
    // The player gives the grenade the key T on the settings' second tab (the welcome dialog's OK, the
    // settings, the tab, the grenade's key button, then T), goes into mission 1 as above and presses G,
    // which no longer throws, then T, which does: one grenade is spent. F11 then makes the window full
    // screen, a choice kept with the others.
    if (!OnPath("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    const fs::path data = dir_.path() / "data";
    std::ofstream(dir_.path() / "player.sh")
        << kPlayerPrelude <<
           "click 640 465\n"
           "click 230 353\n"
           "click 995 212\n"
           "click 1153 411\n"
           "xdotool key t; sleep 0.8\n"
           "click 1150 148\n"
           "click 230 173\n"
           "click 845 425\n"
           "waitlog 'SHOW Quorvane Video Ad'; sleep 1\n"
           "click 640 492\n"
           "click 400 400\n"
           "click 162 236\n"
           "waitlog 'Current Level Mission 1'; sleep 3\n"
           "xdotool key g; sleep 2.5\n"
           "xdotool key t; sleep 2.5\n"
           "xdotool key F11; sleep 1.5\n"
        << kPlayerEnd;
    ProcessResult r = Spawn({"xvfb-run", "-a", "-s", "-screen 0 1280x720x24", "bash", (dir_.path() / "player.sh").string(),
                             HM_BINARY, data.string(), (dir_.path() / "game.log").string()},
                            {}, dir_.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("Current Level Mission 1"), std::string::npos) << "the clicks did not reach mission 1";
    std::size_t throws = 0;
    for (auto at = r.err.find("Experimental throw"); at != std::string::npos; at = r.err.find("Experimental throw", at + 1))
        ++throws;
    EXPECT_EQ(throws, 1u) << "G should no longer throw, T should";

    hm::test::RunOptions o;
    o.dataDir = data;
    auto dump = hm::test::RunScript("dump\n", o);
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    EXPECT_EQ(dump.Last()["prefs"]["hm.key.grenade"], "T") << dump.Last()["prefs"].dump();
    EXPECT_EQ(dump.Last()["prefs"]["totalGernades"], 2);
    EXPECT_EQ(dump.Last()["prefs"]["hm.window.fullscreen"], 1);
    EXPECT_NE(r.err.find("desktop: full screen"), std::string::npos);
}

// Loudness of the end of a raw float32 stereo recording (SDL's disk audio driver), and its peak.
struct Loudness {
    double rms = 0.0, peak = 0.0;
    std::size_t frames = 0;
};
Loudness TailLoudness(const fs::path& raw, double seconds) {
    std::ifstream in(raw, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    Loudness l;
    l.frames = samples.size() / 2;
    const std::size_t tail = std::min(samples.size(), static_cast<std::size_t>(seconds * 44100 * 2));
    double sq = 0.0;
    for (std::size_t i = samples.size() - tail; i < samples.size(); ++i) {
        sq += static_cast<double>(samples[i]) * samples[i];
        l.peak = std::max(l.peak, static_cast<double>(std::fabs(samples[i])));
    }
    l.rms = tail ? std::sqrt(sq / static_cast<double>(tail)) : 0.0;
    return l;
}

TEST_F(DesktopWindow, TheGameIsHeardUnlessItsSoundIsOff) {
    // The window's sound goes to a file (SDL's disk driver): a mission with shots fired is heard; with
    // the settings panel's sound toggle off, the end of the same run is silent.
    auto record = [&](const std::string& name, bool mute) {
        std::ofstream(dir_.path() / (name + ".txt"))
            << "boot\nseconds 4\npress PanelSwitch.Hide\npress MainMenuManager.SettingButtonPressed\nseconds 1\n"
            << (mute ? "set-value Setting_script.mute 0\n" : "") << "seconds 1\nscene \"Mission 1\"\nseconds 1\n"
            << "autoplay 3\n";
        const fs::path raw = dir_.path() / (name + ".raw");
        ProcessResult r = Spawn(WindowCommand(dir_.path() / (name + ".txt"), dir_.path() / ("data-" + name), "English"),
                                {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", raw.string()}}, dir_.path());
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return TailLoudness(raw, 1.0);
    };
    Loudness heard = record("heard", false), muted = record("muted", true);
    ASSERT_GT(heard.frames, 44100u) << "no sound device output was recorded";
    ASSERT_GT(muted.frames, 44100u);
    EXPECT_GT(heard.rms, 0.01);
    EXPECT_LT(muted.peak, 1e-4);
}

TEST_F(DesktopWindow, TheVolumesScaleWhatIsHeard) {
    // The main menu's music recorded through SDL's disk driver: at the master volume 0.25 it is heard at
    // a quarter of its loudness; with the music's volume at 0 nothing is heard. The sound plays in real
    // time while a script's frames run as fast as they draw: the run after the setting is long enough to
    // last well over the second measured at its end however fast the menu draws.
    auto record = [&](const std::string& name, const std::string& setting) {
        std::ofstream(dir_.path() / (name + ".txt")) << "boot\nseconds 4\n" << setting << "seconds 10\n";
        const fs::path raw = dir_.path() / (name + ".raw");
        ProcessResult r = Spawn(WindowCommand(dir_.path() / (name + ".txt"), dir_.path() / ("data-" + name), "English"),
                                {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", raw.string()}}, dir_.path());
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return TailLoudness(raw, 1.0);
    };
    Loudness full = record("full", ""), quarter = record("quarter", "pref float hm.volume.master 0.25\n"),
             noMusic = record("nomusic", "pref float hm.volume.music 0\n");
    ASSERT_GT(full.frames, 44100u) << "no sound device output was recorded";
    ASSERT_GT(full.rms, 0.005);
    EXPECT_NEAR(quarter.rms / full.rms, 0.25, 0.06);
    EXPECT_LT(noMusic.peak, 1e-4);
}

TEST_F(DesktopWindow, AResizedWindowIsFilledToItsEdgesWithNoBars) {
    // The window made taller than 16:9 (900x800): the world and the canvas fill it to its edges (a taller
    // canvas), with no black bars above or below.
    if (!OnPath("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    const fs::path file = dir_.path() / "resized.png";
    std::ofstream(dir_.path() / "s.txt") << "boot\nseconds 4\npress PanelSwitch.Hide\nscene \"Mission 1\"\nseconds 12\n"
                                         << "screenshot " << file.string() << "\n";
    std::ofstream(dir_.path() / "resize.sh")
        << "SDL_AUDIODRIVER=dummy \"$1\" --script \"$2\" --data-dir \"$3\" &\n"
           "game=$!\n"
           "win=$(xdotool search --sync --name 'Hundred Missions' | head -1)\n"
           "sleep 1\n"
           "xdotool windowsize \"$win\" 900 800\n"
           "wait $game\n";
    ProcessResult r = Spawn({"xvfb-run", "-a", "-s", "-screen 0 1600x1000x24", "bash", (dir_.path() / "resize.sh").string(),
                             HM_BINARY, (dir_.path() / "s.txt").string(), (dir_.path() / "data").string()},
                            {}, dir_.path());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    Picture p = Load(file);
    ASSERT_TRUE(p.ok());
    ASSERT_EQ(p.w, 900);
    ASSERT_EQ(p.h, 800);
    double top[3], bottom[3], canvas[3];
    MeanColour(p, 0, 0, 900, 140, top);
    MeanColour(p, 0, 660, 900, 800, bottom);
    MeanColour(p, 0, 160, 900, 640, canvas);
    EXPECT_GT(top[0] + top[1] + top[2], 30.0) << "a black bar above the canvas";
    EXPECT_GT(bottom[0] + bottom[1] + bottom[2], 30.0) << "a black bar below the canvas";
    EXPECT_GT(canvas[0] + canvas[1] + canvas[2], 150.0) << "the mission is not drawn in the canvas";
}

TEST_F(DesktopWindow, TheWorldTakesAFewInstancedDrawsHoweverManyEnemiesThereAre) {
    // The same arena with its first soldiers and later with more of them alive: the world is drawn in a
    // handful of draws (one per mesh and pass), the same number either way, and a soldier costs a few
    // hundred triangles, not a thousand per round shape.
    struct Frame {
        int drawCalls = 0, enemies = 0;
        long triangles = 0;
    };
    auto measure = [&](const std::string& name, double seconds) {
        // At the quality a first run stores (2): the highest levels add the sun's depth map, a second pass.
        std::ofstream(dir_.path() / (name + ".txt"))
            << "scene \"Mission 15\"\nset-value Setting_script.SetQuality 1\nset-value Setting_script.SetQuality 2\n"
            << "seconds " << seconds << "\ndump\n";
        ProcessResult r = Spawn(WindowCommand(dir_.path() / (name + ".txt"), dir_.path() / ("data-" + name), "English"),
                                {{"SDL_AUDIODRIVER", "dummy"}, {"HM_FRAME_STATS", "20"}}, dir_.path());
        EXPECT_EQ(r.exitCode, 0) << r.err;
        Frame f;
        std::smatch m;
        if (std::regex_search(r.err, m, std::regex("desktop world per frame: (\\d+) draw calls, (\\d+) triangles"))) {
            f.drawCalls = std::stoi(m[1].str());
            f.triangles = std::stol(m[2].str());
        }
        if (std::regex_search(r.out, m, std::regex("\"enemies\":\\{\"alive\":(\\d+)"))) f.enemies = std::stoi(m[1].str());
        return f;
    };
    const Frame few = measure("few", 1.0), many = measure("many", 8.0);
    ASSERT_GT(few.drawCalls, 0) << "no frame statistics";
    ASSERT_GT(many.enemies, few.enemies);
    // Drawn one by one, each soldier would add its four shapes and their shadows; near ones only bring in
    // the finer meshes of the round shapes (at most a draw more for each of them, with its shadow).
    EXPECT_LE(many.drawCalls, few.drawCalls + 6);
    EXPECT_LE(many.drawCalls, 24);
    EXPECT_LT(many.triangles - few.triangles, 600L * (many.enemies - few.enemies));
}

// Without a display the window mode says so and exits 1, whatever other video drivers SDL has (it must
// not fall back to one that shows nothing, such as offscreen, and spin there). Each run has a time limit,
// so a window that opened unseen fails the test instead of hanging it.
TEST(DesktopNoDisplay, SaysSoAndPointsAtTheHeadlessMode) {
    hm::test::TempDir dir;
    const std::string script = (dir.path() / "s.txt").string();
    std::ofstream(script) << "boot\n";
    struct Case {
        const char* what;
        std::map<std::string, std::string> env;
        bool withScript;
    };
    const Case cases[] = {
        {"no display at all, SDL left to choose", {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}},
         false},
        {"an X display that is not there", {{"DISPLAY", ":9876"}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", ""}},
         true},
        {"X11 chosen, no display", {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", "x11"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {"timeout", "-s", "KILL", "30", HM_BINARY, "--data-dir",
                                         (dir.path() / "data").string()};
        if (c.withScript) args.insert(args.end(), {"--script", script});
        ProcessResult r = Spawn(args, c.env, dir.path());
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_NE(r.err.find("hundred-missions: no display found ("), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("Run with --headless --script FILE to play without a window."), std::string::npos) << r.err;
    }
}

// A video driver the player chose is used as chosen, display or not.
TEST(DesktopNoDisplay, AVideoDriverChosenByThePlayerIsUsed) {
    hm::test::TempDir dir;
    std::ofstream(dir.path() / "s.txt") << "boot\nseconds 1\n";
    ProcessResult r = Spawn({"timeout", "-s", "KILL", "60", HM_BINARY, "--script", (dir.path() / "s.txt").string(),
                             "--data-dir", (dir.path() / "data").string()},
                            {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", "offscreen"}}, dir.path());
    EXPECT_EQ(r.err.find("no display found"), std::string::npos) << r.err;
    // Offscreen drawing needs EGL; where the system has none the window mode says that instead.
    if (r.err.find("cannot create an OpenGL 3.3 core context") == std::string::npos) {
        EXPECT_EQ(r.exitCode, 0) << r.err;
    }
}

}  // namespace

// Each of the six graphics quality levels, chosen in the middle of a mission through the settings
// panel's quality list: the very next frame is drawn with that level's options (the frame statistics
// name them), the picture shows the arena, and the lowest looks clearly different from the highest.
TEST(DesktopQuality, EveryLevelDrawsTheMissionWithItsOptionsFromTheNextFrame) {
    if (!OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    hm::test::TempDir dir;
    std::vector<Picture> shots;
    for (int level = 0; level < static_cast<int>(hm::render::kQualityLevels.size()); ++level) {
        SCOPED_TRACE("quality " + std::to_string(level));
        // The mission plays some frames at another level first, so the change is one in mid-mission.
        const int before = level == 0 ? 5 : 0;
        const std::string name = "q" + std::to_string(level);
        const fs::path shot = dir.path() / (name + ".png");
        std::ofstream(dir.path() / (name + ".txt"))
            << "scene \"Mission 1\"\nseconds 2\nset-value Setting_script.SetQuality " << before
            << "\nframes 3\nset-value Setting_script.SetQuality " << level << "\nscreenshot " << shot.string() << "\n";
        ProcessResult r = Spawn(WindowCommand(dir.path() / (name + ".txt"), dir.path() / ("data-" + name), "English"),
                                {{"SDL_AUDIODRIVER", "dummy"}, {"HM_FRAME_STATS", "1"}}, dir.path());
        ASSERT_EQ(r.exitCode, 0) << r.err;
        std::smatch m;
        ASSERT_TRUE(std::regex_search(r.err, m,
                                      std::regex("desktop quality in the last frame: level (\\d+), render scale ([0-9.]+) "
                                                 "\\((\\d+)x(\\d+)\\), shadows (\\w+), textures (\\d+), multisampling (\\d+)")))
            << r.err;
        const hm::render::QualityOptions& q = hm::render::Quality(level);
        EXPECT_EQ(std::stoi(m[1].str()), level);
        EXPECT_NEAR(std::stod(m[2].str()), q.renderScale, 0.005);
        EXPECT_NEAR(std::stoi(m[3].str()), 1280 * q.renderScale, 1.0);
        EXPECT_NEAR(std::stoi(m[4].str()), 720 * q.renderScale, 1.0);
        EXPECT_EQ(m[5].str(), hm::render::ShadowModeName(q.shadows));
        EXPECT_EQ(std::stoi(m[6].str()) > 0, q.textureLevel >= 0);
        EXPECT_EQ(std::stoi(m[7].str()), q.samples);
        Picture p = Load(shot);
        ASSERT_TRUE(p.ok());
        EXPECT_GT(BrightnessSpread(p), 20.0) << "a blank frame";
        double sky[3], floor[3];
        MeanColour(p, 500, 150, 780, 250, sky);
        MeanColour(p, 300, 560, 700, 700, floor);
        EXPECT_GT(std::fabs(sky[2] - floor[2]) + std::fabs(sky[0] - floor[0]), 30.0) << "the sky and the floor";
        shots.push_back(std::move(p));
    }
    ASSERT_EQ(shots.size(), hm::render::kQualityLevels.size());
    EXPECT_GT(ChangedShare(shots.front(), shots.back()), 0.05) << "the lowest level looks as the highest";
}

TEST(DesktopQuality, TheFightsEffectsKeepToTheLevelsBudgetFromTheNextFrame) {
    if (!OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    hm::test::TempDir dir;
    // "Mission 15" played a second at the highest level, then either kept there or changed to the
    // lowest, and a grenade thrown: the window's figures cover the last 4 s, the explosion's among them.
    struct Run {
        int level;  // from the change on
        int budget = 0, most = 0, median = 0;
    };
    Run runs[] = {{5}, {0}};
    for (Run& run : runs) {
        SCOPED_TRACE("then quality " + std::to_string(run.level));
        const std::string name = "fight" + std::to_string(run.level);
        std::ofstream(dir.path() / (name + ".txt"))
            << "scene \"Mission 15\"\nset-value Setting_script.SetQuality 1\nframes 1\n"
               "set-value Setting_script.SetQuality 5\nseconds 1\nset-value Setting_script.SetQuality "
            << run.level << "\npress WeaponEquipManager.ThrowGrenade\nseconds 5.5\n";
        ProcessResult r = Spawn(WindowCommand(dir.path() / (name + ".txt"), dir.path() / ("data-" + name), "English"),
                                {{"SDL_AUDIODRIVER", "dummy"}, {"HM_FRAME_STATS", "240"}}, dir.path());
        ASSERT_EQ(r.exitCode, 0) << r.err;
        std::smatch m;
        ASSERT_TRUE(std::regex_search(
            r.err, m, std::regex("desktop effects per frame: median (\\d+) particles alive, at most (\\d+) \\(budget (\\d+)\\)")))
            << r.err;
        run.median = std::stoi(m[1].str());
        run.most = std::stoi(m[2].str());
        run.budget = std::stoi(m[3].str());
        EXPECT_EQ(run.budget, hm::render::Quality(run.level).effectBudget);
        EXPECT_LE(run.most, run.budget);
        EXPECT_GT(run.median, 0) << "the fight's effects still show";
    }
    EXPECT_GT(runs[0].most, runs[1].budget) << "the fight is too light to try the lowest level's budget";
}

TEST(DesktopQuality, TheLevelsFadeDarkensTheInterfaceAsMuchAsTheWorld) {
    if (!OnPath("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    hm::test::TempDir dir;
    // "Mission 1" a moment into its fade from black and once the fade is over, at a level that scales the
    // world into the view, at one that draws it at the view's size and at one that resolves it from
    // multisampling.
    for (int level : {2, 3, 5}) {
        SCOPED_TRACE("quality " + std::to_string(level));
        const std::string name = "fade" + std::to_string(level);
        const fs::path fading = dir.path() / (name + "-fading.png"), clear = dir.path() / (name + "-clear.png");
        std::ofstream(dir.path() / (name + ".txt"))
            << "scene \"Mission 1\"\nset-value Setting_script.SetQuality " << level << "\nframes 60\nscreenshot "
            << fading.string() << "\nseconds 5\nscreenshot " << clear.string() << "\n";
        ProcessResult r = Spawn(WindowCommand(dir.path() / (name + ".txt"), dir.path() / ("data-" + name), "English"),
                                kQuietAudio, dir.path());
        ASSERT_EQ(r.exitCode, 0) << r.err;
        Picture a = Load(fading), b = Load(clear);
        ASSERT_TRUE(a.ok() && b.ok());
        // How much of its brightness a region keeps under the fade: the fire button's red above its
        // label, and the sky.
        auto kept = [&](int x0, int y0, int x1, int y1) {
            double under[3], over[3];
            MeanColour(a, x0, y0, x1, y1, under);
            MeanColour(b, x0, y0, x1, y1, over);
            return (under[0] + under[1] + under[2]) / std::max(1.0, over[0] + over[1] + over[2]);
        };
        const double button = kept(1100, 508, 1250, 556), sky = kept(500, 150, 780, 250);
        EXPECT_LT(sky, 0.85) << "the world is not fading";
        EXPECT_LT(button, 0.85) << "the interface is not fading";
        EXPECT_NEAR(button, sky, 0.1) << "the interface and the world fade apart";
    }
}

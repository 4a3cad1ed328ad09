// The player's HUD seen through the real game binary, the way a player (or a script) would: the ammo
// readout against the shots fired, the reload button and its progress, the dry click of an empty gun, the
// health readout against damage, the hit marker, the lost menu's reason, and the same dumps for the same
// seed and script.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "support/runner_harness.h"

namespace hm {
namespace {

using nlohmann::json;
using test::FindObject;

bool Shown(const json& dump, const std::string& path) {
    const json o = FindObject(dump, path);
    EXPECT_FALSE(o.is_null()) << "no object " << path;
    return !o.is_null() && o.value("shown", false);
}

std::string TextOf(const json& dump, const std::string& path) {
    const json o = FindObject(dump, path);
    return o.is_null() ? std::string("<missing " + path + ">") : o.value("text", std::string());
}

double ValueOf(const json& dump, const std::string& path) {
    const json o = FindObject(dump, path);
    return o.is_null() || !o.contains("value") ? -1.0 : o["value"].get<double>();
}

int IntOf(const json& dump, const std::string& path) { return std::stoi(TextOf(dump, path)); }

// The reserve readout "/ 210" as a number.
int ReserveOf(const json& dump) {
    const std::string t = TextOf(dump, "HUD/AmmoBox/Reserve");
    EXPECT_EQ(t.rfind("/ ", 0), 0u) << t;
    return std::stoi(t.substr(2));
}

int CountSounds(const json& dump, const std::string& clip) {
    int n = 0;
    for (const auto& s : dump.at("sounds")) n += s.get<std::string>() == clip;
    return n;
}

test::RunResult Play(const std::string& script, double step = 0.0) {
    test::RunOptions options;
    options.seed = 5;
    options.step = step;
    test::RunResult r = test::RunScript(script, options);
    EXPECT_EQ(r.exitCode, 0) << r.err.substr(r.err.size() > 3000 ? r.err.size() - 3000 : 0);
    return r;
}

// Into Mission 1 until the equipped guns are in hand (the loadout comes 0.2 s after the start).
const std::string kMission = "scene \"Mission 1\"\nseconds 1\n";
// The same with the invulnerability cheat on, for long waits.
const std::string kSafeMission = "scene \"Mission 15\"\nclick Cheat_Godmode.SwitchGodMode\nscene \"Mission 15\"\nseconds 1\n";

// A tap of the HUD's fire button, then the gun's cooldown.
std::string Shots(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "press MissionFireButton.Fire\nframes 6\n";
    return s;
}

TEST(HudScenario, TheAmmoReadoutFollowsEveryShot) {
    for (int shots : {1, 4, 9}) {
        SCOPED_TRACE(shots);
        const auto r = Play(kMission + "dump\n" + Shots(shots) + "dump\n");
        ASSERT_EQ(r.dumps.size(), 2u);
        const json& before = r.dumps[0];
        const json& after = r.dumps[1];
        EXPECT_EQ(TextOf(before, "HUD/AmmoBox/GunName"), "MP5");
        const int magazine = IntOf(before, "HUD/AmmoBox/Magazine");
        ASSERT_GT(magazine, shots);
        EXPECT_EQ(CountSounds(after, "shot_mp5"), shots);
        EXPECT_EQ(IntOf(after, "HUD/AmmoBox/Magazine"), magazine - shots);
        EXPECT_EQ(ReserveOf(after), ReserveOf(before));
        EXPECT_EQ(TextOf(after, "HUD/AmmoBox/Status"), "");
    }
}

TEST(HudScenario, TheReloadButtonShowsTheReloadThenAFullMagazine) {
    const auto r = Play(kMission + "dump\npress MissionHud.Reload\nframes 1\ndump\n" + Shots(5) +
                        "dump\npress MissionHud.Reload\nframes 1\ndump\nseconds 0.8\ndump\nseconds 1\ndump\n");
    ASSERT_EQ(r.dumps.size(), 6u);
    const json& full = r.dumps[0];
    const int clip = IntOf(full, "HUD/AmmoBox/Magazine");
    const int reserve = ReserveOf(full);

    // A full magazine does not reload.
    EXPECT_EQ(CountSounds(r.dumps[1], "reload"), 0);
    EXPECT_FALSE(Shown(r.dumps[1], "HUD/AmmoBox/ReloadBar"));

    const json& started = r.dumps[3];
    EXPECT_EQ(IntOf(r.dumps[2], "HUD/AmmoBox/Magazine"), clip - 5);
    EXPECT_EQ(CountSounds(started, "reload"), 1);
    EXPECT_EQ(TextOf(started, "HUD/AmmoBox/Status"), "Reloading…");
    EXPECT_TRUE(Shown(started, "HUD/AmmoBox/ReloadBar"));
    const double early = ValueOf(started, "HUD/AmmoBox/ReloadBar/Fill");
    EXPECT_GT(early, 0.0);
    EXPECT_LT(early, 0.1);

    const json& halfway = r.dumps[4];
    const double half = ValueOf(halfway, "HUD/AmmoBox/ReloadBar/Fill");
    EXPECT_GT(half, 0.35);
    EXPECT_LT(half, 0.7);
    EXPECT_EQ(IntOf(halfway, "HUD/AmmoBox/Magazine"), clip - 5);

    const json& done = r.dumps[5];
    EXPECT_EQ(IntOf(done, "HUD/AmmoBox/Magazine"), clip);
    EXPECT_EQ(ReserveOf(done), reserve - 5);
    EXPECT_FALSE(Shown(done, "HUD/AmmoBox/ReloadBar"));
    EXPECT_EQ(TextOf(done, "HUD/AmmoBox/Status"), "");
}

TEST(HudScenario, AnEmptyGunWithoutReserveSaysSoAndClicksDry) {
    // Every round of the MP5, tapped out with the reloads in between (the gun reloads itself when empty).
    std::string script = kSafeMission + "dump\n";
    for (int i = 0; i < 45; ++i) script += Shots(10) + "dump\n";
    script += "seconds 1\ndump\npress MissionFireButton.Fire\nframes 1\ndump\nframes 6\npress MissionFireButton.Fire\nframes 1\ndump\n"
              "seconds 1\ndump\n";
    const auto r = Play(script);
    ASSERT_EQ(r.dumps.size(), 50u);
    ASSERT_EQ(r.Last()["timeScale"], 1.0) << "the mission ended";

    bool sawLastMagazine = false;
    for (std::size_t i = 1; i + 4 < r.dumps.size(); ++i) {
        const json& d = r.dumps[i];
        if (ReserveOf(d) == 0 && IntOf(d, "HUD/AmmoBox/Magazine") > 0 && TextOf(d, "HUD/AmmoBox/Status") != "Reloading…") {
            sawLastMagazine = true;
            EXPECT_EQ(TextOf(d, "HUD/AmmoBox/Status"), "No reserve") << i;
        }
    }
    EXPECT_TRUE(sawLastMagazine);

    const json& empty = r.dumps[46];
    ASSERT_EQ(IntOf(empty, "HUD/AmmoBox/Magazine"), 0) << "the gun was not emptied";
    ASSERT_EQ(ReserveOf(empty), 0);
    EXPECT_EQ(TextOf(empty, "HUD/AmmoBox/Status"), "Out of ammo");

    // The trigger on the empty gun: a dry click, no shot, and the readout flashes.
    const json& click = r.dumps[47];
    EXPECT_EQ(CountSounds(click, "dry_fire"), 1);
    EXPECT_EQ(CountSounds(click, "shot_mp5"), 0);
    EXPECT_EQ(CountSounds(click, "reload"), 0);
    EXPECT_TRUE(Shown(click, "HUD/AmmoBox/DryFireFlash"));
    // Pulled again 0.1 s later: too soon for another click.
    EXPECT_EQ(CountSounds(r.dumps[48], "dry_fire"), 0);
    EXPECT_FALSE(Shown(r.dumps[49], "HUD/AmmoBox/DryFireFlash"));
}

TEST(HudScenario, TheHealthReadoutFollowsTheDamageTaken) {
    const std::vector<int> hits{25, 40, 6, 1, 100};
    std::string script = kMission + "dump\n";
    for (int hp : hits) script += "damage-player " + std::to_string(hp) + "\nframes 1\ndump\n";
    const auto r = Play(script);
    ASSERT_EQ(r.dumps.size(), hits.size() + 1);
    for (std::size_t i = 0; i < r.dumps.size(); ++i) {
        SCOPED_TRACE(i);
        const json& d = r.dumps[i];
        const double hp = d["player"]["hitPoints"].get<double>(), max = d["player"]["maximumHitPoints"].get<double>();
        if (i > 0) {
            EXPECT_LE(hp, std::max(0.0, r.dumps[i - 1]["player"]["hitPoints"].get<double>() - hits[i - 1]));
        }
        EXPECT_EQ(TextOf(d, "HUD/HealthBox/Value"), std::to_string(static_cast<int>(std::ceil(hp))));
        EXPECT_NEAR(ValueOf(d, "HUD/HealthBox/Fill"), hp / max, 1e-4);
        // Below 30 % the vignette shows and the heart beats; not once the player is dead.
        const bool low = hp > 0.0 && hp / max < 0.3;
        EXPECT_EQ(Shown(d, "HUD/LowHealthVignette"), low) << hp;
        const bool becameLow = low && !(i > 0 && Shown(r.dumps[i - 1], "HUD/LowHealthVignette"));
        EXPECT_EQ(CountSounds(d, "heartbeat"), becameLow ? 1 : 0) << hp;
    }
    EXPECT_EQ(TextOf(r.Last(), "HUD/HealthBox/Value"), "0");
}

TEST(HudScenario, TheHeartKeepsBeatingWhileTheHealthIsLow) {
    const auto r = Play(kMission + "damage-player 80\nframes 1\ndump\nseconds 3\ndump\n");
    ASSERT_EQ(r.dumps.size(), 2u);
    ASSERT_TRUE(Shown(r.dumps[0], "HUD/LowHealthVignette"));
    const double hp = r.dumps[1]["player"]["hitPoints"].get<double>();
    ASSERT_GT(hp, 0.0);
    EXPECT_TRUE(Shown(r.dumps[1], "HUD/LowHealthVignette"));
    // At 20 hit points a beat comes about every 0.97 s, faster if the enemies hit meanwhile.
    if (hp == 20.0) {
        EXPECT_EQ(CountSounds(r.dumps[1], "heartbeat"), 3);
    } else {
        EXPECT_GE(CountSounds(r.dumps[1], "heartbeat"), 3);
    }
}

TEST(HudScenario, HitMarkersShowTheHitsThePlayerLands) {
    const auto r = Play(kMission + "dump\nkill 1\nframes 1\ndump\nseconds 1\ndump\nkill 1 other\nframes 1\ndump\n"
                                   "kill 1 explosion\nframes 1\ndump\n");
    ASSERT_EQ(r.dumps.size(), 5u);
    const std::vector<std::string> kinds{"Hit", "Head", "Kill"};
    auto shownKinds = [&](const json& d) {
        std::string s;
        for (const auto& k : kinds)
            if (Shown(d, "HUD/HitMarker/" + k)) s += k;
        return s;
    };
    EXPECT_EQ(shownKinds(r.dumps[0]), "");
    EXPECT_EQ(shownKinds(r.dumps[1]), "Kill");
    EXPECT_EQ(shownKinds(r.dumps[2]), "") << "the marker fades";
    EXPECT_EQ(shownKinds(r.dumps[3]), "") << "a kill the player did not make";
    EXPECT_EQ(shownKinds(r.dumps[4]), "Kill") << "the player's grenade";
}

TEST(HudScenario, TheLostMenuSaysWhyTheMissionWasLost) {
    struct Case {
        std::string language, ending, reason;
        bool outOfTimeNotice;
    };
    const std::string killed = kMission + "damage-player 1000\nseconds 3\ndump\n";
    const std::string outOfTime = kSafeMission + "seconds 645\ndump\n";
    for (const Case& c : {Case{"English", killed, "You were killed", false},
                          Case{"English", outOfTime, "The time ran out", true},
                          Case{"Russian", killed, "Вы погибли", false}, Case{"German", outOfTime, "Die Zeit ist abgelaufen", true}}) {
        SCOPED_TRACE(c.language + ": " + c.reason);
        test::RunOptions options;
        options.language = c.language;
        options.step = 0.05;
        const auto r = test::RunScript(c.ending, options);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const json& d = r.Last();
        ASSERT_TRUE(Shown(d, "Overlay/LoseMenu"));
        EXPECT_TRUE(Shown(d, "Overlay/LoseMenu/Panel/Reason"));
        EXPECT_EQ(TextOf(d, "Overlay/LoseMenu/Panel/Reason"), c.reason);
        EXPECT_EQ(Shown(d, "Overlay/OutOfTime"), c.outOfTimeNotice);
    }
}

TEST(HudScenario, TheSameSeedAndScriptGiveTheSameDumps) {
    const std::string script = "boot\nseconds 5\n" + kMission + "autoplay 4\ndump\n" + Shots(3) +
                               "press MissionHud.Reload\nseconds 0.5\ndump\nkill 1 head\nframes 2\ndump\ndamage-player 85\n"
                               "seconds 2\ndump\n";
    const auto a = Play(script);
    const auto b = Play(script);
    ASSERT_EQ(a.dumps.size(), 4u);
    ASSERT_EQ(b.dumps.size(), a.dumps.size());
    // Each run has a store folder of its own, which the first log line names.
    auto withoutFolder = [](json d) {
        json& log = d["log"];
        log.erase(std::remove_if(log.begin(), log.end(),
                                 [](const json& e) { return e["text"].get<std::string>().rfind("Preference store opened in ", 0) == 0; }),
                  log.end());
        return d;
    };
    for (std::size_t i = 0; i < a.dumps.size(); ++i) {
        const json pa = withoutFolder(a.dumps[i]), pb = withoutFolder(b.dumps[i]);
        EXPECT_TRUE(pa == pb) << i << ": " << json::diff(pa, pb).dump().substr(0, 2000);
    }
    // The run had something to show: hits, a reload, a kill marker, the low-health vignette.
    EXPECT_TRUE(Shown(a.dumps[2], "HUD/HitMarker/Kill"));
    EXPECT_GT(CountSounds(a.dumps[1], "reload"), 0);
    EXPECT_GT(CountSounds(a.dumps[3], "heartbeat"), 0);
}

}  // namespace
}  // namespace hm

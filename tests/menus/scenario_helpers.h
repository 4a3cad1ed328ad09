// Helpers for the menu scenario tests: they drive the real game binary through the runner's script.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/runner_harness.h"

namespace hm::menutest {

using nlohmann::json;

// Boot a fresh or kept install and wait for the main menu (the splash waits about 2 s).
inline constexpr const char* kBootToMainMenu = "boot\nseconds 2.5\n";
// From the main menu's title: the play screen, then the level map in the background, then the worlds
// screen once the start sequence has put the world panels away.
inline constexpr const char* kOpenLevelMap =
    "press MainMenuManager.PlayButtonPressed\n"
    "press MainMenuManager.LevelMenu\n"
    "seconds 1.0\n"
    "seconds 0.6\n";

inline json Obj(const json& dump, const std::string& path) { return test::FindObject(dump, path); }

inline bool Shown(const json& dump, const std::string& path) {
    const json o = Obj(dump, path);
    EXPECT_FALSE(o.is_null()) << "no object " << path << " in the dump";
    return !o.is_null() && o.value("shown", false);
}

inline bool Active(const json& dump, const std::string& path) {
    const json o = Obj(dump, path);
    EXPECT_FALSE(o.is_null()) << "no object " << path << " in the dump";
    return !o.is_null() && o.value("active", false);
}

inline std::string TextOf(const json& dump, const std::string& path) {
    const json o = Obj(dump, path);
    EXPECT_FALSE(o.is_null()) << "no object " << path << " in the dump";
    return o.is_null() ? std::string() : o.value("text", std::string());
}

inline json Pref(const json& dump, const std::string& key) {
    const json& p = dump.at("prefs");
    return p.contains(key) ? p.at(key) : json();
}

// The first object whose handlers include `handler`.
inline const json& ObjWithHandler(const json& dump, const std::string& handler) {
    static const json kNull;
    for (const json& o : dump.at("objects")) {
        if (!o.contains("handlers")) continue;
        for (const json& h : o.at("handlers"))
            if (h.get<std::string>() == handler) return o;
    }
    return kNull;
}

// Every shown object whose text reads as a caret-marked key.
inline std::vector<std::string> CaretLabels(const json& dump) {
    std::vector<std::string> bad;
    for (const json& o : dump.at("objects")) {
        if (!o.value("shown", false) || !o.contains("text") || !o.at("text").is_string()) continue;
        const std::string t = o.at("text").get<std::string>();
        if (!t.empty() && t[0] == '^') bad.push_back(o.value("path", std::string()) + " = " + t);
    }
    return bad;
}

inline void ExpectOk(const test::RunResult& r) {
    ASSERT_EQ(r.exitCode, 0) << r.err.substr(r.err.size() > 4000 ? r.err.size() - 4000 : 0);
}

}  // namespace hm::menutest

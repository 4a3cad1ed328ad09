// The level-progression service: the level configuration, level loading and the per-level profile.
//
// The profile lives in the preference store under keys of the service's own, "lvl:<level>:<flag>",
// as int 0/1 (a wipe of the store removes them with everything else). A lock flag that was never
// written reads as the configuration's default: the menu levels and "Mission 1" open, every other
// mission locked.
#include <charconv>
#include <string>

#include "levels/LevelProfile.h"
#include "platform/levels.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/scene.h"

namespace hm {

namespace {

constexpr int kMissionCount = 100;
constexpr int kMissionsPerWorld = 50;

LevelConfiguration BuildConfiguration() {
    LevelConfiguration config;
    auto& levels = config.mutableLevels();
    levels.push_back(LevelRecord{"MainMenu", 0, 0, false});
    levels.push_back(LevelRecord{"LevelMenu", 0, 0, false});
    for (int n = 1; n <= kMissionCount; ++n) {
        levels.push_back(LevelRecord{"Mission " + std::to_string(n), n <= kMissionsPerWorld ? 1 : 2, n, n != 1});
    }
    return config;
}

// The level the running scene was loaded as, and the level asked for whose scene has not come up yet.
// The name changes only once the engine has switched to the new scene, so the frames the old scene still
// runs (a background load takes a frame or more) never see the next level's name.
std::string& CurrentName() {
    static std::string name;
    return name;
}

std::string& PendingName() {
    static std::string name;
    return name;
}

void PromotePending() {
    std::string& pending = PendingName();
    if (!pending.empty() && SceneManager::ActiveSceneName() == pending) {
        CurrentName() = pending;
        pending.clear();
    }
}

}  // namespace

const LevelRecord* LevelConfiguration::Find(std::string_view name) const {
    for (const LevelRecord& r : levels_)
        if (r.name == name) return &r;
    return nullptr;
}

const LevelRecord* LevelConfiguration::Next(std::string_view name) const {
    for (std::size_t i = 0; i < levels_.size(); ++i) {
        if (levels_[i].name != name) continue;
        if (i + 1 < levels_.size()) return &levels_[i + 1];
        // After the last mission the player goes back to the level map.
        return Find("LevelMenu");
    }
    return nullptr;
}

namespace levels {

int MissionNumberOf(std::string_view name) {
    constexpr std::string_view kPrefix = "Mission";
    if (name.substr(0, kPrefix.size()) != kPrefix) return 0;
    std::string_view rest = name.substr(kPrefix.size());
    if (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    if (rest.empty() || rest.size() > 3 || rest.front() == '0') return 0;
    for (char c : rest)
        if (c < '0' || c > '9') return 0;
    int n = 0;
    std::from_chars(rest.data(), rest.data() + rest.size(), n);
    return n >= 1 && n <= kMissionCount ? n : 0;
}

std::string CanonicalName(std::string_view level) {
    if (LevelService::ActiveConfiguration().Find(level)) return std::string(level);
    if (int n = MissionNumberOf(level)) return "Mission " + std::to_string(n);
    return std::string(level);
}

std::string ProfileKey(std::string_view level, std::string_view property) {
    std::string key = "lvl:";
    key += CanonicalName(level);
    key += ':';
    key += property;
    return key;
}

}  // namespace levels

namespace LevelService {

const LevelConfiguration& ActiveConfiguration() {
    static const LevelConfiguration config = BuildConfiguration();
    return config;
}

const std::string& CurrentLevelName() {
    PromotePending();
    return CurrentName();
}

void RecordCurrentLevel(const std::string& name) {
    CurrentName() = name;
    if (PendingName() == name) PendingName().clear();
}

void LoadLevel(const std::string& name) {
    if (!ActiveConfiguration().Find(name)) {
        Log::Error("LevelService: unknown level '" + name + "'");
        return;
    }
    if (!SceneManager::IsRegistered(name)) {
        Log::Error("LevelService: level '" + name + "' has no scene");
        return;
    }
    SceneManager::LoadScene(name);
    PendingName() = name;
}

void LoadNextLevelAsync() {
    const std::string current = levels::CanonicalName(CurrentLevelName());
    const LevelRecord* next = ActiveConfiguration().Next(current);
    if (!next) {
        Log::Error("LevelService: no level after '" + CurrentName() + "'");
        return;
    }
    if (!SceneManager::IsRegistered(next->name)) {
        Log::Error("LevelService: level '" + next->name + "' has no scene");
        return;
    }
    SceneManager::LoadSceneAsync(next->name);
    PendingName() = next->name;
}

bool IsCompleted(std::string_view level) {
    return PlayerPrefs::GetInt(levels::ProfileKey(level, "completed"), 0) != 0;
}

void SetCompleted(std::string_view level, bool completed) {
    PlayerPrefs::SetInt(levels::ProfileKey(level, "completed"), completed ? 1 : 0);
    if (!completed) return;
    // Finishing a mission opens the one after it.
    const LevelRecord* next = ActiveConfiguration().Next(levels::CanonicalName(level));
    const LevelRecord* self = ActiveConfiguration().Find(levels::CanonicalName(level));
    if (self && self->missionNumber > 0 && next && next->missionNumber > 0) SetLocked(next->name, false);
}

bool IsLocked(std::string_view level) {
    const LevelRecord* record = ActiveConfiguration().Find(levels::CanonicalName(level));
    const int byDefault = record && record->lockedByDefault ? 1 : 0;
    return PlayerPrefs::GetInt(levels::ProfileKey(level, "locked"), byDefault) != 0;
}

void SetLocked(std::string_view level, bool locked) {
    PlayerPrefs::SetInt(levels::ProfileKey(level, "locked"), locked ? 1 : 0);
}

bool GetBool(std::string_view level, std::string_view property) {
    return PlayerPrefs::GetInt(levels::ProfileKey(level, property), 0) != 0;
}

void SetBool(std::string_view level, std::string_view property, bool value) {
    PlayerPrefs::SetInt(levels::ProfileKey(level, property), value ? 1 : 0);
}

}  // namespace LevelService
}  // namespace hm

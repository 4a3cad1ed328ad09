// The level-progression service: the level configuration, loading levels by name, the current level
// name, the per-level profile (kept in the preference store under the service's own keys), and its two
// widgets, the level grid and the level text.
//
// Levels in order: "MainMenu", "LevelMenu", "Mission 1" ... "Mission 100". World 1 holds missions 1 to
// 50, world 2 missions 51 to 100. "Mission 1" is unlocked at first; completing a mission unlocks the next.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/object.h"
#include "platform/ui.h"

namespace hm {

struct LevelRecord {
    std::string name;
    int world = 0;          // 1 or 2 for missions, 0 for menu levels
    int missionNumber = 0;  // 1..100 for missions, 0 for menu levels
    bool lockedByDefault = false;
};

class LevelConfiguration {
public:
    int LevelCount() const { return static_cast<int>(levels_.size()); }
    const std::vector<LevelRecord>& Levels() const { return levels_; }
    // The record named `name` exactly, or nullptr.
    const LevelRecord* Find(std::string_view name) const;
    // The level after `name` in order (after "Mission 100": "LevelMenu"), or nullptr.
    const LevelRecord* Next(std::string_view name) const;
    std::vector<LevelRecord>& mutableLevels() { return levels_; }

private:
    std::vector<LevelRecord> levels_;
};

namespace LevelService {
const LevelConfiguration& ActiveConfiguration();
// The name of the level the service last loaded ("" before any). A level asked for becomes the current
// level once the engine has switched to its scene, so the scene being left never sees the next name.
const std::string& CurrentLevelName();
// Loads the level's scene at the end of the frame and records it as the current level. An unknown
// name logs an error and changes nothing.
void LoadLevel(const std::string& name);
// Loads the level after the current one in the background ("Mission 7" and "Mission7" both lead to
// "Mission 8"; after "Mission 100": "LevelMenu").
void LoadNextLevelAsync();
// Records `name` as the current level without loading anything: a scene entered through the engine's
// loader under a level's name (a restart, the runner's `scene Mission7`) notes itself here so that the
// current level name stays "the name under which the running scene was loaded".
void RecordCurrentLevel(const std::string& name);

// The profile. Flags are booleans kept in the preference store under "lvl:<level>:<flag>"; the unspaced
// form of a mission name ("Mission7") refers to the same level as "Mission 7".
bool IsCompleted(std::string_view level);
void SetCompleted(std::string_view level, bool completed);
bool IsLocked(std::string_view level);
void SetLocked(std::string_view level, bool locked);
bool GetBool(std::string_view level, std::string_view property);
void SetBool(std::string_view level, std::string_view property, bool value);
}  // namespace LevelService

// The level grid: a page of mission buttons for one world, each showing its number, a lock while the
// level is locked and up to three stars ("star_1".."star_3"). Tapping an unlocked mission loads it
// through LevelService::LoadLevel. When it is shown while time stands still it sets the time scale back
// to 1 and logs a warning. The buttons are child objects it creates at awake, named "Level N", each with
// a Button bound to "LevelGrid.LoadLevel(Mission N)".
class LevelGrid : public Component {
public:
    int world = 1;
    int columns = 10;
    // Where the buttons go on the 1280x720 reference canvas; on other screens they share out the room the
    // grid's rect (or the canvas) leaves inside the same margins.
    Rect area{90, 170, 1100, 440};
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnEnableCheck();
    // The handler of the "Level N" buttons: loads "Mission N" unless it is locked (then only
    // LevelGridHooks::onLockedTap runs).
    void LoadLevel(int missionNumber);

private:
    struct Cell {
        int mission = 0;
        std::string name;
        std::string lockedKey, completedKey, starKeys[3];
        bool lockedByDefault = false;
        Button* button = nullptr;
        Image* background = nullptr;
        GameObject* lock = nullptr;
        Image* stars[3] = {nullptr, nullptr, nullptr};
    };
    void Refresh();
    std::vector<Cell> cells_;
    std::int64_t lastShownFrame_ = -2;
};

// The level text widget: shows its authored text in the Text label on its object. When it starts, after
// its own start-up, it calls LevelTextHooks::onStart (the game's localisation hook).
class LevelText : public Component {
public:
    void Start() override;
};

struct LevelTextHooks {
    static inline std::function<void(LevelText&)> onStart;
};

struct LevelGridHooks {
    // A tap on a locked mission's button, after the grid has declined to load it (the game says what
    // unlocks the mission).
    static inline std::function<void(LevelGrid&, int missionNumber)> onLockedTap;
};

}  // namespace hm

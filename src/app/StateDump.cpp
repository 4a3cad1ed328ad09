/*
 * Collects the running game's state into one ordered JSON object, with a helper for each section.
 * Scene lookups come from SceneQuery, the rest from the engine and the game's static fields, and a
 * section without its object (no mission, no player) becomes null. Most of it is a snapshot, but
 * the log and the sounds are increments: StateDumper remembers how far it has read, so each Dump
 * moves those two positions on. The death count lives in file-wide state fed by the kit's kill
 * hook and is tied to the current LevelManager object.
 */
#include "app/StateDump.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "app/HeadlessGui.h"
#include "app/SceneQuery.h"
#include "engine/engine.h"
#include "engine/pref_store.h"
#include "menus/BackButton.h"
#include "mission/Cheat_Godmode.h"
#include "mission/LevelManager.h"
#include "platform/device.h"
#include "platform/fpskit.h"
#include "platform/levels.h"
#include "platform/portability.h"
#include "platform/scene.h"
#include "platform/timing.h"
#include "platform/ui.h"
#include "state/Variables.h"

namespace hm::app {

using nlohmann::ordered_json;

// A plain cast would carry the float's binary tail into the JSON: 0.1f widens to
// 0.10000000149011612. Writing the shortest float text, "0.1", and reading that back as a double
// gives 0.1 instead. Infinities and NaN skip the round trip and are returned as they are.
double FloatForJson(float v) {
    if (!std::isfinite(v)) return static_cast<double>(v);
    char buf[64];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    if (ec != std::errc{}) return static_cast<double>(v);
    double d = 0;
    std::from_chars(buf, p, d);
    return d;
}

namespace {

int g_deaths = 0;
// The object whose deaths g_deaths counts; SyncMission compares it with the present one.
GameObject::Ref g_deathsMission;

GameObject* MissionObject() {
    // Hidden objects count too, so a LevelManager that is switched off still marks the mission as
    // the same one.
    auto* lm = FindFirstComponent<LevelManager>(false);
    return lm ? lm->gameObject() : nullptr;
}

// Resets the count when another LevelManager object has taken over. It has to run before g_deaths
// is read or raised, or deaths of the previous mission would leak into the new one.
void SyncMission() {
    GameObject* now = MissionObject();
    if (g_deathsMission.get() != now) {
        g_deathsMission = GameObject::Ref(now);
        g_deaths = 0;
    }
}

ordered_json Vec(const Vec3& v) { return ordered_json::array({FloatForJson(v.x), FloatForJson(v.y), FloatForJson(v.z)}); }

const char* LevelText(LogLevel l) {
    switch (l) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    // Reached only by a value outside the three enumerators.
    return "info";
}

ordered_json VariablesJson() {
    ordered_json v = ordered_json::object();
    // The sections follow the field table, so a field added to Variables::Fields() shows up in the
    // dump without a change here.
    for (const FieldInfo& f : Variables::Fields()) {
        std::string name(f.name);
        switch (f.type) {
            case FieldType::Float: v[name] = FloatForJson(f.As<float>()); break;
            case FieldType::Int: v[name] = f.As<int>(); break;
            case FieldType::String: v[name] = f.As<std::string>(); break;
            case FieldType::Bool: v[name] = f.As<bool>(); break;
            case FieldType::Double: v[name] = f.As<double>(); break;
            default: v[name] = nullptr; break;  // a kind the save store does not keep
        }
    }
    return v;
}

ordered_json PrefsJson() {
    ordered_json p = ordered_json::object();
    for (const auto& [key, value] : engine::Engine::Instance().Prefs().Snapshot()) {
        // The stored type decides the JSON type: an int stays an integer, a float goes through
        // FloatForJson, and what remains is taken as a string.
        if (auto* i = std::get_if<int>(&value)) p[key] = *i;
        else if (auto* f = std::get_if<float>(&value)) p[key] = FloatForJson(*f);
        else p[key] = std::get<std::string>(value);
    }
    return p;
}

ordered_json LevelsJson() {
    ordered_json l = ordered_json::object();
    for (const LevelRecord& r : LevelService::ActiveConfiguration().Levels()) {
        l[r.name] = ordered_json{{"completed", LevelService::IsCompleted(r.name)},
                                 {"locked", LevelService::IsLocked(r.name)},
                                 {"star_1", LevelService::GetBool(r.name, "star_1")},
                                 {"star_2", LevelService::GetBool(r.name, "star_2")},
                                 {"star_3", LevelService::GetBool(r.name, "star_3")}};
    }
    return l;
}

ordered_json MissionJson() {
    auto* lm = FindFirstComponent<LevelManager>(false);
    if (!lm) return nullptr;
    // Stays null when no spawner group is active; otherwise it is the index of the first active
    // one. With groups 2 and 4 both active the dump says 2.
    ordered_json group = nullptr;
    for (std::size_t i = 0; i < lm->EnemySpawner.size(); ++i) {
        // An entry can be null, so it is tested before activeSelf() is asked.
        if (lm->EnemySpawner[i] && lm->EnemySpawner[i]->activeSelf()) {
            group = static_cast<int>(i);
            break;
        }
    }
    return ordered_json{{"time", FloatForJson(lm->time)},
                        {"randomEnimes", lm->randomEnimes},
                        {"timeMultiplier", FloatForJson(lm->timeMultiplier)},
                        {"spawnerGroup", group}};
}

ordered_json PlayerJson() {
    FPSPlayer* p = FindPlayer();
    if (!p) return nullptr;
    ordered_json weapons = ordered_json::array();
    // Both stay null when the player has no weapon inventory, which keeps that case apart from
    // weapon 0 or zero ammo.
    ordered_json current = nullptr, grenades = nullptr;
    if (PlayerWeapons* w = FindPlayerWeapons()) {
        for (int i = 0; i < static_cast<int>(w->weaponOrder.size()); ++i) {
            // Lists positions in weaponOrder, not names, and just for the weapons the player
            // holds; currentWeapon below is given as a plain number as well.
            if (WeaponBehavior* b = w->WeaponAt(i); b && b->haveWeapon) weapons.push_back(i);
        }
        current = w->currentWeapon;
        if (WeaponBehavior* g = w->WeaponAt(w->grenadeWeapon)) grenades = g->ammo;
    }
    return ordered_json{{"hitPoints", FloatForJson(p->hitPoints)},
                        {"maximumHitPoints", FloatForJson(p->maximumHitPoints)},
                        {"invulnerable", p->invulnerable},
                        {"position", Vec(p->gameObject()->position())},
                        {"weapons", weapons},
                        {"current", current},
                        {"grenadeAmmo", grenades}};
}

ordered_json EnemiesJson() {
    int alive = static_cast<int>(LiveEnemies().size());
    // The living are counted afresh from the scene, while the dead come from the kill hook's
    // counter, so the two need not add up to a fixed total.
    return ordered_json{{"alive", alive}, {"dead", EnemyDeathsThisMission()}};
}

ordered_json ObjectsJson() {
    ordered_json list = ordered_json::array();
    for (GameObject* o : engine::Engine::Instance().AllObjects()) {
        if (o->destroyed()) continue;  // already gone for the player; removed at the frame's end
        // active is the object's own switch, shown also needs its parents to be active.
        ordered_json j{{"path", o->Path()}, {"active", o->activeSelf()}, {"shown", o->activeInHierarchy()}};
        const std::string* text = nullptr;
        std::optional<bool> interactable;
        std::optional<double> value;
        std::optional<double> imageFill;  // a background image's fill counts only when nothing else has a value
        std::vector<std::string> handlers;
        for (const auto& c : o->components()) {
            auto* w = dynamic_cast<const Widget*>(c.get());
            if (!w) continue;
            // An object can hold several widgets. Text, interactable and value each come from the
            // first one that reports it, while handler names are gathered from all of them.
            if (!text) text = w->DisplayedText();
            if (!interactable) interactable = w->Interactable();
            if (dynamic_cast<const Image*>(w)) {
                // An image's fill is set aside and not taken at once, so a slider on the same
                // object wins even when the image comes first in the component list.
                if (!imageFill) imageFill = w->Value();
            } else if (!value) {
                value = w->Value();
            }
            for (auto& h : w->HandlerNames()) handlers.push_back(std::move(h));
        }
        if (!value) value = imageFill;
        if (text) j["text"] = *text;
        if (interactable) j["interactable"] = *interactable;
        // The value is narrowed to float first, so that FloatForJson can shorten it in the same
        // way as the other numbers.
        if (value) j["value"] = FloatForJson(static_cast<float>(*value));
        if (!handlers.empty()) j["handlers"] = handlers;
        list.push_back(std::move(j));
    }
    return list;
}

ordered_json GuiJson(const HeadlessGui* gui) {
    ordered_json items = ordered_json::array();
    // Without a headless GUI the section is an empty array, not null.
    if (!gui) return items;
    for (const auto& i : gui->lastFrame()) {
        switch (i.kind) {
            case HeadlessGui::Item::Kind::Label: items.push_back({{"label", i.text}}); break;
            case HeadlessGui::Item::Kind::Button: items.push_back({{"button", i.text}}); break;
            case HeadlessGui::Item::Kind::TextField: items.push_back({{"field", i.text}}); break;
            case HeadlessGui::Item::Kind::BeginRow: items.push_back({{"row", "begin"}}); break;
            case HeadlessGui::Item::Kind::EndRow: items.push_back({{"row", "end"}}); break;
        }
    }
    return items;
}

}  // namespace

void InstallDeathCounter() {
    // Keeps a copy of the hook found here and calls it first. A second install would chain the
    // counter to itself and count each death twice.
    auto previous = KitHooks::onEnemyKilled;
    KitHooks::onEnemyKilled = [previous](CharacterDamage& enemy) {
        if (previous) previous(enemy);
        // Before the increment, so that the first kill of a new mission is counted from 0 and not
        // wiped at the next read.
        SyncMission();
        ++g_deaths;
    };
}

int EnemyDeathsThisMission() {
    // Needed here too: a new mission may have begun without a kill, and the old count would still
    // be standing.
    SyncMission();
    return g_deaths;
}

nlohmann::ordered_json StateDumper::Dump(const HeadlessGui* gui) {
    auto& engine = engine::Engine::Instance();
    ordered_json d;
    d["scene"] = SceneManager::ActiveSceneName();
    d["level"] = LevelService::CurrentLevelName();
    d["frame"] = Time::frameCount();
    d["timeScale"] = FloatForJson(Time::timeScale());
    d["audioPaused"] = Audio::paused();
    d["audioVolume"] = ordered_json{{"master", FloatForJson(Audio::volume(Audio::Channel::Master))},
                                    {"music", FloatForJson(Audio::volume(Audio::Channel::Music))},
                                    {"effects", FloatForJson(Audio::volume(Audio::Channel::Effects))}};
    d["qualityLevel"] = Device::qualityLevel();
    d["targetFrameRate"] = Device::targetFrameRate();
    d["variables"] = VariablesJson();
    d["prefs"] = PrefsJson();
    d["levels"] = LevelsJson();
    d["statics"] = ordered_json{{"LevelManager.EnimesToKill", LevelManager::EnimesToKill},
                                {"LevelManager.HeadShots", LevelManager::HeadShots},
                                {"LevelManager.moneyGainedText", LevelManager::moneyGainedText},
                                {"LevelManager.paused", LevelManager::paused},
                                {"BackButton.enableWeaponShop", BackButton::enableWeaponShop},
                                {"Cheat_Godmode.godmode", Cheat_Godmode::godmode}};
    d["mission"] = MissionJson();
    d["player"] = PlayerJson();
    d["enemies"] = EnemiesJson();
    d["objects"] = ObjectsJson();

    // logIndex_ counts records of the whole run; the engine may have let the oldest ones go.
    const auto& records = engine.LogRecords();
    const std::uint64_t dropped = engine.LogRecordsDropped();
    // Order matters: a position beyond the end is first set back to 0, then raised to the oldest
    // record still held. With 100 dropped, 50 held and logIndex_ at 120, reading starts at
    // records[20], yields 30 entries and leaves logIndex_ at 150.
    if (logIndex_ > dropped + records.size()) logIndex_ = 0;  // the engine was started again
    if (logIndex_ < dropped) logIndex_ = dropped;
    ordered_json log = ordered_json::array();
    for (; logIndex_ < dropped + records.size(); ++logIndex_) {
        const auto& r = records[static_cast<std::size_t>(logIndex_ - dropped)];
        ordered_json rec{{"level", LevelText(r.level)}, {"text", r.text}};
        if (!r.contextPath.empty()) rec["context"] = r.contextPath;
        log.push_back(std::move(rec));
    }
    d["log"] = std::move(log);
    d["gui"] = GuiJson(gui);

    // Sounds started since the previous dump (the engine keeps the last 256).
    const auto& recent = Audio::recent();
    std::uint64_t total = Audio::playedCount();
    // A total lower than the remembered one means the count began anew, and the unsigned
    // subtraction below would wrap around without this reset.
    if (total < soundCount_) soundCount_ = 0;
    std::uint64_t fresh = total - soundCount_;
    // The new sounds are the tail of the list. With 10 played, 7 already reported and 10 held,
    // fresh is 3 and reading starts at index 7. When more were played than are held, all the held
    // ones are reported and the older ones are lost.
    std::size_t from = fresh >= recent.size() ? 0 : recent.size() - static_cast<std::size_t>(fresh);
    ordered_json sounds = ordered_json::array();
    for (std::size_t i = from; i < recent.size(); ++i) sounds.push_back(recent[i].clip);
    soundCount_ = total;
    d["sounds"] = std::move(sounds);
    return d;
}

}  // namespace hm::app

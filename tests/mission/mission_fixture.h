// An engine on a temporary data folder for the mission components, and a small mission scene with
// every field of the mission controller wired to plain objects.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "mission/LevelManager.h"
#include "platform/levels.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "support/engine_fixture.h"

namespace hm::missiontest {

inline constexpr float kStep = test::kFrameStep;

class MissionEngine : public test::EngineFixture {
protected:
    // Seconds rounds with a slack of 1e-3 frames.
    MissionEngine() : EngineFixture({.seed = 1, .secondsSlack = 1e-3f}) {}

    // Registers `builder` under `name` and enters it the way the level map does when the name is a level
    // of the service, through the engine's loader otherwise; runs until its components have started.
    void Enter(const std::string& name, SceneBuilder builder) {
        SceneManager::Register(name, std::move(builder));
        if (LevelService::ActiveConfiguration().Find(name)) {
            LevelService::LoadLevel(name);
        } else {
            LevelService::RecordCurrentLevel(name);
            SceneManager::LoadScene(name);
        }
        RunUntilStarted();
    }
};

// The objects of the small mission scene.
struct MiniMission {
    LevelManager* lm = nullptr;
    std::vector<GameObject*> spawners;
};

inline Text* MiniLabel(const std::string& name) { return CreateObject(name)->AddComponent<Text>(); }

inline GameObject* MiniPanel(const std::string& name, bool shown = false) {
    GameObject* o = CreateObject(name);
    o->SetActive(shown);
    return o;
}

// Builds a mission controller with every reference wired; `out` receives the pieces.
inline void BuildMiniMission(MiniMission* out, float timeMultiplier = 2.0f) {
    auto* lm = CreateObject("LevelManager")->AddComponent<LevelManager>();
    lm->InventoryPanal = MiniPanel("InventoryPanal");
    lm->fadeOutImage = CreateObject("FadeOutImage")->AddComponent<Image>();
    GameObject* fadeIn = CreateObject("FadeInImage");
    lm->fadeInImage = fadeIn->AddComponent<Image>();
    lm->FadeInImage = fadeIn;
    lm->OutOfTime = MiniPanel("OutOfTime");
    lm->EnimiesText = MiniLabel("EnimiesText");
    lm->TimeText = MiniLabel("TimeText");
    lm->EnimiesKilledLoseMenuText = MiniLabel("EnimiesKilledLoseMenuText");
    lm->TimeLoseMenuText = MiniLabel("TimeLoseMenuText");
    lm->HeadShotLoseMenuText = MiniLabel("HeadShotLoseMenuText");
    lm->LevelNameLoseMenuText = MiniLabel("LevelNameLoseMenuText");
    lm->MoneyGainedTextLoseMenu = MiniLabel("MoneyGainedTextLoseMenu");
    lm->EnimiesKilledWonMenuText = MiniLabel("EnimiesKilledWonMenuText");
    lm->TimeWonMenuText = MiniLabel("TimeWonMenuText");
    lm->HeadShotWonMenuText = MiniLabel("HeadShotWonMenuText");
    lm->LevelNameWonMenuText = MiniLabel("LevelNameWonMenuText");
    lm->MoneyGainedTextWonMenu = MiniLabel("MoneyGainedTextWonMenu");
    lm->EnemyKilled_PopUpText = MiniLabel("EnemyKilled_PopUpText");
    lm->EnemyKilled_PopUp = MiniPanel("EnemyKilled_PopUp");
    lm->HeadShotPopUP = MiniPanel("HeadShotPopUP");
    lm->LoseMenu = MiniPanel("LoseMenu");
    lm->WonMenu = MiniPanel("WonMenu");
    lm->PauseMenu = MiniPanel("PauseMenu");
    lm->SettingPanal = MiniPanel("SettingPanal");
    for (int g = 0; g < 15; ++g) lm->EnemySpawner.push_back(MiniPanel("EnemySpawner " + std::to_string(g)));
    lm->timeMultiplier = timeMultiplier;
    if (out) {
        out->lm = lm;
        out->spawners = lm->EnemySpawner;
    }
}

}  // namespace hm::missiontest

// The save test scenes: "Level1" holds the plain-save debug screen (PlayerScript), "Level2" the save-slot
// screen (MultiIndexSaving). Each has a plain background and a "Back" button to the main menu; the screen
// itself is drawn through the immediate-mode interface.
#include "scenes/TestScenes.h"

#include "platform/layout.h"
#include "platform/levels.h"
#include "scenes/SceneKit.h"
#include "state/MultiIndexSaving.h"
#include "state/PlayerScript.h"

namespace hm {

namespace {

namespace kit = hm::scenekit;

void AddBackground(const char* title) {
    GameObject* canvas = kit::Panel("Canvas", nullptr, layout::Stretch(), kit::colors::kPanel);
    kit::Label("Title", canvas, layout::At(layout::kTop, 0, 24, 600, 48), title, 30.0f, TextAlign::Center,
               kit::colors::kTextDim);
    Button* back = kit::MakeButton("Back", canvas, layout::At(layout::kBottomRight, -30, -24, 190, 56), "Back");
    kit::Bind(back, HM_FUNCTION(LevelService, LoadLevel).On("MainMenu"));
}

void BuildLevel1() {
    AddBackground("Save test: plain save");
    CreateObject("PlayerScript")->AddComponent<PlayerScript>();
}

void BuildLevel2() {
    AddBackground("Save test: save slots");
    CreateObject("MultiIndexSaving")->AddComponent<MultiIndexSaving>();
}

}  // namespace

void RegisterTestScenes() {
    SceneManager::Register("Level1", BuildLevel1);
    SceneManager::Register("Level2", BuildLevel2);
}

}  // namespace hm

// The player's part of the mission HUD, refreshed every frame from the player that the main camera's rig
// carries: the health bar with its number, coloured by level; the gun in hand with its name, the rounds in
// its magazine and in reserve, the reload's progress and a flash of the readout when the trigger clicks
// dry; the reload button. Then the hit feedback: a marker on the crosshair for every hit the player lands
// (its own look for a head and for a kill), arrows round the crosshair towards where a hit on the player
// came from, and below 30 % health a red vignette that pulses with a heartbeat. And the line of the lost
// menu that says why the mission was lost.
//
// Everything here only reads the game and the kit and writes its own widgets, after the frame's updates;
// what moves or fades does so in game time, so a seed and a script give the same frames headless and in
// the window.
#pragma once

#include <array>
#include <vector>

#include "platform/math.h"
#include "platform/object.h"
#include "platform/ui.h"

namespace hm {

class LevelManager;

class MissionHud : public Component {
public:
    // Health: the box, the bar's fill (its fill amount is the share of hit points left), the cross in
    // front of it and the number.
    GameObject* healthBox = nullptr;
    Image* healthFill = nullptr;
    Image* healthIcon = nullptr;
    Text* healthValue = nullptr;
    // The gun in hand: the box, its name, the rounds in the magazine, the reserve ("/ 90"), a status line
    // (reloading, no reserve, out of ammo), the reload bar with its fill, and the dry-fire flash.
    GameObject* ammoBox = nullptr;
    Text* gunName = nullptr;
    Text* magazine = nullptr;
    Text* reserve = nullptr;
    Text* status = nullptr;
    GameObject* reloadBar = nullptr;
    Image* reloadFill = nullptr;
    Image* dryFireFlash = nullptr;

    // Level colours of the health bar: above 60 %, above 30 %, and below.
    static constexpr Color kHealthHigh{0.30f, 0.78f, 0.36f, 1.0f};
    static constexpr Color kHealthMid{0.95f, 0.68f, 0.16f, 1.0f};
    static constexpr Color kHealthLow{0.90f, 0.20f, 0.16f, 1.0f};
    // How long the ammo readout flashes after a dry click.
    static constexpr float kDryFlashSeconds = 0.45f;

    // The reload button (R on the desktop): reloads the gun in hand while the mission runs.
    void Reload();
    void Start() override;

private:
    void ShowHealth();
    void ShowGun();
};

class HitFeedback : public Component {
public:
    enum Marker { kHit, kHead, kKill };
    enum Side { kFront, kRight, kBack, kLeft };

    // The three looks of the hit marker (one is shown at a time), their sizes and seconds on screen.
    std::array<Text*, 3> markers{};
    static constexpr std::array<float, 3> kMarkerSizes{60.0f, 72.0f, 88.0f};
    static constexpr std::array<float, 3> kMarkerSeconds{0.25f, 0.4f, 0.6f};
    // The arrows round the crosshair, front (up) first, clockwise; shown towards the source of the last
    // hit on the player for kArrowSeconds, following the view as it turns.
    std::array<Text*, 4> arrows{};
    static constexpr float kArrowSeconds = 1.5f;
    // The low-health vignette: its object and bands (each band's alpha at full strength is its colour's).
    GameObject* vignette = nullptr;
    std::vector<Image*> vignetteBands;
    std::vector<float> vignetteAlphas;
    static constexpr float kLowHealth = 0.3f;
    AudioClip heartbeatSound{"heartbeat"};

    void Start() override;

private:
    void UpdateMarker(float dt);
    void UpdateArrows(float dt);
    void UpdateVignette(float dt);

    bool seenPlayer_ = false;
    int seenHits_ = 0, seenHeads_ = 0, seenKills_ = 0;
    int marker_ = -1;
    float markerAge_ = 0.0f;
    float lastSinceHit_ = 1e9f;
    bool hitHasSource_ = false;
    Vec3 hitSource_;
    float hitAge_ = 1e9f;
    float beatIn_ = 0.0f;
    float beatAge_ = 1e9f;
};

// The lost menu's reason line: "killed" once the player has died, "out of time" once the countdown has
// run out, whichever came first. It sits on the mission controller's object, which is always shown.
class LostReason : public Component {
public:
    Text* line = nullptr;
    LevelManager* levelManager = nullptr;
    void Update() override;

private:
    bool decided_ = false;
};

// The player's HUD built into the mission's HUD object: the vignette first (drawn under the HUD's own
// boxes and buttons, so call it before they are made), then the rest.
GameObject* BuildLowHealthVignette(GameObject* hud);
struct PlayerHud {
    MissionHud* hud = nullptr;
    HitFeedback* feedback = nullptr;
    Button* reload = nullptr;
};
PlayerHud BuildPlayerHud(GameObject* hud, GameObject* vignette);
// The reason line under the rows of the lost menu's panel, kept by a component on the controller's object.
LostReason* BuildLostReason(GameObject* lostPanel, LevelManager* levelManager);

}  // namespace hm

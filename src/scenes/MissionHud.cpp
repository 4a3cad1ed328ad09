/*
 * Builds the player's widgets of the mission HUD and refreshes the health and gun readouts. The
 * builders create panels and labels and store pointers to them in the MissionHud, HitFeedback and
 * LostReason components. A coroutine begun in Start then looks up the player and the gun afresh on
 * each pass and writes their state into the stored widgets. The widget pointers must be set before
 * the first pass, because the refresh uses most of them directly. The lookups and the frame loop
 * in hudplayer also serve the hit feedback.
 */
#include "scenes/MissionHud.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "localisation/Localisation.h"
#include "mission/LevelManager.h"
#include "platform/fpskit.h"
#include "platform/layout.h"
#include "platform/scene.h"
#include "platform/timing.h"
#include "scenes/MenuWidgets.h"
#include "scenes/MissionHudPlayer.h"

namespace hm {

namespace {

namespace kit = hm::scenekit;
using namespace kit::colors;
using namespace layout;
using menuscenes::LocButton;

// Amber marks a magazine at a quarter or less and an empty reserve; the red below marks nothing
// left.
constexpr Color kAmmoLow{0.98f, 0.72f, 0.22f, 1.0f};
constexpr Color kAmmoOut{1.0f, 0.32f, 0.26f, 1.0f};

// The name of a kit weapon in the player's language, by its weapon number (the inventory's positions).
const std::string& GunName(const WeaponBehavior& w) {
    static constexpr std::array<const char*, 11> kKeys{
        "menu_gun_hands", "menu_gun_machete", "menu_gun_knife", "menu_gun_pistol", "menu_gun_shotgun", "menu_gun_mp5",
        "menu_gun_ak48",  "menu_gun_m16",     "menu_gun_sniper", "menu_gun_m249",  "menu_gear_grenade"};
    // A number outside 0 to 10 has no key and falls back to the weapon's own displayName; 3, for
    // example, gives menu_gun_pistol.
    if (w.weaponNumber < 0 || w.weaponNumber >= static_cast<int>(kKeys.size())) return w.displayName;
    return Localisation::GetString(kKeys[static_cast<std::size_t>(w.weaponNumber)]);
}

// Calls SetActive only on a change, so a refresh in each frame does not switch an object that is
// already in the wanted state. A null object is skipped.
void SetShown(GameObject* o, bool on) {
    if (o && o->activeSelf() != on) o->SetActive(on);
}

// Writes only when the text differs, so an unchanged readout is left alone from frame to frame.
void SetText(Text* t, const std::string& s) {
    if (t && t->text != s) t->text = s;
}

}  // namespace

namespace hudplayer {

// Caches nothing: a player that arrives, or a camera that changes, is picked up by the next call.
FPSPlayer* Player() {
    GameObject* cam = MainCamera();
    auto* rig = cam ? cam->GetComponent<CameraControl>() : nullptr;
    return rig ? rig->player() : nullptr;
}

// A current weapon without haveWeapon gives null, just like a missing camera, rig or weapons, so
// callers need a single test.
WeaponBehavior* GunInHand() {
    GameObject* cam = MainCamera();
    auto* rig = cam ? cam->GetComponent<CameraControl>() : nullptr;
    PlayerWeapons* weapons = rig ? rig->weapons() : nullptr;
    WeaponBehavior* gun = weapons ? weapons->Current() : nullptr;
    return gun && gun->haveWeapon ? gun : nullptr;
}

// The callable is taken by value, so the coroutine holds its own copy while it is suspended. The
// loop has no exit of its own; its end is up to whatever runs the coroutine.
Task EveryFrame(std::function<void()> refresh) {
    while (true) {
        refresh();
        co_await WaitForNextFrame{};
    }
}

}  // namespace hudplayer

// ---------------------------------------------------------------------------------------------------

void MissionHud::Reload() {
    // The button can still be tapped while game time stands still, so a reload is refused here, as
    // it is below for a dead player or empty hands.
    if (Time::timeScale() <= 0.0f) return;
    FPSPlayer* player = hudplayer::Player();
    WeaponBehavior* gun = hudplayer::GunInHand();
    if (player && !player->dead() && gun) gun->Reload();
}

void MissionHud::Start() {
    // The lambda holds a bare pointer to this component, so the coroutine must not run on after
    // the component is gone.
    StartCoroutine(hudplayer::EveryFrame([this] {
        ShowHealth();
        ShowGun();
    }));
}

void MissionHud::ShowHealth() {
    FPSPlayer* player = hudplayer::Player();
    SetShown(healthBox, player != nullptr);
    if (!player) return;
    // A maximum of zero or less gives an empty bar instead of a division by zero. The clamp keeps
    // the fill within the bar: 45 of 100 gives 0.45, 120 of 100 gives 1.
    const float share = player->maximumHitPoints > 0.0f ? std::clamp(player->hitPoints / player->maximumHitPoints, 0.0f, 1.0f) : 0.0f;
    // Both limits are exclusive: a share of exactly 0.6 already takes the middle colour and
    // exactly 0.3 the low one.
    const Color level = share > 0.6f ? kHealthHigh : share > 0.3f ? kHealthMid : kHealthLow;
    healthFill->fillAmount = share;
    healthFill->color = level;
    healthIcon->color = level;
    // A player with a fraction of a hit point left is alive: the number rounds up.
    SetText(healthValue, std::to_string(static_cast<int>(std::ceil(std::max(0.0f, player->hitPoints)))));
}

void MissionHud::ShowGun() {
    WeaponBehavior* gun = hudplayer::GunInHand();
    SetShown(ammoBox, gun != nullptr);
    if (!gun) return;
    SetText(gunName, GunName(*gun));

    // There are three cases: a hitscan weapon that reloads shows magazine and reserve, a thrown
    // one shows a single count, and any other weapon shows neither number.
    const bool magazineGun = gun->kind == WeaponKind::Hitscan && gun->doReload;
    const bool thrown = gun->kind == WeaponKind::Thrown;
    SetShown(magazine->gameObject(), magazineGun || thrown);
    SetShown(reserve->gameObject(), magazineGun);
    SetShown(reloadBar, magazineGun && gun->reloading());

    const char* statusKey = nullptr;
    Color magazineColor = kText;
    if (magazineGun) {
        SetText(magazine, std::to_string(gun->bulletsLeft));
        SetText(reserve, "/ " + std::to_string(gun->ammo));
        reloadFill->fillAmount = gun->reloadProgress();
        // Reloading outranks the ammunition messages. With no reserve, the text depends on whether
        // rounds are still loaded.
        if (gun->reloading()) {
            statusKey = "mission_hud_reloading";
        } else if (gun->ammo <= 0) {
            statusKey = gun->bulletsLeft <= 0 ? "mission_hud_no_ammo" : "mission_hud_no_reserve";
        }
        // Low is a quarter of a clip or less, compared in whole numbers to avoid rounding: for a
        // clip of 30, 7 rounds give 28 and count as low, 8 give 32 and do not.
        if (gun->bulletsLeft <= 0) magazineColor = kAmmoOut;
        else if (gun->bulletsLeft * 4 <= gun->bulletsPerClip) magazineColor = kAmmoLow;
        reserve->color = gun->ammo <= 0 ? kAmmoOut : kTextDim;
    } else if (thrown) {
        // For a thrown weapon the large number is ammo, not bulletsLeft.
        SetText(magazine, std::to_string(gun->ammo));
        if (gun->ammo <= 0) magazineColor = kAmmoOut;
    }

    // The dry click: the readout flashes red and fades.
    const float flash = gun->sinceDryFire < kDryFlashSeconds ? 1.0f - gun->sinceDryFire / kDryFlashSeconds : 0.0f;
    // The flash falls evenly from 1 at the click to 0 at kDryFlashSeconds: after 0.225 s it is 0.5
    // and the overlay's alpha 0.275.
    SetShown(dryFireFlash->gameObject(), flash > 0.0f);
    dryFireFlash->color.a = 0.55f * flash;
    // Set after the ammunition colours so that the flash overrides them while it lasts.
    if (flash > 0.0f) magazineColor = kAmmoOut;
    magazine->color = magazineColor;

    static const std::string kNoStatus;
    // With no status the line is cleared, so the message of a finished reload does not stay
    // behind.
    SetText(status, statusKey ? Localisation::GetString(statusKey) : kNoStatus);
    status->color = gun->reloading() ? kText : gun->bulletsLeft > 0 ? kAmmoLow : kAmmoOut;
}

// ---------------------------------------------------------------------------------------------------
// Building

GameObject* BuildLowHealthVignette(GameObject* hud) {
    // Bands along each edge, wider and fainter inwards: together a red edge that fades towards the middle,
    // darkest in the corners.
    GameObject* v = kit::Group("LowHealthVignette", hud, Stretch(), false);
    // Each band starts at the edge itself, so they overlap: 10 units in, all six add up, while 100
    // units in only the last two remain. Both arrays are read with the same index and must keep
    // the same length.
    const std::array<float, 6> depth{18.0f, 38.0f, 60.0f, 84.0f, 110.0f, 138.0f};
    const std::array<float, 6> alpha{0.20f, 0.16f, 0.12f, 0.09f, 0.06f, 0.04f};
    const std::array<const char*, 4> sides{"Top", "Bottom", "Left", "Right"};
    for (std::size_t s = 0; s < sides.size(); ++s) {
        for (std::size_t k = 0; k < depth.size(); ++k) {
            const float d = depth[k];
            // The cases follow the order of the names in sides: top, bottom, left, right.
            const RectAnchors band = s == 0   ? StretchX(0, 0, d)
                                     : s == 1 ? StretchX(1, 0, d)
                                     : s == 2 ? StretchY(0, 0, d)
                                              : StretchY(1, 0, d);
            // This alpha is the band's full strength; BuildPlayerHud reads it back from the image.
            kit::Panel(std::string(sides[s]) + " " + std::to_string(k), v, band, Color{0.62f, 0.03f, 0.02f, alpha[k]});
        }
    }
    return v;
}

// Expects the object made by BuildLowHealthVignette, since each child of it is taken to carry an
// Image. The bands are collected once, so one added after this call would not pulse with the
// others.
PlayerHud BuildPlayerHud(GameObject* hud, GameObject* vignette) {
    PlayerHud out;
    auto* h = hud->AddComponent<MissionHud>();
    out.hud = h;

    // Health, bottom left above the health-pack button.
    h->healthBox = kit::Panel("HealthBox", hud, At(kBottomLeft, 24, -204, 250, 64), kPanel);
    GameObject* icon = kit::Panel("Icon", h->healthBox, At(kTopLeft, 6, 8, 48, 48), MissionHud::kHealthHigh);
    h->healthIcon = icon->GetComponent<Image>();
    h->healthIcon->sprite = "health";
    // The dark track and the fill share this rectangle, so the track shows wherever the fill falls
    // short.
    const RectAnchors bar = At(kTopLeft, 60, 22, 126, 20);
    kit::Panel("Bar", h->healthBox, bar, Color{0.03f, 0.04f, 0.06f, 0.9f});
    h->healthFill = kit::Panel("Fill", h->healthBox, bar, MissionHud::kHealthHigh)->GetComponent<Image>();
    h->healthFill->fillMethod = ImageFill::Horizontal;
    h->healthValue = kit::Label("Value", h->healthBox, At(kTopLeft, 188, 6, 58, 52), "100", 34.0f, TextAlign::Center);

    // The gun in hand, bottom right above the switch buttons and left of the fire button.
    h->ammoBox = kit::Panel("AmmoBox", hud, At(kBottomRight, -210, -112, 190, 118), kPanel);
    // Made before the labels so that it is drawn beneath them. Its alpha starts at 0 and is set by
    // ShowGun.
    h->dryFireFlash = kit::Panel("DryFireFlash", h->ammoBox, Stretch(), Color{0.85f, 0.1f, 0.08f, 0.0f}, false)
                          ->GetComponent<Image>();
    h->gunName = kit::Label("GunName", h->ammoBox, StretchX(0, 4, 26, 8, 8), "", 22.0f, TextAlign::Center, kTextDim);
    h->magazine = kit::Label("Magazine", h->ammoBox, At(kTopLeft, 4, 30, 100, 52), "0", 46.0f, TextAlign::Right);
    h->reserve = kit::Label("Reserve", h->ammoBox, At(kTopLeft, 110, 44, 78, 34), "/ 0", 26.0f, TextAlign::Left, kTextDim);
    h->status = kit::Label("Status", h->ammoBox, StretchX(0, 82, 22, 4, 4), "", 19.0f);
    h->reloadBar = kit::Panel("ReloadBar", h->ammoBox, StretchX(0, 106, 7, 16, 16), Color{0.03f, 0.04f, 0.06f, 0.9f}, false);
    h->reloadFill = kit::Panel("Fill", h->reloadBar, Stretch(), kAccent)->GetComponent<Image>();
    h->reloadFill->fillMethod = ImageFill::Horizontal;
    h->reloadFill->fillAmount = 0.0f;

    // The touch reload button, above the fire button.
    out.reload = LocButton("ReloadButton", hud, At(kBottomRight, -20, -236, 160, 60), "mission_hud_reload", kButton, 22.0f);
    menuscenes::Bind(out.reload, HM_HANDLER(h, MissionHud, Reload));

    // Hit feedback round the crosshair at the screen's centre: the markers over it, an arrow at each side.
    auto* f = hud->AddComponent<HitFeedback>();
    out.feedback = f;
    GameObject* markers = kit::Group("HitMarker", hud, At(kCentre, 0, 0, 130, 130));
    // The order is that of HitFeedback::Marker: UpdateMarker picks a label by the enum's value,
    // and the same index selects its size, colour and seconds.
    const std::array<const char*, 3> markerNames{"Hit", "Head", "Kill"};
    const std::array<Color, 3> markerColors{Color{1, 1, 1, 1}, kAccent, Color{1.0f, 0.18f, 0.12f, 1.0f}};
    for (std::size_t k = 0; k < markerNames.size(); ++k) {
        f->markers[k] = kit::Label(markerNames[k], markers, Stretch(), "\u00D7", HitFeedback::kMarkerSizes[k],
                                   TextAlign::Center, markerColors[k]);
        // The three markers fill the same rectangle, so they start hidden and UpdateMarker shows
        // at most one.
        f->markers[k]->gameObject()->SetActive(false);
    }
    GameObject* arrows = kit::Group("DamageIndicator", hud, At(kCentre, 0, 0, 304, 304));
    // Names, glyphs and anchors follow the weights in UpdateArrows, which are ahead, right,
    // behind, left. Reordering one of the arrays alone would make an arrow point the wrong way.
    const std::array<const char*, 4> sideNames{"Front", "Right", "Back", "Left"};
    const std::array<const char*, 4> glyphs{"\u2191", "\u2192", "\u2193", "\u2190"};
    const std::array<Vec2, 4> sides{kTop, kRight, kBottom, kLeft};
    for (std::size_t k = 0; k < sideNames.size(); ++k) {
        f->arrows[k] = kit::Label(sideNames[k], arrows, At(sides[k], 0, 0, 80, 80), glyphs[k], 76.0f, TextAlign::Center,
                                  Color{1.0f, 0.16f, 0.10f, 1.0f});
        f->arrows[k]->gameObject()->SetActive(false);
    }
    f->vignette = vignette;
    // UpdateVignette overwrites each band's alpha, so the built value is kept apart as the base to
    // scale: 0.20 at a strength of 0.5 gives 0.10, with no drift from frame to frame. The two
    // vectors grow together and share their index.
    for (GameObject* band : vignette->children()) {
        auto* img = band->GetComponent<Image>();
        f->vignetteBands.push_back(img);
        f->vignetteAlphas.push_back(img->color.a);
    }
    return out;
}

LostReason* BuildLostReason(GameObject* lostPanel, LevelManager* levelManager) {
    // Fits between the last result row, which ends at 130 + 140 + 40 = 310, and the buttons at
    // 350: the line takes 314 to 346.
    Text* line = kit::Label("Reason", lostPanel, StretchX(0, 314, 32, 20, 20), "", 24.0f, TextAlign::Center,
                            Color{1.0f, 0.56f, 0.48f, 1.0f});
    // The controller must exist already, because its object receives the component, while the
    // label itself belongs to the panel.
    auto* reason = levelManager->gameObject()->AddComponent<LostReason>();
    reason->line = line;
    reason->levelManager = levelManager;
    return reason;
}

}  // namespace hm

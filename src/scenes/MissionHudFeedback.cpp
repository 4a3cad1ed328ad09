// The hit feedback of the mission HUD and the lost menu's reason line (see MissionHud.h).
#include <algorithm>
#include <cmath>

#include "localisation/Localisation.h"
#include "mission/LevelManager.h"
#include "platform/scene.h"
#include "platform/timing.h"
#include "scenes/MissionHud.h"
#include "scenes/MissionHudPlayer.h"

namespace hm {

namespace {

void SetShown(GameObject* o, bool on) {
    if (o && o->activeSelf() != on) o->SetActive(on);
}

// The heartbeat's brightness at `age` seconds after a beat: a strong pulse, then a weaker second one.
float Pulse(float age) {
    float lub = std::exp(-age / 0.12f);
    float dub = age >= 0.2f ? 0.65f * std::exp(-(age - 0.2f) / 0.12f) : 0.0f;
    return std::max(lub, dub);
}

}  // namespace

void HitFeedback::Start() {
    StartCoroutine(hudplayer::EveryFrame([this] {
        const float dt = Time::deltaTime();
        UpdateMarker(dt);
        UpdateArrows(dt);
        UpdateVignette(dt);
    }));
}

void HitFeedback::UpdateMarker(float dt) {
    if (FPSPlayer* p = hudplayer::Player()) {
        if (!seenPlayer_) {
            // Hits landed before the HUD first saw this player are not shown.
            seenPlayer_ = true;
            seenHits_ = p->hitsLanded;
            seenHeads_ = p->headHitsLanded;
            seenKills_ = p->killsLanded;
        }
        int landed = p->killsLanded != seenKills_ ? kKill
                     : p->headHitsLanded != seenHeads_ ? kHead
                     : p->hitsLanded != seenHits_ ? kHit
                                                   : -1;
        seenHits_ = p->hitsLanded;
        seenHeads_ = p->headHitsLanded;
        seenKills_ = p->killsLanded;
        if (landed >= 0) {
            marker_ = landed;
            markerAge_ = 0.0f;
        } else {
            markerAge_ += dt;
        }
    }
    for (std::size_t k = 0; k < markers.size(); ++k) {
        Text* m = markers[k];
        const float life = kMarkerSeconds[k];
        const bool on = static_cast<int>(k) == marker_ && markerAge_ < life;
        SetShown(m->gameObject(), on);
        if (!on) continue;
        // Full for the first half of its time, then fading; it starts a little larger and settles.
        const float t = markerAge_ / life;
        m->color.a = t < 0.5f ? 1.0f : 2.0f * (1.0f - t);
        m->fontSize = kMarkerSizes[k] * (1.0f + 0.25f * std::max(0.0f, 1.0f - t * 4.0f));
    }
}

void HitFeedback::UpdateArrows(float dt) {
    FPSPlayer* p = hudplayer::Player();
    if (p) {
        if (p->sinceLastHit < lastSinceHit_) {
            hitHasSource_ = p->lastHitHasSource;
            hitSource_ = p->lastHitSource;
            hitAge_ = 0.0f;
        } else {
            hitAge_ += dt;
        }
        lastSinceHit_ = p->sinceLastHit;
    }
    // Towards the source as seen from the view now, on the ground plane: front is up on the screen.
    std::array<float, 4> weight{};
    GameObject* cam = MainCamera();
    if (p && cam && hitHasSource_ && hitAge_ < kArrowSeconds) {
        Vec3 rel = hitSource_ - cam->position();
        Vec3 forward = cam->forward(), right = cam->right();
        forward.y = 0.0f;
        right.y = 0.0f;
        const float z = Dot(rel, forward.Normalized()), x = Dot(rel, right.Normalized());
        const float len = std::sqrt(x * x + z * z);
        if (len > 1e-3f) weight = {z / len, x / len, -z / len, -x / len};
    }
    const float fade = 1.0f - std::clamp(hitAge_ / kArrowSeconds, 0.0f, 1.0f);
    for (std::size_t k = 0; k < arrows.size(); ++k) {
        // A hit from halfway between two sides shows both arrows.
        const bool on = weight[k] > 0.35f;
        SetShown(arrows[k]->gameObject(), on);
        if (on) arrows[k]->color.a = std::min(1.0f, 0.45f + weight[k]) * fade;
    }
}

void HitFeedback::UpdateVignette(float dt) {
    FPSPlayer* p = hudplayer::Player();
    const float share = p && p->maximumHitPoints > 0.0f ? p->hitPoints / p->maximumHitPoints : 1.0f;
    const bool low = p && !p->dead() && share < kLowHealth;
    SetShown(vignette, low);
    if (!low) {
        beatIn_ = 0.0f;
        beatAge_ = 1e9f;
        return;
    }
    // The heart beats faster as the health runs out: every 1.2 s at 30 %, every 0.5 s near nothing.
    const float severity = 1.0f - std::clamp(share / kLowHealth, 0.0f, 1.0f);
    beatIn_ -= dt;
    beatAge_ += dt;
    if (beatIn_ <= 0.0f) {
        PlayClipAtPoint(heartbeatSound, p->gameObject()->position());
        beatIn_ += 0.5f + 0.7f * (1.0f - severity);
        beatAge_ = 0.0f;
    }
    const float strength = (0.5f + 0.5f * Pulse(beatAge_)) * (0.7f + 0.3f * severity);
    for (std::size_t k = 0; k < vignetteBands.size(); ++k) vignetteBands[k]->color.a = vignetteAlphas[k] * strength;
}

void LostReason::Update() {
    if (decided_ || !line) return;
    FPSPlayer* p = hudplayer::Player();
    const char* key = nullptr;
    if (p && p->dead()) key = "mission_lost_killed";
    else if (levelManager && levelManager->time < 0.0f) key = "mission_lost_out_of_time";
    if (!key) return;
    decided_ = true;
    line->text = Localisation::GetString(key, line->gameObject());
}

}  // namespace hm

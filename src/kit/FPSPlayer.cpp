// The player controller, the camera rig and look, and the level-load fade.
#include <algorithm>
#include <cmath>

#include "kit/KitUtil.h"
#include "platform/fpskit.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/render.h"
#include "platform/timing.h"
#include "platform/ui.h"

namespace hm {

// ---------------------------------------------------------------------------------------------------
// FPSPlayer

void FPSPlayer::Awake() { gameType = PlayerPrefs::GetInt("Game Type", 0); }

// Healing needs at least one full hit point left. The sum is capped at the maximum, so 90 of 100
// healed by 25 ends at 100, and the sound plays even when nothing was missing.
void FPSPlayer::HealPlayer(float amount, bool isHealthPack) {
    if (hitPoints < 1.0f) return;  // the dead are not healed
    hitPoints = std::min(hitPoints + amount, maximumHitPoints);
    PlayClipAtPoint(isHealthPack ? healthPackSound : healSound, gameObject() ? gameObject()->position() : Vec3{});
}

// Death is handled once: the call that empties the hit points sets dead_ and starts the fade, and
// each later call leaves at the first test.
void FPSPlayer::ApplyDamage(float damage) {
    if (dead_ || hitPoints <= 0.0f || invulnerable) return;
    if (!(damage > 0.0f)) return;  // nothing to take (also keeps a NaN out of the hit points)
    hitPoints = std::max(0.0f, hitPoints - damage);
    sinceLastHit = 0.0f;
    // This call knows no source, so the old one is marked stale; ApplyDamageFrom sets the flag
    // again once this returns.
    lastHitHasSource = false;
    PlayClipAtPoint(hurtSound, gameObject() ? gameObject()->position() : Vec3{});
    if (hitPoints > 0.0f) return;
    dead_ = true;
    if (levelLoadFade) {
        // The colour must be set before the fade starts. ApplyFade multiplies its alpha by the
        // opacity, so an alpha of 1 lets the screen end fully black.
        levelLoadFade->fadeColor = Color{0.0f, 0.0f, 0.0f, 1.0f};
        levelLoadFade->FadeOut(1.2f);
    }
}

// ApplyDamage returns nothing, so a drop in hit points shows that the hit counted. A hit that is
// ignored (dead, invulnerable, no damage) leaves the last source as it was.
void FPSPlayer::ApplyDamageFrom(float damage, const Vec3& source) {
    const float before = hitPoints;
    ApplyDamage(damage);
    if (hitPoints < before) {
        lastHitSource = source;
        lastHitHasSource = true;
    }
}

void FPSPlayer::Update() {
    float dt = Time::deltaTime();
    // Counted ahead of the return below, so the time since the last hit runs on after death.
    sinceLastHit += dt;
    if (dead_ || dt <= 0.0f) return;
    GameObject* go = gameObject();

    Vec2 m = Input::MoveAxis();
    float len = std::sqrt(m.x * m.x + m.y * m.y);
    // Only input longer than 1 is shortened: a diagonal (1, 1) becomes about (0.71, 0.71) and
    // walks no faster than straight ahead, while a half-pushed stick keeps its slower pace.
    if (len > 1.0f) {
        m.x /= len;
        m.y /= len;
    }
    // Walking follows the view's heading: the yaw of the camera on the player (the look turns the
    // player's body with it), or the body's own without one.
    // The camera found first stays while it is on the player.
    GameObject* camObj = camera_.get();
    if (!camObj || !kit::InSubtree(camObj, go) || !camObj->GetComponent<Camera>()) {
        Camera* cam = go->GetComponentInChildren<Camera>();
        camObj = cam ? cam->gameObject() : nullptr;
        camera_ = GameObject::Ref(camObj);
    }
    float yaw = (camObj ? camObj : go)->eulerAngles().y;
    Vec3 dir = kit::YawRight(yaw) * m.x + kit::YawForward(yaw) * m.y;

    // grounded_ still holds the result of the last frame's move. Clearing it on take-off keeps the
    // jump tied to one contact with the ground.
    if (grounded_ && Input::JumpDown()) {
        verticalSpeed_ = jumpSpeed;
        grounded_ = false;
    }
    // Gravity is added on the ground too, so the move below always presses down unless a jump is
    // rising.
    verticalSpeed_ -= gravity * dt;

    // The body's size: its first capsule that is no trigger (most often its first collider).
    const Collider* body = go->GetComponent<Collider>();
    auto isBody = [](const Collider* c) { return c && c->shape == ColliderShape::Capsule && !c->isTrigger; };
    if (body && !isBody(body)) {
        body = nullptr;
        for (const auto& comp : go->components())
            if (auto* c = dynamic_cast<const Collider*>(comp.get()); isBody(c)) {
                body = c;
                break;
            }
    }
    // The fallback size equals the capsule that BuildPlayer gives the player; change the two
    // together.
    const float radius = body ? body->radius : 0.4f, height = body ? body->height : 1.8f;
    Vec3 delta = dir * (walkSpeed * dt);
    delta.y = verticalSpeed_ * dt;
    Vec3 from = go->position();
    Vec3 to = Physics::MoveCapsule(go, from, delta, radius, height, &grounded_);
    // Without this the fall speed would keep growing while the player stands, and stepping off a
    // ledge would begin at that speed. A rising speed is left alone so that a jump is not
    // cancelled while the ground is still reported.
    if (grounded_ && verticalSpeed_ < 0.0f) verticalSpeed_ = 0.0f;
    // Rising less than asked means something is overhead: asked for 0.10 and given 0.04, the
    // player starts to fall at once instead of hanging there until gravity has used up the jump.
    if (verticalSpeed_ > 0.0f && to.y < from.y + delta.y - 1e-4f) verticalSpeed_ = 0.0f;  // head against a ledge
    kit::PlaceUnlessSame(go, to, placed_, placedAt_);
}

// ---------------------------------------------------------------------------------------------------
// CameraControl

FPSPlayer* CameraControl::player() const { return playerObj ? playerObj->GetComponent<FPSPlayer>() : nullptr; }

PlayerWeapons* CameraControl::weapons() const {
    return weaponObj ? weaponObj->GetComponentInChildren<PlayerWeapons>() : nullptr;
}

// ---------------------------------------------------------------------------------------------------
// SmoothMouseLook

void SmoothMouseLook::Start() {
    // The hook runs before the angles are read, so the look starts from whatever angles it leaves
    // behind.
    if (KitHooks::onCameraLook) KitHooks::onCameraLook(*this);
    GameObject* go = gameObject();
    // Yaw and pitch are kept as plain numbers and written back each frame. Starting them from the
    // objects' own angles keeps the first Update from snapping the view away from how the player
    // was placed.
    yaw = body ? body->localEulerAngles.y : go->localEulerAngles.y;
    pitch = go->localEulerAngles.x;
    smoothed_ = Vec2{};
}

void SmoothMouseLook::Update() {
    if (KitHooks::onCameraLook) KitHooks::onCameraLook(*this);
    float dt = Time::deltaTime();
    if (dt <= 0.0f) {
        smoothed_ = Vec2{};  // frozen game: the view holds still and keeps no pending turn
        return;
    }
    if (auto* ctl = gameObject()->GetComponent<CameraControl>()) {
        if (FPSPlayer* p = ctl->player(); p && p->dead()) return;
    }
    Vec2 raw = Input::LookDelta();
    if (invertY) raw.y = -raw.y;
    Vec2 target{raw.x * sensitivity * degreesPerUnit, raw.y * sensitivity * degreesPerUnit};
    // Share of the remaining turn taken this frame. 0 (no setting stored) counts as no smoothing.
    float k = 1.0f;
    // The exponent makes the smoothing independent of the frame rate. With a smoothSpeed of 0.5, a
    // frame of 1/60 s takes 0.5 of the remaining turn and one of 1/30 s takes 1 - 0.25 = 0.75, the
    // same as two short frames. A setting of 1 or more leaves k at 1.
    if (smoothSpeed > 0.0f && smoothSpeed < 1.0f && !Input::LookUnsmoothed())
        k = 1.0f - Pow(1.0f - smoothSpeed, dt * 60.0f);
    smoothed_.x += (target.x - smoothed_.x) * k;
    smoothed_.y += (target.y - smoothed_.y) * k;
    // Each frame builds on the last, so a single NaN or infinity would otherwise stay in the view
    // for good.
    if (!std::isfinite(smoothed_.x) || !std::isfinite(smoothed_.y)) smoothed_ = Vec2{};

    yaw += smoothed_.x;
    // Keeps the number small during long turning so that it loses no precision. fmod keeps the
    // sign: -370 becomes -10.
    yaw = std::fmod(yaw, 360.0f);
    pitch = std::clamp(pitch - smoothed_.y, minimumPitch, maximumPitch);

    GameObject* go = gameObject();
    // With a separate body, the body takes the yaw and this object only the pitch; otherwise one
    // object carries both.
    if (body && body != go) {
        body->localEulerAngles.y = yaw;
        go->localEulerAngles = Vec3{pitch, 0.0f, 0.0f};
    } else {
        go->localEulerAngles = Vec3{pitch, yaw, 0.0f};
    }
}

// ---------------------------------------------------------------------------------------------------
// LevelLoadFade

namespace {

void ApplyFade(LevelLoadFade& fade) {
    if (auto* img = fade.gameObject()->GetComponent<Image>()) {
        img->color = Color{fade.fadeColor.r, fade.fadeColor.g, fade.fadeColor.b, fade.fadeColor.a * fade.opacity};
        img->SetAlpha(1.0f);
    }
}

Task FadeOutSequence(LevelLoadFade* fade, float length) {
    fade->opacity = 0.0f;
    ApplyFade(*fade);
    float elapsed = 0.0f;
    while (elapsed < length) {
        elapsed += Time::deltaTime();
        fade->opacity = std::clamp(elapsed / length, 0.0f, 1.0f);
        ApplyFade(*fade);
        co_await WaitForNextFrame{};
    }
    // The hook is called when the fade has run its length; the image then stays up for one more
    // second before its object is hidden.
    if (KitHooks::onPlayerFadeOutEnd) KitHooks::onPlayerFadeOutEnd();
    co_await WaitForSeconds{1.0f};
    fade->fading = false;
    fade->gameObject()->SetActive(false);
}

}  // namespace

void LevelLoadFade::FadeOut(float length) {
    GameObject* go = gameObject();
    if (!go) return;
    // BuildPlayer leaves this object inactive, so it is switched on before the sequence starts.
    go->SetActive(true);
    fading = true;
    StartCoroutine(FadeOutSequence(this, length));
}

}  // namespace hm

#include "app/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <queue>
#include <utility>
#include <vector>

#include "app/SceneQuery.h"
#include "mission/LevelManager.h"
#include "platform/fpskit.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/timing.h"
#include "platform/ui.h"

namespace hm::app {

namespace {

constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;
// Where the bot aims on an enemy (heights above its feet): the head when close, else the chest.
constexpr float kHeadHeight = 1.62f;
constexpr float kChestHeight = 1.0f;
constexpr float kHeadShotRange = 12.0f;
// Share of the remaining aim error asked for per frame (the look's own smoothing comes on top).
constexpr float kAimGain = 0.30f;
constexpr float kLowHealth = 40.0f;
constexpr float kGrenadeMin = 10.0f, kGrenadeMax = 24.0f, kGroupRadius = 6.0f;
// Seconds without a visible enemy before the bot goes looking for one.
constexpr float kPatience = 2.5f;

Vec3 Flat(const Vec3& v) { return Vec3{v.x, 0.0f, v.z}; }

// The enemy whose body or head the collider belongs to, or nullptr.
CharacterDamage* EnemyOf(Collider* c) {
    if (!c) return nullptr;
    GameObject* o = c->gameObject();
    if (auto* l = o->GetComponent<LocationDamage>()) return l->characterDamage;
    for (; o; o = o->parent())
        if (auto* cd = o->GetComponent<CharacterDamage>()) return cd;
    return nullptr;
}

constexpr float kCell = 0.5f;
constexpr float kBodyRoom = 0.6f;   // the player's radius (0.4) and a margin
constexpr float kStepTop = 0.35f;   // boxes up to this high are walked onto
constexpr float kHeadTop = 1.8f;
constexpr int kMaxCells = 400;      // 200 m a side at most
constexpr int kSearchEvery = 15;    // frames

// A box that stands in a walker's way: shown, solid, between a step and the head, and no body's.
bool StandsInTheWay(const Collider* c, const GameObject* self) {
    if (!c->Live() || c->isTrigger || c->shape != ColliderShape::Box) return false;
    if (c->BoundsMax().y <= kStepTop || c->BoundsMin().y >= kHeadTop) return false;
    for (const GameObject* o = c->gameObject(); o; o = o->parent())
        if (o == self || o->GetComponent<CharacterDamage>() || o->GetComponent<FPSPlayer>()) return false;
    return true;
}

}  // namespace

void BotRoute::Build(const GameObject* self) {
    built_ = true;
    std::vector<const Collider*> boxes;
    float x1 = 0.0f, z1 = 0.0f;
    bool any = false;
    for (const Collider* c : Physics::AllColliders()) {
        if (!c->Live() || c->isTrigger || c->shape != ColliderShape::Box) continue;
        // The floor and the walls give the grid its extent.
        const Vec3 mn = c->BoundsMin(), mx = c->BoundsMax();
        if (mx.y < -1.0f) continue;  // kept out of the way below the floor
        x0_ = any ? std::min(x0_, mn.x) : mn.x;
        z0_ = any ? std::min(z0_, mn.z) : mn.z;
        x1 = any ? std::max(x1, mx.x) : mx.x;
        z1 = any ? std::max(z1, mx.z) : mx.z;
        any = true;
        if (StandsInTheWay(c, self)) boxes.push_back(c);
    }
    if (!any) return;
    nx_ = std::clamp(static_cast<int>(std::ceil((x1 - x0_) / kCell)), 1, kMaxCells);
    nz_ = std::clamp(static_cast<int>(std::ceil((z1 - z0_) / kCell)), 1, kMaxCells);
    blocked_.assign(static_cast<std::size_t>(nx_ * nz_), 0);
    for (const Collider* c : boxes) {
        const Vec3 mn = c->BoundsMin(), mx = c->BoundsMax();
        const int i0 = std::max(0, static_cast<int>(std::floor((mn.x - kBodyRoom - x0_) / kCell)));
        const int i1 = std::min(nx_ - 1, static_cast<int>(std::floor((mx.x + kBodyRoom - x0_) / kCell)));
        const int k0 = std::max(0, static_cast<int>(std::floor((mn.z - kBodyRoom - z0_) / kCell)));
        const int k1 = std::min(nz_ - 1, static_cast<int>(std::floor((mx.z + kBodyRoom - z0_) / kCell)));
        for (int i = i0; i <= i1; ++i)
            for (int k = k0; k <= k1; ++k) {
                const Vec3 p = CenterOf(i * nz_ + k);
                const float dx = std::max({mn.x - p.x, 0.0f, p.x - mx.x}), dz = std::max({mn.z - p.z, 0.0f, p.z - mx.z});
                if (dx * dx + dz * dz < kBodyRoom * kBodyRoom) blocked_[static_cast<std::size_t>(i * nz_ + k)] = 1;
            }
    }
}

int BotRoute::CellOf(const Vec3& p) const {
    const int i = static_cast<int>(std::floor((p.x - x0_) / kCell)), k = static_cast<int>(std::floor((p.z - z0_) / kCell));
    return i < 0 || k < 0 || i >= nx_ || k >= nz_ ? -1 : i * nz_ + k;
}

Vec3 BotRoute::CenterOf(int cell) const {
    return Vec3{x0_ + (static_cast<float>(cell / nz_) + 0.5f) * kCell, 0.0f, z0_ + (static_cast<float>(cell % nz_) + 0.5f) * kCell};
}

// The free cell nearest `cell` within a few cells (a body may stand closer to a box than the grid's room).
int BotRoute::NearestFree(int cell) const {
    if (cell < 0 || !blocked_[static_cast<std::size_t>(cell)]) return cell;
    const int i = cell / nz_, k = cell % nz_;
    for (int r = 1; r <= 6; ++r)
        for (int di = -r; di <= r; ++di)
            for (int dk = -r; dk <= r; ++dk) {
                if (std::max(std::abs(di), std::abs(dk)) != r) continue;
                const int ni = i + di, nk = k + dk;
                if (ni >= 0 && nk >= 0 && ni < nx_ && nk < nz_ && !blocked_[static_cast<std::size_t>(ni * nz_ + nk)])
                    return ni * nz_ + nk;
            }
    return -1;
}

bool BotRoute::ClearLine(const Vec3& a, const Vec3& b) const {
    const float length = Distance(Flat(a), Flat(b));
    const int samples = static_cast<int>(std::ceil(length / (kCell * 0.5f)));
    for (int n = 0; n <= samples; ++n) {
        const float t = samples > 0 ? static_cast<float>(n) / static_cast<float>(samples) : 0.0f;
        const int c = CellOf(a + (b - a) * t);
        if (c >= 0 && blocked_[static_cast<std::size_t>(c)]) return false;
    }
    return true;
}

// A* over the grid; on success `way_` holds the cells from the start to the goal.
bool BotRoute::Search(int start, int goal) {
    way_.clear();
    if (start < 0 || goal < 0) return false;
    const std::size_t n = blocked_.size();
    std::vector<float> cost(n, std::numeric_limits<float>::infinity());
    std::vector<int> from(n, -1);
    auto guess = [&](int c) {
        const float dx = std::abs(static_cast<float>(c / nz_ - goal / nz_)), dz = std::abs(static_cast<float>(c % nz_ - goal % nz_));
        return std::max(dx, dz) + 0.41421356f * std::min(dx, dz);
    };
    using Entry = std::pair<float, int>;  // estimate, cell (ties go to the lower cell)
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    cost[static_cast<std::size_t>(start)] = 0.0f;
    open.emplace(guess(start), start);
    while (!open.empty()) {
        const auto [f, c] = open.top();
        open.pop();
        if (c == goal) break;
        const float g = cost[static_cast<std::size_t>(c)];
        if (f > g + guess(c) + 1e-4f) continue;  // a stale entry
        const int i = c / nz_, k = c % nz_;
        for (int di = -1; di <= 1; ++di)
            for (int dk = -1; dk <= 1; ++dk) {
                if (!di && !dk) continue;
                const int ni = i + di, nk = k + dk;
                if (ni < 0 || nk < 0 || ni >= nx_ || nk >= nz_) continue;
                auto freeAt = [&](int a, int b) { return !blocked_[static_cast<std::size_t>(a * nz_ + b)]; };
                if (!freeAt(ni, nk) || (di && dk && (!freeAt(i + di, k) || !freeAt(i, k + dk)))) continue;
                const int next = ni * nz_ + nk;
                const float ng = g + (di && dk ? 1.41421356f : 1.0f);
                if (ng < cost[static_cast<std::size_t>(next)]) {
                    cost[static_cast<std::size_t>(next)] = ng;
                    from[static_cast<std::size_t>(next)] = c;
                    open.emplace(ng + guess(next), next);
                }
            }
    }
    if (from[static_cast<std::size_t>(goal)] < 0 && goal != start) return false;
    for (int c = goal; c >= 0; c = from[static_cast<std::size_t>(c)]) way_.push_back(c);
    std::reverse(way_.begin(), way_.end());
    return true;
}

Vec3 BotRoute::Towards(const Vec3& from, const Vec3& to, const GameObject* self) {
    if (!built_) Build(self);
    if (blocked_.empty() || ClearLine(from, to)) {
        way_.clear();
        return to;
    }
    const int goal = NearestFree(CellOf(to));
    if (goal != goal_ || way_.empty() || ++sinceSearch_ >= kSearchEvery) {
        goal_ = goal;
        sinceSearch_ = 0;
        if (!Search(NearestFree(CellOf(from)), goal)) return to;
    }
    // Head for the furthest of the next cells in a straight, clear line; the cells passed are done.
    std::size_t furthest = 0;
    for (std::size_t j = 0; j < way_.size() && j < 12; ++j)
        if (ClearLine(from, CenterOf(way_[j]))) furthest = j;
    way_.erase(way_.begin(), way_.begin() + static_cast<std::ptrdiff_t>(furthest));
    return way_.empty() ? to : CenterOf(way_.front());
}

bool Autoplayer::MissionOver() {
    if (LevelManager::paused) return true;
    if (auto* lm = FindFirstComponent<LevelManager>(false)) {
        if ((lm->WonMenu && lm->WonMenu->activeInHierarchy()) || (lm->LoseMenu && lm->LoseMenu->activeInHierarchy()))
            return true;
    }
    if (FPSPlayer* p = FindPlayer(); p && p->dead()) return true;
    return false;
}

engine::FrameInput Autoplayer::Think() {
    ++frame_;
    engine::FrameInput in;
    const float dt = Time::unscaledDeltaTime() > 0.0f ? Time::unscaledDeltaTime() : 1.0f / 60.0f;
    grenadeCooldown_ = std::max(0.0f, grenadeCooldown_ - dt);
    packCooldown_ = std::max(0.0f, packCooldown_ - dt);
    switchCooldown_ = std::max(0.0f, switchCooldown_ - dt);

    FPSPlayer* player = FindPlayer();
    GameObject* cam = MainCamera();
    if (!player || !cam || player->dead() || Time::timeScale() <= 0.0f) {
        fireWasHeld_ = false;
        return in;
    }
    GameObject* me = player->gameObject();
    const Vec3 eye = cam->position();
    const Vec3 feet = me->position();

    // A health pack when low, through the HUD's button (the button knows whether one can be used).
    if (player->hitPoints < kLowHealth && packCooldown_ <= 0.0f) {
        if (TapButtonBoundTo("HealthButton_Script.addhealth")) ++packs_;
        packCooldown_ = 1.0f;
    }

    // The target: the nearest enemy in plain view, else the nearest one at all.
    CharacterDamage* target = nullptr;
    bool visible = false;
    float best = std::numeric_limits<float>::infinity();
    const auto enemies = LiveEnemies();
    for (CharacterDamage* e : enemies) {
        const Vec3 at = e->gameObject()->position();
        const float d = Distance(Flat(at), Flat(feet));
        const bool seen = Physics::LineOfSight(eye, at + Vec3{0.0f, kChestHeight, 0.0f}, me, e->gameObject()) ||
                          Physics::LineOfSight(eye, at + Vec3{0.0f, kHeadHeight, 0.0f}, me, e->gameObject());
        // Any visible enemy beats every hidden one.
        const float score = d + (seen ? 0.0f : 1000.0f);
        if (score < best) {
            best = score;
            target = e;
            visible = seen;
        }
    }
    if (!target) {
        stuckTimer_ = 0.0f;
        fireWasHeld_ = false;
        return in;
    }

    const Vec3 enemyFeet = target->gameObject()->position();
    const float dist = Distance(Flat(enemyFeet), Flat(feet));
    const bool headClear = Physics::LineOfSight(eye, enemyFeet + Vec3{0.0f, kHeadHeight, 0.0f}, me, target->gameObject());
    const bool chestClear = Physics::LineOfSight(eye, enemyFeet + Vec3{0.0f, kChestHeight, 0.0f}, me, target->gameObject());
    float aimHeight = (dist < kHeadShotRange && headClear) || !chestClear ? kHeadHeight : kChestHeight;
    const Vec3 aimPoint = enemyFeet + Vec3{0.0f, aimHeight, 0.0f};

    // Turn towards the aim point: errors measured in the camera's own frame, so no angle convention matters.
    const Vec3 fwd = cam->forward();
    const Vec3 dir = (aimPoint - eye).Normalized();
    const Vec3 fwdFlat = Flat(fwd).Normalized();
    const Vec3 rightFlat = Vec3{fwdFlat.z, 0.0f, -fwdFlat.x};
    float yawErr = Atan2(Dot(Flat(dir), rightFlat), Dot(Flat(dir), fwdFlat)) * kRadToDeg;
    // The right vector above follows the world's handedness only if it matches the camera's.
    if (Dot(rightFlat, Flat(cam->right())) < 0.0f) yawErr = -yawErr;
    const float pitchErr = (Asin(std::clamp(dir.y, -1.0f, 1.0f)) - Asin(std::clamp(fwd.y, -1.0f, 1.0f))) * kRadToDeg;

    float sensitivity = 0.0f;
    if (auto* look = cam->GetComponent<SmoothMouseLook>()) sensitivity = look->sensitivity;
    const float degPerUnit = sensitivity * SmoothMouseLook::degreesPerUnit;
    if (degPerUnit > 1e-6f) {
        in.look.x = yawErr * kAimGain / degPerUnit;
        in.look.y = pitchErr * kAimGain / degPerUnit;
    }

    // Fire while the crosshair's ray meets the target (or any live enemy).
    bool onTarget = false;
    if (visible) {
        RaycastHit hit;
        if (Physics::Raycast(eye, fwd, 200.0f, hit, me)) {
            CharacterDamage* hitEnemy = EnemyOf(hit.collider);
            onTarget = hitEnemy && !hitEnemy->dead();
        }
    }
    PlayerWeapons* weapons = FindPlayerWeapons();
    WeaponBehavior* gun = weapons ? weapons->Current() : nullptr;
    if (gun) {
        const int left = gun->bulletsLeft + gun->ammo;
        if (gun == lastGun_ && left < roundsLeft_) rounds_ += roundsLeft_ - left;
        lastGun_ = gun;
        roundsLeft_ = left;
    }
    // A knife in hand or an empty gun while another gun with rounds is owned: the HUD's switch button
    // steps through the weapons the player has until a loaded gun comes up.
    auto loaded = [](const WeaponBehavior* w) {
        return w && w->haveWeapon && w->kind == WeaponKind::Hitscan && w->bulletsLeft + w->ammo > 0;
    };
    bool otherLoaded = false;
    if (weapons) {
        for (int i = 0; i <= 8; ++i)
            if (WeaponBehavior* w = weapons->WeaponAt(i); w != gun && loaded(w)) otherLoaded = true;
    }
    if (gun && !loaded(gun) && otherLoaded && switchCooldown_ <= 0.0f && !weapons->throwingGrenade) {
        TapButtonBoundTo("WeaponEquipManager.SwitchWeapon(true)");
        switchCooldown_ = 0.6f;
    }
    // With nothing but a blade, the bot has to close in.
    const bool meleeOnly = gun && gun->kind == WeaponKind::Melee && !otherLoaded;
    if (meleeOnly && onTarget && dist > gun->range) onTarget = false;

    if (onTarget && gun && gun->haveWeapon) {
        in.fireHeld = true;
        in.fireDown = !fireWasHeld_ || !gun->automatic;
        if (!gun->automatic && (frame_ % 2) == 0) in.fireDown = false;  // a fresh pull each other frame
    }
    fireWasHeld_ = in.fireHeld;

    // A grenade at a group in view, at a distance where the blast cannot reach the bot.
    if (visible && grenadeCooldown_ <= 0.0f && weapons && !weapons->throwingGrenade && dist > kGrenadeMin &&
        dist < kGrenadeMax && std::abs(yawErr) < 4.0f) {
        WeaponBehavior* g = weapons->WeaponAt(weapons->grenadeWeapon);
        int group = 0;
        for (CharacterDamage* e : enemies)
            if (Distance(Flat(e->gameObject()->position()), Flat(enemyFeet)) < kGroupRadius) ++group;
        if (g && g->ammo > 0 && group >= 2) {
            if (TapButtonBoundTo("WeaponEquipManager.ThrowGrenade")) ++grenades_;
            grenadeCooldown_ = 4.0f;
        }
    }

    // Moving: hold the ground while there is something to shoot; otherwise go and find the target along
    // the route round the cover, stepping sideways round whatever else stops the walk.
    if (visible && !meleeOnly) {
        hiddenTimer_ = 0.0f;
        stuckTimer_ = 0.0f;
        detourTimer_ = 0.0f;
    } else {
        if (visible) hiddenTimer_ = kPatience + 1.0f;  // a blade needs reach: go now
        hiddenTimer_ += dt;
        if (hiddenTimer_ > kPatience) {
            const Vec3 walk = Flat(route_.Towards(feet, enemyFeet, me) - feet).Normalized();
            const Vec3 pf = Flat(me->forward()).Normalized();
            Vec3 pr{pf.z, 0.0f, -pf.x};
            if (Dot(pr, Flat(me->right())) < 0.0f) pr = -pr;
            in.move.y = Dot(walk, pf);
            in.move.x = Dot(walk, pr);
            if (detourTimer_ > 0.0f) {
                detourTimer_ -= dt;
                in.move.x = detourSign_;
                in.move.y = 0.3f;
            }
            const float moved = Distance(Flat(feet), Flat(lastPosition_));
            if (moved < 0.5f * dt) {
                stuckTimer_ += dt;
                if (stuckTimer_ > 0.4f) {
                    detourSign_ = -detourSign_;
                    detourTimer_ = 1.0f;
                    stuckTimer_ = 0.0f;
                }
            } else {
                stuckTimer_ = 0.0f;
            }
        }
    }
    lastPosition_ = feet;
    return in;
}

}  // namespace hm::app

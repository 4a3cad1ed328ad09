// What the kit's shots leave to be seen: muzzle flashes, tracers and the impacts where they land, started
// in the effects' pools (platform/effects.h). Nothing here changes a shot's outcome.
#pragma once

#include "platform/math.h"
#include "platform/object.h"

namespace hm {

struct RaycastHit;
class WeaponBehavior;

namespace kit {

// A soldier's shot at the player: the muzzle flash with its light, and a tracer to the player's chest (a
// hit) or past the player (a miss, ending where it strikes what is behind: sparks, dust, blood), aimed by
// the effects' own random draws. The gun's sound is the AI's.
void SoldierFired(GameObject& soldier, GameObject& player, bool hit);
// The player's hitscan shot along `dir` from `origin`, with what its ray struck (nullptr: nothing within
// `range`): the impact, and for an automatic gun a tracer from the view model's muzzle.
void PlayerShotFired(const WeaponBehavior& weapon, const Vec3& origin, const Vec3& dir, float range,
                     const RaycastHit* hit);

}  // namespace kit
}  // namespace hm

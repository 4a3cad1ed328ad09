// The fight's effects in the render list: particles and tracers as shapes, their flashes as point
// lights, and the explosions' shake on the camera. Read from the kit's pools through platform/effects.h.
#pragma once

#include "app/render/RenderList.h"

namespace hm::render {

// Shakes `out`'s camera (once gathered) and adds the effects live now.
void GatherFight(RenderList& out);

}  // namespace hm::render

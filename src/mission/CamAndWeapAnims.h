// Camera and weapon animation offsets the kit's camera and weapons refer to; set in the scene.
#pragma once

#include "platform/math.h"
#include "platform/object.h"

namespace hm {

class CamAndWeapAnims : public Component {
public:
    Vec3 camPosAnim;
    Vec3 camAngleAnim;
    Vec3 weapPosAnim;
    Vec3 weapAngleAnim;
};

}  // namespace hm

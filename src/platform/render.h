// What the desktop front-end draws of the world: simple shapes placed on objects, a camera and lights.
// Headless runs ignore all of it.
#pragma once

#include <string>

#include <algorithm>

#include "platform/math.h"
#include "platform/object.h"
#include "platform/timing.h"

namespace hm {

enum class Primitive { Cube, Sphere, Capsule, Cylinder, Plane };

// What a surface is made of, for the front-end to texture (Plain: the colour alone).
enum class Material { Plain, Concrete, Sand, Wood, Metal, Snow };

// A shape drawn at its object's transform (position, rotation, scale x localScale of this renderer).
class MeshRenderer : public Component {
public:
    Primitive primitive = Primitive::Cube;
    Material material = Material::Plain;
    Vec3 scale{1.0f, 1.0f, 1.0f};
    Vec3 offset;                 // local offset from the object's origin
    Color color{0.7f, 0.7f, 0.7f, 1.0f};
    float emissive = 0.0f;       // 0: lit; 1: drawn at full colour whatever the light (muzzle flash)
    // A brief tint towards white after a hit: the real time (Time::realtimeSinceStartup) at which it is
    // gone. The kit sets it; it fades on the clock alone, the same in a window and headless.
    double flashUntil = 0.0;
    // The tint now, 0..1: full while 0.12 s or more are left, then fading out.
    float FlashAmount() const {
        return std::clamp(static_cast<float>(flashUntil - Time::realtimeSinceStartup()) / 0.12f, 0.0f, 1.0f);
    }
    // Drawn in the view layer over the world (the held weapon), never hidden by walls.
    bool viewModel = false;
};

// The camera a scene is seen through: put it on the object tagged "MainCamera".
class Camera : public Component {
public:
    float fieldOfView = 70.0f;  // vertical, degrees
    float nearClip = 0.05f;
    float farClip = 400.0f;
    Color clearColor{0.52f, 0.66f, 0.82f, 1.0f};
};

// The scene's sunlight and ambient colour (the first shown one counts).
class SceneLight : public Component {
public:
    Vec3 direction{-0.4f, -1.0f, -0.3f};
    Color color{1.0f, 0.96f, 0.88f, 1.0f};
    Color ambient{0.35f, 0.38f, 0.45f, 1.0f};
    Color fogColor{0.52f, 0.66f, 0.82f, 1.0f};
    float fogDistance = 140.0f;
};

}  // namespace hm

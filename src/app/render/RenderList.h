// What a frame shows, gathered from the running scene: the camera, the sun, every shape to draw with its
// world transform, colour and flags, the held weapon, the effects and the interface to draw over it all.
// The gather pass fills it through the platform's interfaces and writes nothing back to the game; the
// window's draw pass renders it. It is rebuilt every frame into the same storage, so a steady frame
// allocates nothing once the lists have grown to the scene's size.
#pragma once

#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/math.h"
#include "platform/render.h"

namespace hm {
class GameObject;
class TextMesh;
}  // namespace hm

namespace hm::render {

// How a shape is drawn (bits of MeshInstance::flags).
enum MeshFlag : std::uint8_t {
    kGridded = 1 << 0,      // a large floor or wall: a faint 2 m tiling so distance and motion read
    kGround = 1 << 1,       // the floor the sun's shadows fall on (its top at height 0)
    kCastsShadow = 1 << 2,  // stands on the floor and casts a shadow on it
    kTransparent = 1 << 3,  // blended over the world, drawn back to front
    kViewLayer = 1 << 4,    // the held weapon: over the world in its own depth range
    kParticle = 1 << 5,     // a round speck of the fight (a sphere): blended over the world as the disc it shows
};

struct MeshInstance {
    glm::mat4 model{1.0f};  // the shape's own units (a unit cube, a sphere of radius 0.5...) to the world
    glm::vec3 center{0.0f};  // bounding sphere in the world, for culling and the level of detail
    float radius = 0.0f;
    Color color;
    float emissive = 0.0f;  // 0 lit .. 1 full colour whatever the light
    float flash = 0.0f;     // 0 .. 1 towards white, the hit tint
    Primitive mesh = Primitive::Cube;
    Material material = Material::Plain;  // the surface's texture
    std::uint8_t flags = 0;
    bool has(MeshFlag f) const { return (flags & f) != 0; }
};

// The main camera's view. Its axes follow the scene: right, up and forward (yaw 0 looks along +z).
struct ViewCamera {
    glm::vec3 eye{0.0f}, right{1, 0, 0}, up{0, 1, 0}, forward{0, 0, 1};
    float fovY = 70.0f;  // degrees, clamped to 10..150
    float nearZ = 0.05f, farZ = 400.0f;
    Color clearColor;  // towards the zenith of the sky
};

// The scene's sunlight (a default sun when the scene has none).
struct Sun {
    glm::vec3 direction{-0.4f, -1.0f, -0.3f};  // normalised, the way the light travels
    Color color{1.0f, 0.96f, 0.88f, 1.0f};
    Color ambient{0.35f, 0.38f, 0.45f, 1.0f};
    Color fog{0.52f, 0.66f, 0.82f, 1.0f};  // also the sky at the horizon
    float fogDistance = 140.0f;
};

// A light that brightens the lit shapes near it, falling off to nothing at its range.
struct PointLight {
    glm::vec3 position{0.0f};
    Color color;  // its colour times its strength
    float range = 1.0f;
};

// The gun in the player's hands (its shapes are the list's view-layer meshes).
struct HeldWeapon {
    bool present = false;
    float recoil = 0.0f;  // 0..1, the muzzle's upward kick in the view layer
    float muzzle = 0.0f;  // 0..1, a hitscan gun's flash (it lights what is near: a point light)
};

enum class EffectKind : std::uint8_t {
    MuzzleStar,  // the held gun's flash (for a gun without a flash shape of its own): a spinning star
};

// A look made by the draw pass from a few numbers.
struct Effect {
    EffectKind kind = EffectKind::MuzzleStar;
    glm::vec3 position{0.0f};
    float size = 0.0f;
    float intensity = 0.0f;  // 0..1
    float angle = 0.0f;      // radians, the star's turn about the view axis
    bool viewLayer = false;
};

// A world-space label (TextMesh) and where it falls on the 1280x720 canvas.
struct WorldLabel {
    const TextMesh* text = nullptr;
    Vec2 canvas;
};

// The interface over the world.
struct Interface {
    std::vector<WorldLabel> labels;
    // Objects with a canvas rect, shown, in the scene's order (later ones drawn over earlier ones).
    std::vector<const GameObject*> widgets;
    bool sceneCrosshair = false;  // the scene draws its own crosshair image
    float hurt = 0.0f;            // 0..1, the red edge of a hit on the player
    Color fade{0, 0, 0, 0};       // the level-load fade over everything (alpha 0: none)
};

struct RenderList {
    bool hasCamera = false;
    int quality = 0;  // the device's graphics quality level (see Quality.h)
    ViewCamera camera;
    Sun sun;
    std::vector<PointLight> lights;
    HeldWeapon weapon;
    std::vector<MeshInstance> meshes;  // world and view layer, in the scene's order
    std::vector<Effect> effects;
    Interface ui;

    // Empties the lists, keeping their storage.
    void Clear();
};

// Fills `out` from the running scene.
void Gather(RenderList& out);

// The main camera's matrices for a viewport of this aspect (width / height).
glm::mat4 ViewMatrix(const ViewCamera& cam);
glm::mat4 ProjectionMatrix(const ViewCamera& cam, float aspect);
// Projects a world point to the 1280x720 canvas; false when it is behind the camera.
bool ProjectToCanvas(const ViewCamera& cam, const glm::vec3& world, Vec2* canvas);

inline glm::vec3 ToGlm(const Vec3& v) { return {v.x, v.y, v.z}; }

}  // namespace hm::render

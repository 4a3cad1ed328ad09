/*
 * Turns the fight's live effects into entries of the frame's render list, all sampled at one
 * moment. The camera is shaken first if the list has one; then particles become cubes or spheres,
 * tracers become stretched boxes and lights become point lights. Entries are appended, so what the
 * list already holds stays.
 */
#include "app/render/FightGather.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/effects.h"
#include "platform/timing.h"

namespace hm::render {
namespace {

// A shape of the fight: lit or glowing, blended while it fades, never casting a shadow.
MeshInstance Shape(Primitive mesh, const glm::mat4& model, float radius, Color color, float emissive) {
    MeshInstance m;
    m.model = model;
    m.center = glm::vec3(model[3]);
    m.radius = radius;
    m.color = color;
    m.emissive = emissive;
    m.mesh = mesh;
    // Alpha below 0.999 sends the shape to blending. No other flag is set here, which is what
    // keeps it out of the shadow casters.
    m.flags = color.a < 0.999f ? kTransparent : 0;
    return m;
}

void AddParticle(RenderList& out, const effects::ParticleSample& s) {
    // Specks with no size or next to no alpha would add an instance without showing.
    if (s.size <= 0.0f || s.color.a <= 0.01f) return;
    const glm::vec3 at = ToGlm(s.position);
    glm::mat4 model = glm::translate(glm::mat4(1.0f), at);
    const bool debris = s.kind == effects::ParticleKind::Debris;
    if (debris) model = glm::rotate(model, glm::radians(s.angle), glm::normalize(glm::vec3(1.0f, 0.6f, 0.3f)));
    // Each call multiplies on the right, so a vertex is scaled first, then turned, then moved to
    // its place.
    model = glm::scale(model, glm::vec3(s.size));
    // Half the diagonal of a unit cube is about 0.866, so 0.87 times the size encloses a debris
    // cube however it is turned.
    MeshInstance m = Shape(debris ? Primitive::Cube : Primitive::Sphere, model, s.size * 0.87f, s.color, s.emissive);
    if (!debris) m.flags |= kParticle;
    out.meshes.push_back(m);
}

// A streak from tail to head: a thin glowing box along it.
void AddTracer(RenderList& out, const effects::TracerSample& s) {
    const glm::vec3 head = ToGlm(s.head), tail = ToGlm(s.tail);
    const glm::vec3 along = head - tail;
    const float len = glm::length(along);
    // Too short a streak has no usable direction, and the division below would blow up.
    if (len < 1e-3f) return;
    const glm::vec3 dir = along / len;
    // The helper must not be parallel to the streak, or the cross product vanishes; a nearly
    // vertical streak takes the x axis instead.
    const glm::vec3 helper = std::fabs(dir.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    const glm::vec3 side = glm::normalize(glm::cross(helper, dir));
    const glm::vec3 up = glm::cross(dir, side);
    constexpr float kWidth = 0.035f;
    // The cube is one unit long, so scaling its z axis by the length and centring it midway makes
    // it reach from tail to head.
    const glm::mat4 model(glm::vec4(side * kWidth, 0.0f), glm::vec4(up * kWidth, 0.0f), glm::vec4(dir * len, 0.0f),
                          glm::vec4((head + tail) * 0.5f, 1.0f));
    const Color c{1.0f, 0.86f, 0.5f, 0.85f * s.intensity};
    out.meshes.push_back(Shape(Primitive::Cube, model, len * 0.5f, c, 1.0f));
}

// The explosions' shake: the eye moved and the view turned a little, the axes kept square.
void Shake(ViewCamera& cam, const effects::Shake& s) {
    if (s.pitch == 0.0f && s.yaw == 0.0f && s.offset.Length() == 0.0f) return;
    cam.eye += ToGlm(s.offset);
    const glm::mat4 turn = glm::rotate(glm::rotate(glm::mat4(1.0f), glm::radians(s.yaw), cam.up), glm::radians(s.pitch), cam.right);
    cam.forward = glm::normalize(glm::vec3(turn * glm::vec4(cam.forward, 0.0f)));
    cam.up = glm::normalize(glm::vec3(turn * glm::vec4(cam.up, 0.0f)));
    // Rebuilt from the turned up and forward, in the order that gives right in this left-handed
    // scene.
    cam.right = glm::normalize(glm::cross(cam.up, cam.forward));
}

}  // namespace

void GatherFight(RenderList& out) {
    const double now = Time::time();
    if (out.hasCamera) Shake(out.camera, effects::CameraShake(Vec3{out.camera.eye.x, out.camera.eye.y, out.camera.eye.z}, now));
    effects::ParticleSample ps;
    for (const effects::Particle& p : effects::Particles())
        if (effects::Sample(p, now, ps)) AddParticle(out, ps);
    effects::TracerSample ts;
    for (const effects::Tracer& t : effects::Tracers())
        if (effects::Sample(t, now, ts)) AddTracer(out, ts);
    effects::LightSample ls;
    for (const effects::Light& l : effects::Lights())
        if (effects::Sample(l, now, ls)) out.lights.push_back({ToGlm(ls.position), ls.color, ls.range});
}

}  // namespace hm::render

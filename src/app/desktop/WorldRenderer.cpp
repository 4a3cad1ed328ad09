#include "app/desktop/WorldRenderer.h"

#include "app/desktop/Textures.h"
#include "platform/effects.h"

#include "app/desktop/GlShaders.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace hm::desktop {
namespace {

using render::MeshInstance;

constexpr float kPi = 3.14159265f;
// The share of the depth range in front of the world that the view layer (the held weapon) takes.
constexpr float kViewLayerDepth = 0.05f;
// The sun's depth map: its texels a side, and the half width in metres of the square it covers around
// the ground ahead of the camera.
constexpr int kShadowMapSize = 2048;
constexpr float kShadowReach = 40.0f;
// The least radius on screen, in pixels, of a shape whose shadow is drawn.
constexpr float kLeastShadowPixels = 2.5f;

// How each material is laid on a surface: metres a texture tile, and the strength of its highlight.
struct SurfaceLook {
    float tile, shine;
};
SurfaceLook SurfaceOf(Material m) {
    switch (m) {
        case Material::Concrete: return {2.0f, 0.1f};
        case Material::Sand: return {4.0f, 0.04f};
        case Material::Wood: return {1.2f, 0.06f};
        case Material::Metal: return {2.0f, 0.7f};
        case Material::Snow: return {3.0f, 0.3f};
        case Material::Plain: break;
    }
    return {1.0f, 0.18f};
}

// A side of the view, in the pixels the world is drawn at.
int ScaledSize(int side, const render::QualityOptions& q) {
    return std::max(1, static_cast<int>(static_cast<float>(side) * q.renderScale + 0.5f));
}

// The sun's view and projection for the depth map: a square around the ground a little ahead of the
// camera, its corner snapped to whole texels of the map so the shadows' edges hold still as one moves.
glm::mat4 LightViewProj(const render::ViewCamera& cam, const glm::vec3& ld, glm::vec3* focus) {
    glm::vec3 ahead = cam.eye + glm::normalize(glm::vec3(cam.forward.x, 0.0f, cam.forward.z) + glm::vec3(0, 1e-4f, 0)) *
                                    (kShadowReach * 0.5f);
    ahead.y = 0.0f;
    *focus = ahead;
    const glm::vec3 up = std::fabs(ld.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    const glm::mat4 view = glm::lookAt(glm::vec3(0.0f), ld, up);
    glm::vec3 c = glm::vec3(view * glm::vec4(ahead, 1.0f));
    const float texel = 2.0f * kShadowReach / static_cast<float>(kShadowMapSize);
    c.x = std::floor(c.x / texel) * texel;
    c.y = std::floor(c.y / texel) * texel;
    const glm::mat4 proj =
        glm::ortho(c.x - kShadowReach, c.x + kShadowReach, c.y - kShadowReach, c.y + kShadowReach, -c.z - 150.0f, -c.z + 150.0f);
    return proj * view;
}

// The shapes' shader comes in variants, one for each look of a shape (a plain colour, a floor's faint
// tiling, a surface texture, a textured floor, a round particle) with the sun's depth map compiled in or
// out: a software renderer runs both sides of a branch, so what a shape or a level leaves off must not be
// there.
const char* const kLookDefines[] = {"", "#define GRIDDED 1\n", "#define TEXTURED 1\n",
                                    "#define TEXTURED 1\n#define FLOOR 1\n", "#define PARTICLE 1\n"};
const char* const kShadowMapDefine = "#define SHADOW_MAP 1\n";

// Per-vertex position and normal, per-instance model matrix, colour and looks (emissive, flash, grid).
// A particle is a sphere drawn as the disc it shows the camera: its mesh is a flat octagon around the
// unit disc, turned to face the view and sized to the sphere (the model's first axis is its diameter).
const char* const kShapeVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iModel0;
layout(location = 3) in vec4 iModel1;
layout(location = 4) in vec4 iModel2;
layout(location = 5) in vec4 iModel3;
layout(location = 6) in vec4 iColor;
layout(location = 7) in vec4 iLook;
layout(location = 8) in vec4 iSurface;
uniform mat4 uViewProj;
out vec3 vNormal;
out vec3 vWorld;
flat out vec4 vColor;
flat out vec3 vLook;
#ifdef TEXTURED
flat out vec4 vSurface;
#ifndef FLOOR
out vec3 vLocal;
flat out vec3 vHalf;
#endif
#endif
#ifdef PARTICLE
uniform vec3 uCamRight;
uniform vec3 uCamUp;
uniform vec3 uEye;
uniform vec3 uPointPos;
uniform vec3 uPointColor;
uniform float uPointRange;
uniform float uInvFogDist;
out vec2 vDisc;
flat out vec4 vFar;  // the point light on the particle, and its fog
#endif
void main() {
    vec3 a = iModel0.xyz, b = iModel1.xyz, c = iModel2.xyz;
#ifdef PARTICLE
    vDisc = aPos.xy;
    vec4 w = vec4(iModel3.xyz + (uCamRight * aPos.x + uCamUp * aPos.y) * (0.5 * length(a)), 1.0);
    vNormal = aNormal;
    // A particle is small: the point light and the fog are those at its middle.
    float t = length(uEye - iModel3.xyz) * uInvFogDist;
    vFar = vec4(uPointColor * max(0.0, 1.0 - length(uPointPos - iModel3.xyz) / uPointRange), 1.0 - exp(-t * t * 2.3));
#else
    vec4 w = mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPos, 1.0);
    // The model's axes are at right angles: its inverse transpose is each axis over its squared length.
    vNormal = a * (aNormal.x / dot(a, a)) + b * (aNormal.y / dot(b, b)) + c * (aNormal.z / dot(c, c));
#endif
    vWorld = w.xyz;
    vColor = iColor;
    vLook = iLook.xyz;
#ifdef TEXTURED
    vSurface = iSurface;
#ifndef FLOOR
    // A box's point and half size in metres along its own axes, for the darkening of its edges.
    vHalf = 0.5 * vec3(length(a), length(b), length(c));
    vLocal = aPos * 2.0 * vHalf;
#endif
#endif
    gl_Position = uViewProj * w;
}
)";

const char* const kShapeFs = R"(
in vec3 vNormal;
in vec3 vWorld;
flat in vec4 vColor;
flat in vec3 vLook;
#ifdef TEXTURED
flat in vec4 vSurface;     // texture layer, metres a tile, kind (0 shape, 1 box; a floor has its own variant), shine
#ifndef FLOOR
in vec3 vLocal;
flat in vec3 vHalf;
#endif
uniform sampler2DArray uSurfaces;
#endif
#ifdef SHADOW_MAP
uniform sampler2DShadow uShadowMap;
uniform mat4 uLightViewProj;
uniform float uShadowTexel;
#endif
#ifdef PARTICLE
uniform vec3 uCamRight;
uniform vec3 uCamUp;
uniform vec3 uCamForward;
in vec2 vDisc;
flat in vec4 vFar;
#endif
uniform vec3 uToSun;       // normalised, towards the sun
uniform vec3 uFillDir;     // normalised, the bounce light from the side away from the sun
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uFogColor;
uniform float uInvFogDist;
uniform vec3 uEye;
uniform vec3 uPointPos;    // one point light (black: none)
uniform vec3 uPointColor;
uniform float uPointRange;
out vec4 fragColor;
void main() {
    float emissive = clamp(vLook.x, 0.0, 1.0);
#ifdef PARTICLE
    // The sphere's front at this point of its disc.
    float r2 = dot(vDisc, vDisc);
    if (r2 > 1.0) discard;
    vec3 n = vDisc.x * uCamRight + vDisc.y * uCamUp - sqrt(1.0 - r2) * uCamForward;
#else
    vec3 n = normalize(vNormal);
#endif
    vec3 l = uToSun;
    vec3 base = vColor.rgb;
#ifndef TEXTURED
    float shine = 0.18;
#else
    float shine = vSurface.w;
    {
        // Box-projected in the world along the face's main axis, so a long wall repeats its texture
        // instead of stretching it; the height's slope on screen tilts the normal into small bumps.
        vec3 an = abs(n);
        vec2 uv = (an.y > an.x && an.y > an.z ? vWorld.xz : (an.x > an.z ? vWorld.zy : vWorld.xy)) / vSurface.y;
        vec2 t = texture(uSurfaces, vec3(uv, vSurface.x)).rg;
        base *= t.r * 1.25;
        shine *= t.r;
        float hgt = t.g * 0.035;
        vec3 dpx = dFdx(vWorld), dpy = dFdy(vWorld);
        vec3 r1 = cross(dpy, n), r2 = cross(n, dpx);
        float det = dot(dpx, r1);
        vec3 grad = sign(det) * (dFdx(hgt) * r1 + dFdy(hgt) * r2);
        n = normalize(abs(det) * n - grad);
    }
#ifndef FLOOR
    if (vSurface.z > 0.5) {
        // A box's edges a little darker, as worn and shaded corners are.
        vec3 e = vHalf - abs(vLocal);
        float edge = e.x + e.y + e.z - min(e.x, min(e.y, e.z)) - max(e.x, max(e.y, e.z));
        base *= mix(0.72, 1.0, smoothstep(0.0, 0.12, edge));
    }
    base *= mix(0.62, 1.0, smoothstep(0.0, 0.8, vWorld.y));  // dark where it meets the floor
#endif
#endif
    float diff = max(dot(n, l), 0.0);
#ifdef SHADOW_MAP
    {
        vec4 lp = uLightViewProj * vec4(vWorld + normalize(vNormal) * 0.06, 1.0);
        vec3 c = lp.xyz * 0.5 + 0.5;
        if (all(lessThan(abs(c.xy - 0.5), vec2(0.5)))) {
            float o = uShadowTexel;
            float lit = texture(uShadowMap, vec3(c.xy + vec2(-o, -o), c.z)) + texture(uShadowMap, vec3(c.xy + vec2(o, -o), c.z)) +
                        texture(uShadowMap, vec3(c.xy + vec2(-o, o), c.z)) + texture(uShadowMap, vec3(c.xy + vec2(o, o), c.z));
            diff *= lit * 0.25;
        }
    }
#endif
    // The sky lights faces that look up more than those that look down.
    float hemi = 0.72 + 0.28 * n.y;
    // The weak bounce light keeps the shape of faces in shade.
    float fill = max(dot(n, uFillDir), 0.0) * 0.22;
#ifdef PARTICLE
    vec3 lit = base * (uAmbient * hemi + uLightColor * (diff + fill) + vFar.rgb);
    vec3 col = mix(lit, base, emissive);
    float fog = vFar.a;
#else
    vec3 toEye = uEye - vWorld;
    float dist = length(toEye);
    vec3 v = toEye / max(dist, 1e-6);
    vec3 h = normalize(l + v);
    float s2 = max(dot(n, h), 0.0);
    s2 *= s2;
    s2 *= s2;
    s2 *= s2;
    s2 *= s2;
    float specular = s2 * s2 * shine * diff;  // the 32nd power
#ifdef GRIDDED
    {
        // Floors and walls get a faint 2 m tiling so that distance and motion read.
        vec3 an = abs(n);
        vec2 uv = (an.y > 0.5 ? vWorld.xz : (an.x > an.z ? vWorld.zy : vWorld.xy)) / 2.0;
        float checker = mod(floor(uv.x) + floor(uv.y), 2.0);
        vec2 g = abs(fract(uv - 0.5) - 0.5) / max(fwidth(uv), vec2(1e-4));
        float line = 1.0 - min(min(g.x, g.y), 1.0);
        float near = clamp(1.0 - dist / 70.0, 0.0, 1.0);
        base *= (0.94 + 0.06 * checker * near) * (1.0 - 0.18 * line * near);
    }
#endif
    vec3 lit = base * (uAmbient * hemi + uLightColor * (diff + fill)) + uLightColor * specular;
    lit += base * uPointColor * max(0.0, 1.0 - length(uPointPos - vWorld) / uPointRange);
    vec3 col = mix(lit, base, emissive);
    col = mix(col, vec3(1.0), clamp(vLook.y, 0.0, 1.0) * 0.85);
    float t = dist * uInvFogDist;
    float fog = 1.0 - exp(-t * t * 2.3);
#endif
    col = mix(col, uFogColor, clamp(fog, 0.0, 1.0) * (1.0 - emissive * 0.5));
    fragColor = vec4(col, vColor.a);
}
)";

// The sun's shadows: the casters' instances flattened onto the floor (the flattening is in uViewProj),
// one dark colour half lost in the fog far away.
const char* const kShadowVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec4 iModel0;
layout(location = 3) in vec4 iModel1;
layout(location = 4) in vec4 iModel2;
layout(location = 5) in vec4 iModel3;
uniform mat4 uViewProj;
uniform mat4 uFlatten;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform float uInvFogDist;
uniform vec4 uColor;
flat out vec4 vColor;
void main() {
    vec4 w = uFlatten * (mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPos, 1.0));
    float t = length(uEye - w.xyz) * uInvFogDist;
    float fog = 1.0 - exp(-t * t * 2.3);
    vColor = vec4(mix(uColor.rgb, uFogColor, clamp(fog, 0.0, 1.0) * 0.5), uColor.a);
    gl_Position = uViewProj * w;
}
)";

// The sun's depth map: the casters seen from the sun, depth only.
const char* const kDepthVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec4 iModel0;
layout(location = 3) in vec4 iModel1;
layout(location = 4) in vec4 iModel2;
layout(location = 5) in vec4 iModel3;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * (mat4(iModel0, iModel1, iModel2, iModel3) * vec4(aPos, 1.0)); }
)";

const char* const kDepthFs = R"(
void main() {}
)";

const char* const kShadowFs = R"(
flat in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

// One triangle over the whole view at the far plane: drawn last, it fills only what nothing covers.
const char* const kSkyVs = R"(
uniform vec3 uF;
uniform vec3 uR;
uniform vec3 uU;
out vec3 vDir;
void main() {
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    vDir = uF + p.x * uR + p.y * uU;  // the view ray, linear over the screen
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* const kSkyFs = R"(
in vec3 vDir;
uniform vec3 uHorizon;
uniform vec3 uZenith;
uniform vec3 uSun;
uniform vec3 uSunColor;
out vec4 fragColor;
void main() {
    vec3 d = normalize(vDir);
    float up = d.y;
    vec3 col = up > 0.0 ? mix(uHorizon, uZenith, pow(clamp(up, 0.0, 1.0), 0.6))
                        : mix(uHorizon, uHorizon * 0.7, clamp(-up * 3.0, 0.0, 1.0));
    float s = max(dot(d, uSun), 0.0);
    float s4 = s * s;
    s4 *= s4;
    // The sun's disc, s to the 900th (exp(900 (s - 1)) is the same where it shows, near s = 1), and its halo.
    col += uSunColor * (exp(900.0 * (s - 1.0)) * 1.5 + s4 * s4 * s4 * 0.18);
    fragColor = vec4(col, 1.0);
}
)";

// The smaller picture scaled into the view: the two triangles of the view's rectangle (the shape a software
// renderer fills fastest), each pixel filtered from the texture.
const char* const kPresentVs = R"(
out vec2 vUv;
void main() {
    // Corners 0 1 2 and 0 2 3 of the square, counter-clockwise from the bottom-left.
    int corner = gl_VertexID < 3 ? gl_VertexID : (gl_VertexID == 3 ? 0 : gl_VertexID - 2);
    vUv = vec2((corner == 1 || corner == 2) ? 1.0 : 0.0, corner >= 2 ? 1.0 : 0.0);
    gl_Position = vec4(vUv * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kPresentFs = R"(
in vec2 vUv;
uniform sampler2D uPicture;
out vec4 fragColor;
#ifdef FADE
// A colour over the world by its alpha (a level's fade): a variant of its own, as the plain copy of the
// picture is one a software renderer does fastest.
uniform vec4 uFade;
void main() { fragColor = vec4(mix(texture(uPicture, vUv).rgb, uFade.rgb, uFade.a), 1.0); }
#else
// The picture as it is: a software renderer copies a texture this plain on its fast path.
void main() { fragColor = texture(uPicture, vUv); }
#endif
)";

struct Vertex {
    glm::vec3 p, n;
};

struct MeshData {
    std::vector<Vertex> v;
    std::vector<unsigned> i;

    // Adds a triangle wound counter-clockwise seen from outside (from where its normals point); a
    // triangle with two corners in one place (a pole of a sphere) is left out.
    void Triangle(unsigned a, unsigned b, unsigned c) {
        const glm::vec3 &pa = v[a].p, &pb = v[b].p, &pc = v[c].p;
        const glm::vec3 face = glm::cross(pb - pa, pc - pa);
        if (glm::dot(face, face) < 1e-12f) return;
        if (glm::dot(face, v[a].n + v[b].n + v[c].n) < 0.0f) std::swap(b, c);
        i.insert(i.end(), {a, b, c});
    }
};

MeshData MakeCube() {
    MeshData m;
    const glm::vec3 faces[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const glm::vec3& n : faces) {
        glm::vec3 a = std::fabs(n.y) > 0.5f ? glm::vec3{1, 0, 0} : glm::vec3{0, 1, 0};
        glm::vec3 b = glm::cross(n, a);
        auto base = static_cast<unsigned>(m.v.size());
        for (int k = 0; k < 4; ++k) {
            float sa = (k == 0 || k == 3) ? -0.5f : 0.5f;
            float sb = (k < 2) ? -0.5f : 0.5f;
            m.v.push_back({n * 0.5f + a * sa + b * sb, n});
        }
        m.Triangle(base, base + 1, base + 2);
        m.Triangle(base, base + 2, base + 3);
    }
    return m;
}

// Rows of a sphere of radius 0.5: each row is a polar angle and a vertical shift of its ring (a capsule
// repeats the equator ring with the two shifts, which makes its straight wall).
void AddRings(MeshData& m, const std::vector<std::pair<float, float>>& rows, int segs) {
    auto base = static_cast<unsigned>(m.v.size());
    for (auto [th, shift] : rows) {
        float y = std::cos(th), rr = std::sin(th);
        for (int s = 0; s <= segs; ++s) {
            float ph = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segs);
            float x = rr * std::cos(ph), z = rr * std::sin(ph);
            m.v.push_back({{x * 0.5f, y * 0.5f + shift, z * 0.5f}, {x, y, z}});
        }
    }
    for (std::size_t row = 0; row + 1 < rows.size(); ++row)
        for (int s = 0; s < segs; ++s) {
            unsigned a = base + static_cast<unsigned>(row * static_cast<std::size_t>(segs + 1) + static_cast<std::size_t>(s));
            unsigned b = a + static_cast<unsigned>(segs + 1);
            m.Triangle(a, b, a + 1);
            m.Triangle(a + 1, b, b + 1);
        }
}

MeshData MakeSphere(int segs, int bands) {
    MeshData m;
    std::vector<std::pair<float, float>> rows;
    for (int k = 0; k <= bands; ++k) rows.push_back({kPi * static_cast<float>(k) / static_cast<float>(bands), 0.0f});
    AddRings(m, rows, segs);
    return m;
}

MeshData MakeCapsule(int segs, int bandsPerHalf) {
    // Height 2, radius 0.5: two half spheres 1 unit apart joined by a wall.
    MeshData m;
    std::vector<std::pair<float, float>> rows;
    const auto n = static_cast<float>(bandsPerHalf);
    for (int k = 0; k <= bandsPerHalf; ++k) rows.push_back({kPi * 0.5f * static_cast<float>(k) / n, 0.5f});
    for (int k = 0; k <= bandsPerHalf; ++k) rows.push_back({kPi * 0.5f * (1.0f + static_cast<float>(k) / n), -0.5f});
    AddRings(m, rows, segs);
    return m;
}

MeshData MakeCylinder(int segs) {
    MeshData m;
    auto ring = [&](float y, bool wall) {
        for (int s = 0; s <= segs; ++s) {
            float ph = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segs);
            float x = std::cos(ph), z = std::sin(ph);
            m.v.push_back({{x * 0.5f, y, z * 0.5f}, wall ? glm::vec3{x, 0, z} : glm::vec3{0, y, 0}});
        }
    };
    ring(-1.0f, true);
    ring(1.0f, true);
    for (int s = 0; s < segs; ++s) {
        auto a = static_cast<unsigned>(s), b = a + static_cast<unsigned>(segs) + 1;
        m.Triangle(a, b, a + 1);
        m.Triangle(a + 1, b, b + 1);
    }
    for (float y : {-1.0f, 1.0f}) {
        auto centre = static_cast<unsigned>(m.v.size());
        m.v.push_back({{0, y, 0}, {0, y, 0}});
        ring(y, false);
        for (int s = 0; s < segs; ++s)
            m.Triangle(centre, centre + 1 + static_cast<unsigned>(s), centre + 2 + static_cast<unsigned>(s));
    }
    return m;
}

MeshData MakePlane() {
    // 10 x 10 units on the ground plane, facing up.
    MeshData m;
    for (glm::vec2 c : {glm::vec2{-5, -5}, glm::vec2{5, -5}, glm::vec2{5, 5}, glm::vec2{-5, 5}})
        m.v.push_back({{c.x, 0, c.y}, {0, 1, 0}});
    m.Triangle(0, 1, 2);
    m.Triangle(0, 2, 3);
    return m;
}

// The meshes of a primitive from coarse to fine (cubes and planes have one): the coarsest for what is a
// few pixels across on screen and for the flattened shadows far off, the finest for what fills the view.
MeshData MakeMesh(Primitive p, int level) {
    switch (p) {
        case Primitive::Sphere: {
            constexpr int kSegs[] = {6, 8, 12, 20}, kBands[] = {4, 6, 8, 14};
            return MakeSphere(kSegs[level], kBands[level]);
        }
        case Primitive::Capsule: {
            constexpr int kSegs[] = {6, 8, 12, 20}, kBands[] = {1, 2, 4, 7};
            return MakeCapsule(kSegs[level], kBands[level]);
        }
        case Primitive::Cylinder: {
            constexpr int kSegs[] = {6, 8, 14, 24};
            return MakeCylinder(kSegs[level]);
        }
        case Primitive::Plane: return MakePlane();
        default: return MakeCube();
    }
}

// A particle's mesh: an octagon in the plane z = 0 around the unit disc, its fan wound to face the view
// once it is turned to the camera (its normal, towards the camera, is unused).
MeshData MakeParticleDisc() {
    MeshData m;
    const float reach = 1.0f / std::cos(kPi / 8.0f);
    m.v.push_back({{0, 0, 0}, {0, 0, -1}});
    for (int k = 0; k < 8; ++k) {
        const float a = 2.0f * kPi * static_cast<float>(k) / 8.0f;
        m.v.push_back({{std::cos(a) * reach, std::sin(a) * reach, 0.0f}, {0, 0, -1}});
    }
    for (unsigned k = 0; k < 8; ++k) m.Triangle(0, 1 + k, 1 + (k + 1) % 8);
    return m;
}

bool HasDetailLevels(Primitive p) { return p == Primitive::Sphere || p == Primitive::Capsule || p == Primitive::Cylinder; }

// The radius in the world of a round shape's curve: a sphere's smallest, a capsule's or a cylinder's
// round its axis.
float CurveRadius(const MeshInstance& m) {
    const float x = glm::length(glm::vec3(m.model[0])), z = glm::length(glm::vec3(m.model[2]));
    const float across = std::min(x, z);
    return 0.5f * (m.mesh == Primitive::Sphere ? std::min(across, glm::length(glm::vec3(m.model[1]))) : across);
}

// The six planes of a view-projection (inward normals, normalised).
struct Frustum {
    glm::vec4 planes[6];
    explicit Frustum(const glm::mat4& m) {
        const glm::vec4 r0{m[0][0], m[1][0], m[2][0], m[3][0]}, r1{m[0][1], m[1][1], m[2][1], m[3][1]},
            r2{m[0][2], m[1][2], m[2][2], m[3][2]}, r3{m[0][3], m[1][3], m[2][3], m[3][3]};
        const glm::vec4 raw[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
        for (int k = 0; k < 6; ++k) planes[k] = raw[k] / glm::length(glm::vec3(raw[k]));
    }
    bool Sees(const glm::vec3& c, float radius) const {
        for (const glm::vec4& p : planes)
            if (glm::dot(glm::vec3(p), c) + p.w < -radius) return false;
        return true;
    }
};

}  // namespace

WorldRenderer::~WorldRenderer() { Shutdown(); }

bool WorldRenderer::Init(std::string* error, bool viewHasDepth) {
    viewHasDepth_ = viewHasDepth;
    bool linked = true;
    for (int look = 0; look < kLooks && linked; ++look)
        for (int mapped = 0; mapped < 2 && linked; ++mapped) {
            // Particles leave the sun's depth map out (their program is the same either way).
            const std::string defines =
                std::string(kLookDefines[look]) + (mapped && look != kParticleLook ? kShadowMapDefine : "");
            shapes_[look * 2 + mapped].id = LinkProgram(kShapeVs, kShapeFs, error, defines.c_str());
            linked = shapes_[look * 2 + mapped].id != 0;
        }
    shadowProgram_ = linked ? LinkProgram(kShadowVs, kShadowFs, error) : 0;
    skyProgram_ = shadowProgram_ ? LinkProgram(kSkyVs, kSkyFs, error) : 0;
    depthProgram_ = skyProgram_ ? LinkProgram(kDepthVs, kDepthFs, error) : 0;
    presentProgram_ = depthProgram_ ? LinkProgram(kPresentVs, kPresentFs, error) : 0;
    fadedPresentProgram_ = presentProgram_ ? LinkProgram(kPresentVs, kPresentFs, error, "#define FADE 1\n") : 0;
    if (!fadedPresentProgram_) {
        for (ShapeProgram& sp : shapes_) glDeleteProgram(sp.id);
        glDeleteProgram(shadowProgram_);
        glDeleteProgram(skyProgram_);
        glDeleteProgram(depthProgram_);
        glDeleteProgram(presentProgram_);
        return false;
    }
    for (ShapeProgram& sp : shapes_) {
        auto U = [&](const char* n) { return glGetUniformLocation(sp.id, n); };
        sp.viewProj = U("uViewProj");
        sp.toSun = U("uToSun");
        sp.fillDir = U("uFillDir");
        sp.lightColor = U("uLightColor");
        sp.ambient = U("uAmbient");
        sp.fogColor = U("uFogColor");
        sp.invFogDist = U("uInvFogDist");
        sp.eye = U("uEye");
        sp.pointPos = U("uPointPos");
        sp.pointColor = U("uPointColor");
        sp.pointRange = U("uPointRange");
        sp.lightViewProj = U("uLightViewProj");
        sp.camRight = U("uCamRight");
        sp.camUp = U("uCamUp");
        sp.camForward = U("uCamForward");
        glUseProgram(sp.id);
        glUniform1i(U("uSurfaces"), 0);
        glUniform1i(U("uShadowMap"), 1);
        glUniform1f(U("uShadowTexel"), 0.75f / static_cast<float>(kShadowMapSize));
    }
    for (unsigned p : {presentProgram_, fadedPresentProgram_}) {
        glUseProgram(p);
        glUniform1i(glGetUniformLocation(p, "uPicture"), 0);
    }
    presentFade_ = glGetUniformLocation(fadedPresentProgram_, "uFade");
    glUseProgram(0);
    dLightViewProj_ = glGetUniformLocation(depthProgram_, "uLightViewProj");
    auto H = [&](const char* n) { return glGetUniformLocation(shadowProgram_, n); };
    hViewProj_ = H("uViewProj");
    hFlatten_ = H("uFlatten");
    hEye_ = H("uEye");
    hFogColor_ = H("uFogColor");
    hInvFogDist_ = H("uInvFogDist");
    hColor_ = H("uColor");
    auto S = [&](const char* n) { return glGetUniformLocation(skyProgram_, n); };
    sF_ = S("uF");
    sR_ = S("uR");
    sU_ = S("uU");
    sHorizon_ = S("uHorizon");
    sZenith_ = S("uZenith");
    sSun_ = S("uSun");
    sSunColor_ = S("uSunColor");
    glGenVertexArrays(1, &skyVao_);
    glGenBuffers(1, &instanceVbo_);
    BuildMeshes();
    surfaceTex_ = MakeSurfaceTextures();
    // The sun's depth map, compared as it is sampled (each lookup a lit share of 0..1).
    glGenTextures(1, &shadowTex_);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
    glDrawBuffers(0, nullptr);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    ready_ = true;
    return true;
}

void WorldRenderer::BuildMeshes() {
    for (int mesh = 0; mesh < kMeshes; ++mesh) {
        const auto prim = static_cast<Primitive>(mesh / kDetailLevels);
        const int level = mesh % kDetailLevels;
        if (mesh != kParticleMesh && level > 0 && !HasDetailLevels(prim)) continue;
        const MeshData data = mesh == kParticleMesh ? MakeParticleDisc() : MakeMesh(prim, level);
        Mesh& m = meshes_[mesh];
        glGenVertexArrays(1, &m.vao);
        glBindVertexArray(m.vao);
        glGenBuffers(1, &m.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.v.size() * sizeof(Vertex)), data.v.data(),
                     GL_STATIC_DRAW);
        glGenBuffers(1, &m.ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.i.size() * sizeof(unsigned)),
                     data.i.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, n)));
        // The instance attributes (2..8) step once per instance; DrawBatches points them at a batch.
        for (unsigned a = 2; a < 9; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
        m.indexCount = static_cast<int>(data.i.size());
    }
    glBindVertexArray(0);
}

void WorldRenderer::Shutdown() {
    if (!ready_) return;
    for (Mesh& m : meshes_) {
        if (!m.vao) continue;
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
        glDeleteVertexArrays(1, &m.vao);
        m = Mesh{};
    }
    glDeleteBuffers(1, &instanceVbo_);
    glDeleteVertexArrays(1, &skyVao_);
    for (ShapeProgram& sp : shapes_) glDeleteProgram(sp.id);
    glDeleteProgram(shadowProgram_);
    glDeleteProgram(skyProgram_);
    glDeleteProgram(depthProgram_);
    glDeleteProgram(presentProgram_);
    glDeleteProgram(fadedPresentProgram_);
    glDeleteTextures(1, &surfaceTex_);
    glDeleteTextures(1, &shadowTex_);
    glDeleteFramebuffers(1, &shadowFbo_);
    if (targetFbo_) {
        glDeleteFramebuffers(1, &targetFbo_);
        glDeleteRenderbuffers(1, &targetColor_);
        glDeleteRenderbuffers(1, &targetDepth_);
        glDeleteTextures(1, &targetTex_);
        targetFbo_ = 0;
    }
    ready_ = false;
}

void WorldRenderer::AddBatches(std::vector<Sorted>& shapes, bool groupByMesh, std::vector<Batch>& batches) {
    batches.clear();
    // A batch is one mesh drawn with one look.
    auto kind = [&](const Sorted& s) { return s.mesh * kLooks + LookOf(*s.m); };
    if (groupByMesh) {
        // Meshes in the order of their nearest shape, each mesh's shapes still front to back.
        int rank[kMeshes * kLooks];
        std::fill(std::begin(rank), std::end(rank), -1);
        int next = 0;
        for (const Sorted& s : shapes)
            if (rank[kind(s)] < 0) rank[kind(s)] = next++;
        std::sort(shapes.begin(), shapes.end(), [&](const Sorted& a, const Sorted& b) {
            return rank[kind(a)] != rank[kind(b)] ? rank[kind(a)] < rank[kind(b)] : a.key < b.key;
        });
    }
    for (const Sorted& s : shapes) {
        const int look = LookOf(*s.m);
        if (batches.empty() || batches.back().mesh != s.mesh || batches.back().look != look)
            batches.push_back(Batch{s.mesh, static_cast<int>(instances_.size()), 0, look});
        ++batches.back().count;
        const MeshInstance& m = *s.m;
        Instance in;
        std::copy_n(glm::value_ptr(m.model), 16, in.model);
        in.color[0] = m.color.r;
        in.color[1] = m.color.g;
        in.color[2] = m.color.b;
        in.color[3] = m.color.a;
        in.look[0] = m.emissive;
        in.look[1] = m.flash;
        in.look[2] = 0.0f;
        in.look[3] = 0.0f;
        const SurfaceLook surface = SurfaceOf(m.material);
        in.surface[0] = static_cast<float>(SurfaceLayer(m.material));
        in.surface[1] = surface.tile;
        in.surface[2] = m.has(render::kGround) ? 2.0f : m.mesh == Primitive::Cube ? 1.0f : 0.0f;
        in.surface[3] = surface.shine;
        instances_.push_back(in);
    }
}

void WorldRenderer::DrawBatches(const std::vector<Batch>& batches, bool shapes) {
    unsigned used = 0;
    for (const Batch& b : batches) {
        if (shapes && frameShapes_[b.look]->id != used) {
            used = frameShapes_[b.look]->id;
            glUseProgram(used);
        }
        const Mesh& mesh = MeshOf(b.mesh);
        glBindVertexArray(mesh.vao);
        const auto stride = static_cast<GLsizei>(sizeof(Instance));
        const std::size_t base = static_cast<std::size_t>(b.first) * sizeof(Instance);
        for (unsigned col = 0; col < 4; ++col)
            glVertexAttribPointer(2 + col, 4, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<void*>(base + offsetof(Instance, model) + col * 4 * sizeof(float)));
        glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offsetof(Instance, color)));
        glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offsetof(Instance, look)));
        glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offsetof(Instance, surface)));
        glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr, b.count);
        ++drawCalls_;
        triangles_ += static_cast<long>(mesh.indexCount / 3) * b.count;
    }
}

int WorldRenderer::textureSize() const { return textureLevel_ < 0 ? 0 : kSurfaceTextureSize >> textureLevel_; }

void WorldRenderer::ApplyQuality(const render::QualityOptions& q) {
    // The fight's effects live within the level's budget from the next frame on.
    if (effects::Budget() != q.effectBudget) effects::SetBudget(q.effectBudget);
    if (q.textureLevel == textureLevel_) return;
    textureLevel_ = q.textureLevel;
    // Lower detail starts the texture at a coarser mip level (flat colours leave it unsampled).
    glBindTexture(GL_TEXTURE_2D_ARRAY, surfaceTex_);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_BASE_LEVEL, std::max(0, q.textureLevel));
    // Below full detail one mip level a lookup (half the texel reads) instead of a blend of two.
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER,
                    q.textureLevel > 0 ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
    glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
}

void WorldRenderer::UseTarget(const PixelRect& view, int width, int height, int samples) {
    offscreen_ = !viewHasDepth_ || samples > 0 || width != view.w || height != view.h;
    scaled_ = samples == 0 && (width != view.w || height != view.h);
    if (!offscreen_) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return;
    }
    if (!targetFbo_ || width != targetW_ || height != targetH_ || samples != targetSamples_) {
        if (!targetFbo_) {
            glGenFramebuffers(1, &targetFbo_);
            glGenRenderbuffers(1, &targetColor_);
            glGenRenderbuffers(1, &targetDepth_);
            glGenTextures(1, &targetTex_);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, targetFbo_);
        if (samples > 0) {
            glBindRenderbuffer(GL_RENDERBUFFER, targetColor_);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, targetColor_);
        } else {
            // A picture drawn smaller is a texture, scaled into the view by a pass of its own.
            glBindTexture(GL_TEXTURE_2D, targetTex_);
            glTexImage2D(GL_TEXTURE_2D, 0, kPictureFormat, width, height, 0, kPictureOrder, GL_UNSIGNED_BYTE, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glBindTexture(GL_TEXTURE_2D, 0);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, targetTex_, 0);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, targetDepth_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, targetDepth_);
        targetW_ = width;
        targetH_ = height;
        targetSamples_ = samples;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, targetFbo_);
}

bool WorldRenderer::ScalesIntoView() const { return offscreen_ && scaled_; }

void WorldRenderer::Present(const PixelRect& view, const Color& fade) {
    if (!offscreen_) return;
    glDisable(GL_SCISSOR_TEST);
    if (!scaled_) {
        // Multisampled pictures resolve at their own size (the table keeps samples to full-size levels); a
        // picture of the view's size is copied.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, targetFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, targetW_, targetH_, view.x, view.y, view.x + view.w, view.y + view.h,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return;
    }
    // The view's rectangle, filtered from the smaller picture.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(view.x, view.y, view.w, view.h);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    if (fade.a > 0.0f) {
        glUseProgram(fadedPresentProgram_);
        glUniform4f(presentFade_, fade.r, fade.g, fade.b, fade.a);
    } else {
        glUseProgram(presentProgram_);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, targetTex_);
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    ++drawCalls_;
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glUseProgram(0);
    glDepthMask(GL_TRUE);
}

void WorldRenderer::DrawShadowMap(const glm::mat4& lightViewProj) {
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, kShadowMapSize, kShadowMapSize);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Both faces, pushed back a little, so lit faces do not shadow themselves.
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 4.0f);
    glUseProgram(depthProgram_);
    glUniformMatrix4fv(dLightViewProj_, 1, GL_FALSE, glm::value_ptr(lightViewProj));
    DrawBatches(mapBatches_, false);
    glDisable(GL_POLYGON_OFFSET_FILL);
}

bool WorldRenderer::DrawsOffScreen(const render::RenderList& list, const PixelRect& view) const {
    if (!ready_ || !list.hasCamera) return false;
    const render::QualityOptions& q = render::Quality(list.quality);
    return !viewHasDepth_ || q.samples > 0 || ScaledSize(view.w, q) != view.w || ScaledSize(view.h, q) != view.h;
}

void WorldRenderer::Draw(const render::RenderList& list, const PixelRect& view) {
    DrawWorld(list, view);
    Present(view);
}

void WorldRenderer::DrawWorld(const render::RenderList& list, const PixelRect& view) {
    drawCalls_ = 0;
    triangles_ = 0;
    drawnW_ = view.w;
    drawnH_ = view.h;
    offscreen_ = false;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(view.x, view.y, view.w, view.h);
    glEnable(GL_SCISSOR_TEST);
    glScissor(view.x, view.y, view.w, view.h);
    if (!ready_ || !list.hasCamera) {
        glClearColor(0.06f, 0.07f, 0.09f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    const render::ViewCamera& cam = list.camera;
    const render::Sun& sun = list.sun;
    quality_ = list.quality;
    const render::QualityOptions& quality = render::Quality(list.quality);
    ApplyQuality(quality);
    drawnW_ = ScaledSize(view.w, quality);
    drawnH_ = ScaledSize(view.h, quality);
    const float aspect = static_cast<float>(view.w) / static_cast<float>(std::max(1, view.h));
    const glm::mat4 viewM = render::ViewMatrix(cam);
    const glm::mat4 viewProj = render::ProjectionMatrix(cam, aspect) * viewM;
    const Frustum frustum(viewProj);
    const float tanHalfFov = std::tan(glm::radians(cam.fovY) * 0.5f);
    const float pixelsPerUnitAtOne = static_cast<float>(drawnH_) * 0.5f / tanHalfFov;
    const glm::vec3 ld = sun.direction;
    const bool sunShadows = ld.y < -0.2f;
    const bool shadows = sunShadows && quality.shadows == render::ShadowMode::Flattened;
    const bool mapped = sunShadows && quality.shadows == render::ShadowMode::Mapped;
    glm::vec3 focus(0.0f);
    const glm::mat4 lightViewProj = mapped ? LightViewProj(cam, ld, &focus) : glm::mat4(1.0f);
    texturing_ = quality.textureLevel >= 0;
    for (int look = 0; look < kLooks; ++look) frameShapes_[look] = &shapes_[look * 2 + (mapped ? 1 : 0)];
    // Sets the uniforms of the frame's shape shaders.
    auto forShapes = [&](auto&& set) {
        for (const ShapeProgram* sp : frameShapes_) {
            glUseProgram(sp->id);
            set(*sp);
        }
    };
    // The sun's shadows: points flattened onto the floor along the sunlight.
    glm::mat4 flatten(1.0f);
    if (shadows) {
        flatten[1][0] = -ld.x / ld.y;
        flatten[1][1] = 0.0f;
        flatten[1][2] = -ld.z / ld.y;
    }
    const float shadowStretch = shadows ? glm::length(glm::vec2(ld.x, ld.z)) / -ld.y : 0.0f;

    // Sort the list into the passes, leaving out what the view cannot see.
    opaque_.clear();
    ground_.clear();
    casters_.clear();
    transparent_.clear();
    particles_.clear();
    viewLayer_.clear();
    mapCasters_.clear();
    // The mesh of a round shape follows its radius on screen, up to the finest the quality allows.
    const int finest = std::min(kDetailLevels - 1, quality.meshDetail + 1);
    // What counts is the radius of its curve (a limb's thickness, not its length).
    auto level = [&](const MeshInstance& m, float dist) {
        if (!HasDetailLevels(m.mesh)) return 0;
        const float pixels = CurveRadius(m) * pixelsPerUnitAtOne / std::max(dist, 0.01f);
        return std::min(finest, pixels < 8.0f ? 0 : pixels < 20.0f ? 1 : pixels < 80.0f ? 2 : 3);
    };
    // A shadow needs less than its shape: one level coarser, and never the finest; the shadow of what is
    // a speck on screen (a hand, a gun's barrel far off) is left out.
    auto shadowLevel = [&](const MeshInstance& m) {
        const float dist = glm::distance(m.center, cam.eye);
        return std::clamp(level(m, dist) - 1, 0, 1);
    };
    auto shadowShows = [&](const MeshInstance& m) {
        return m.radius * pixelsPerUnitAtOne >= kLeastShadowPixels * glm::distance(m.center, cam.eye);
    };
    for (const MeshInstance& m : list.meshes) {
        const int prim = static_cast<int>(m.mesh) * kDetailLevels;
        if (m.has(render::kViewLayer)) {
            viewLayer_.push_back({0.0f, prim + (HasDetailLevels(m.mesh) ? kDetailLevels - 1 : 0), &m});
            continue;
        }
        if (shadows && m.has(render::kCastsShadow) && shadowShows(m)) {
            // The shadow reaches from the foot of the shape away from the sun by its height x the slope.
            const glm::vec3 foot = glm::vec3(flatten * glm::vec4(m.center, 1.0f));
            if (frustum.Sees(foot, m.radius * (1.0f + shadowStretch))) casters_.push_back({0.0f, prim + shadowLevel(m), &m});
        }
        if (mapped && m.has(render::kCastsShadow) && shadowShows(m) &&
            glm::length(glm::vec2(m.center.x - focus.x, m.center.z - focus.z)) < kShadowReach * 1.42f + m.radius)
            mapCasters_.push_back({0.0f, prim + shadowLevel(m), &m});
        if (!frustum.Sees(m.center, m.radius)) continue;
        const float dist = glm::distance(m.center, cam.eye);
        if (m.has(render::kParticle)) {
            // Blended over the world after the transparent shapes, whatever its alpha.
            particles_.push_back({dist, kParticleMesh, &m});
            continue;
        }
        const Sorted s{dist, prim + level(m, dist), &m};
        if (m.has(render::kTransparent)) transparent_.push_back(s);
        else if (m.has(render::kGround)) ground_.push_back(s);
        else opaque_.push_back(s);
    }
    std::sort(opaque_.begin(), opaque_.end(), [](const Sorted& a, const Sorted& b) { return a.key < b.key; });
    std::sort(transparent_.begin(), transparent_.end(), [](const Sorted& a, const Sorted& b) { return a.key > b.key; });
    std::sort(particles_.begin(), particles_.end(), [](const Sorted& a, const Sorted& b) { return a.key > b.key; });

    // The effects, as shapes of their own.
    effectShapes_.clear();
    for (const render::Effect& e : list.effects) {
        if (e.kind != render::EffectKind::MuzzleStar) continue;
        // A star of three flattened spheres, drawn unlit, turned a little each frame.
        for (int k = 0; k < 3; ++k) {
            const float a = e.angle + static_cast<float>(k) * kPi / 3.0f;
            const glm::vec3 ax = cam.right * std::cos(a) + cam.up * std::sin(a);
            const glm::vec3 ay = glm::cross(cam.forward, ax);
            MeshInstance s;
            s.mesh = Primitive::Sphere;
            s.emissive = 1.0f;
            s.color = k == 0 ? Color{1.0f, 0.95f, 0.7f, 0.95f} : Color{1.0f, 0.7f, 0.25f, 0.7f};
            s.model = glm::mat4(glm::vec4(ax * e.size * (k == 0 ? 0.8f : 1.6f), 0.0f), glm::vec4(ay * e.size * 0.35f, 0.0f),
                                glm::vec4(cam.forward * e.size * 0.6f, 0.0f), glm::vec4(e.position, 1.0f));
            s.flags = render::kViewLayer;
            effectShapes_.push_back(s);
        }
    }
    effects_.clear();
    for (const MeshInstance& s : effectShapes_)
        effects_.push_back({0.0f, static_cast<int>(Primitive::Sphere) * kDetailLevels + 2, &s});

    // Every instance of the frame in one buffer.
    instances_.clear();
    AddBatches(opaque_, true, opaqueBatches_);
    AddBatches(ground_, true, groundBatches_);
    AddBatches(casters_, true, shadowBatches_);
    AddBatches(transparent_, false, transparentBatches_);
    AddBatches(particles_, false, particleBatches_);
    AddBatches(viewLayer_, false, viewBatches_);
    AddBatches(effects_, false, effectBatches_);
    AddBatches(mapCasters_, true, mapBatches_);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(Instance)), instances_.data(),
                 GL_STREAM_DRAW);
    if (mapped) DrawShadowMap(lightViewProj);
    UseTarget(view, drawnW_, drawnH_, quality.samples);
    const PixelRect target = offscreen_ ? PixelRect{0, 0, drawnW_, drawnH_} : view;
    glViewport(target.x, target.y, target.w, target.h);
    glEnable(GL_SCISSOR_TEST);
    glScissor(target.x, target.y, target.w, target.h);

    // No colour to clear: every pixel gets a shape or the sky.
    const Color& fog = sun.fog;
    glClearStencil(0);
    glStencilMask(0xFF);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    const glm::vec3 toSun = -ld, fillDir = glm::normalize(glm::vec3(ld.x, 0.35f, ld.z));
    const float invFogDist = 1.0f / std::max(sun.fogDistance * quality.fogScale, 1.0f);
    // The strongest point light (today the only one: the flash of the gun in hand).
    const render::PointLight* point = nullptr;
    for (const render::PointLight& p : list.lights)
        if (!point || p.color.r + p.color.g + p.color.b > point->color.r + point->color.g + point->color.b) point = &p;
    const render::PointLight none{cam.eye, Color{0, 0, 0, 1}, 1.0f};
    if (!point) point = &none;
    forShapes([&](const ShapeProgram& sp) {
        glUniformMatrix4fv(sp.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniform3f(sp.toSun, toSun.x, toSun.y, toSun.z);
        glUniform3f(sp.fillDir, fillDir.x, fillDir.y, fillDir.z);
        glUniform3f(sp.lightColor, sun.color.r, sun.color.g, sun.color.b);
        glUniform3f(sp.ambient, sun.ambient.r, sun.ambient.g, sun.ambient.b);
        glUniform3f(sp.fogColor, fog.r, fog.g, fog.b);
        glUniform1f(sp.invFogDist, invFogDist);
        glUniform3f(sp.eye, cam.eye.x, cam.eye.y, cam.eye.z);
        glUniform3f(sp.pointPos, point->position.x, point->position.y, point->position.z);
        glUniform3f(sp.pointColor, point->color.r, point->color.g, point->color.b);
        glUniform1f(sp.pointRange, std::max(point->range, 0.01f));
        glUniformMatrix4fv(sp.lightViewProj, 1, GL_FALSE, glm::value_ptr(lightViewProj));
        glUniform3f(sp.camRight, cam.right.x, cam.right.y, cam.right.z);
        glUniform3f(sp.camUp, cam.up.x, cam.up.y, cam.up.z);
        glUniform3f(sp.camForward, cam.forward.x, cam.forward.y, cam.forward.z);
    });
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D_ARRAY, surfaceTex_);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glActiveTexture(GL_TEXTURE0);

    // The scene's meshes wind counter-clockwise seen from outside; the view turns the scene's
    // left-handed axes into OpenGL's right-handed ones, so on screen their fronts wind clockwise.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);

    // The view layer: the held weapon in front of everything, in a depth range of its own before the
    // world's (so the world behind it is never shaded), seen through a camera kicked up by the recoil.
    const float kick = list.weapon.recoil * 4.0f * kPi / 180.0f;
    const glm::mat4 vmProj = glm::perspective(glm::radians(std::min(cam.fovY, 65.0f)), aspect, 0.01f, 20.0f);
    const glm::mat4 vmViewProj = vmProj * glm::rotate(glm::mat4(1.0f), kick, glm::vec3(1, 0, 0)) * viewM;
    auto viewLayer = [&](bool on) {
        glDepthRangef(on ? 0.0f : kViewLayerDepth, on ? kViewLayerDepth : 1.0f);
        forShapes([&](const ShapeProgram& sp) {
            glUniformMatrix4fv(sp.viewProj, 1, GL_FALSE, glm::value_ptr(on ? vmViewProj : viewProj));
            glUniform1f(sp.invFogDist, on ? 1e-6f : invFogDist);  // no fog on the gun
        });
    };
    if (!viewBatches_.empty()) {
        viewLayer(true);
        DrawBatches(viewBatches_);
        viewLayer(false);
    } else {
        glDepthRangef(kViewLayerDepth, 1.0f);
    }

    DrawBatches(opaqueBatches_);
    // The floor last: where it is seen, it marks its pixels in the stencil for the shadows.
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    DrawBatches(groundBatches_);

    if (shadows && !groundBatches_.empty() && !shadowBatches_.empty()) {
        // Each marked floor pixel darkened once, however many shadows fall on it.
        glUseProgram(shadowProgram_);
        glUniformMatrix4fv(hViewProj_, 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniformMatrix4fv(hFlatten_, 1, GL_FALSE, glm::value_ptr(flatten));
        glUniform3f(hEye_, cam.eye.x, cam.eye.y, cam.eye.z);
        glUniform3f(hFogColor_, fog.r, fog.g, fog.b);
        glUniform1f(hInvFogDist_, invFogDist);
        glUniform4f(hColor_, 0.05f, 0.06f, 0.09f, 0.42f);
        glStencilFunc(GL_EQUAL, 1, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
        // Flattened, a closed shape's faces towards the sun and those away from it cover the same
        // shadow, so culling still leaves all of it (and half the work).
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-2.0f, -2.0f);
        DrawBatches(shadowBatches_, false);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDisable(GL_BLEND);
    }
    glDisable(GL_STENCIL_TEST);

    // The sky where nothing was drawn: the fog colour at the horizon, the camera's clear colour towards
    // the zenith, and the sun.
    {
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glUseProgram(skyProgram_);
        const glm::vec3 rr = cam.right * (tanHalfFov * aspect), uu = cam.up * tanHalfFov;
        glUniform3f(sF_, cam.forward.x, cam.forward.y, cam.forward.z);
        glUniform3f(sR_, rr.x, rr.y, rr.z);
        glUniform3f(sU_, uu.x, uu.y, uu.z);
        glUniform3f(sHorizon_, fog.r, fog.g, fog.b);
        const Color& cc = cam.clearColor;
        glUniform3f(sZenith_, cc.r * 0.62f, cc.g * 0.72f, std::min(1.0f, cc.b * 0.98f + 0.05f));
        glUniform3f(sSun_, -ld.x, -ld.y, -ld.z);
        glUniform3f(sSunColor_, sun.color.r, sun.color.g, sun.color.b);
        glBindVertexArray(skyVao_);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++drawCalls_;
        ++triangles_;
        glDepthFunc(GL_LESS);
        glEnable(GL_CULL_FACE);
    }

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    DrawBatches(transparentBatches_);
    // The particles, back to front among themselves: one draw.
    DrawBatches(particleBatches_);
    glDepthMask(GL_TRUE);

    // The view layer's effects glow over the gun and the world.
    if (!effectBatches_.empty()) {
        viewLayer(true);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        DrawBatches(effectBatches_);
    }
    glDepthRangef(0.0f, 1.0f);
    glBindVertexArray(0);
    glUseProgram(0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    // A picture drawn off screen starts being drawn now, while the caller goes on.
    if (offscreen_) glFlush();
}

}  // namespace hm::desktop

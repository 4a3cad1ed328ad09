#include "app/desktop/WorldRenderer.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "platform/fpskit.h"
#include "platform/render.h"
#include "platform/scene.h"
#include "platform/timing.h"

namespace hm::desktop {
namespace {

constexpr float kPi = 3.14159265f;

const char* kShapeVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
uniform mat4 uMvp;
uniform mat4 uModel;
uniform mat3 uNormalMat;
out vec3 vNormal;
out vec3 vWorld;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = uNormalMat * aNormal;
    gl_Position = uMvp * vec4(aPos, 1.0);
}
)";

const char* kShapeFs = R"(#version 330 core
in vec3 vNormal;
in vec3 vWorld;
uniform vec4 uColor;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uFogColor;
uniform float uFogDist;
uniform vec3 uEye;
uniform float uEmissive;
uniform float uFlash;
uniform float uGrid;
uniform float uMuzzle;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    vec3 l = normalize(-uLightDir);
    vec3 v = normalize(uEye - vWorld);
    float diff = max(dot(n, l), 0.0);
    float hemi = 0.78 + 0.22 * n.y;
    // A weak bounce light from the side away from the sun, so faces in shade keep their shape.
    vec3 fillDir = normalize(vec3(-l.x, 0.35, -l.z));
    float fill = max(dot(n, fillDir), 0.0) * 0.22;
    vec3 h = normalize(l + v);
    float specular = pow(max(dot(n, h), 0.0), 32.0) * 0.18 * diff;
    vec3 base = uColor.rgb;
    float dist = length(uEye - vWorld);
    if (uGrid > 0.5) {
        // Floors and walls get a faint 2 m tiling so that distance and motion read.
        vec3 an = abs(n);
        vec2 uv = (an.y > 0.5 ? vWorld.xz : (an.x > an.z ? vWorld.zy : vWorld.xy)) / 2.0;
        float checker = mod(floor(uv.x) + floor(uv.y), 2.0);
        vec2 g = abs(fract(uv - 0.5) - 0.5) / max(fwidth(uv), vec2(1e-4));
        float line = 1.0 - min(min(g.x, g.y), 1.0);
        float near = clamp(1.0 - dist / 70.0, 0.0, 1.0);
        base *= (0.94 + 0.06 * checker * near) * (1.0 - 0.18 * line * near);
    }
    vec3 lit = base * (uAmbient * hemi + uLightColor * (diff + fill)) + uLightColor * specular;
    lit += base * vec3(1.0, 0.75, 0.4) * uMuzzle * max(0.0, 1.0 - dist / 9.0) * 1.4;
    vec3 col = mix(lit, base, clamp(uEmissive, 0.0, 1.0));
    col = mix(col, vec3(1.0), clamp(uFlash, 0.0, 1.0) * 0.85);
    float fog = 1.0 - exp(-pow(dist / max(uFogDist, 1.0), 2.0) * 2.3);
    col = mix(col, uFogColor, clamp(fog, 0.0, 1.0) * (1.0 - clamp(uEmissive, 0.0, 1.0) * 0.5));
    fragColor = vec4(col, uColor.a);
}
)";

const char* kSkyVs = R"(#version 330 core
out vec2 vNdc;
void main() {
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 0.9999, 1.0);
}
)";

const char* kSkyFs = R"(#version 330 core
in vec2 vNdc;
uniform vec3 uF;
uniform vec3 uR;
uniform vec3 uU;
uniform vec3 uHorizon;
uniform vec3 uZenith;
uniform vec3 uSun;
uniform vec3 uSunColor;
out vec4 fragColor;
void main() {
    vec3 d = normalize(uF + vNdc.x * uR + vNdc.y * uU);
    float up = d.y;
    vec3 col = up > 0.0 ? mix(uHorizon, uZenith, pow(clamp(up, 0.0, 1.0), 0.6))
                        : mix(uHorizon, uHorizon * 0.7, clamp(-up * 3.0, 0.0, 1.0));
    float s = max(dot(d, uSun), 0.0);
    col += uSunColor * (pow(s, 900.0) * 1.5 + pow(s, 12.0) * 0.18);
    fragColor = vec4(col, 1.0);
}
)";

unsigned Compile(unsigned type, const char* src, std::string* error) {
    unsigned s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    int ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        if (error) *error = std::string("shader: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

unsigned Link(const char* vs, const char* fs, std::string* error) {
    unsigned v = Compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return 0;
    unsigned f = Compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    unsigned p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    int ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        if (error) *error = std::string("program: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

struct Vertex {
    float px, py, pz, nx, ny, nz;
};

struct MeshData {
    std::vector<Vertex> v;
    std::vector<unsigned> i;
};

MeshData MakeCube() {
    MeshData m;
    const float faces[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (auto& f : faces) {
        Vec3 n{f[0], f[1], f[2]};
        Vec3 a = std::fabs(n.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
        Vec3 b = Cross(n, a);
        auto base = static_cast<unsigned>(m.v.size());
        for (int k = 0; k < 4; ++k) {
            float sa = (k == 0 || k == 3) ? -0.5f : 0.5f;
            float sb = (k < 2) ? -0.5f : 0.5f;
            Vec3 p = n * 0.5f + a * sa + b * sb;
            m.v.push_back({p.x, p.y, p.z, n.x, n.y, n.z});
        }
        for (unsigned k : {0u, 1u, 2u, 0u, 2u, 3u}) m.i.push_back(base + k);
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
            m.v.push_back({x * 0.5f, y * 0.5f + shift, z * 0.5f, x, y, z});
        }
    }
    for (std::size_t row = 0; row + 1 < rows.size(); ++row)
        for (int s = 0; s < segs; ++s) {
            unsigned a = base + static_cast<unsigned>(row * static_cast<std::size_t>(segs + 1) + static_cast<std::size_t>(s));
            unsigned b = a + static_cast<unsigned>(segs + 1);
            m.i.insert(m.i.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
}

MeshData MakeCylinder() {
    MeshData m;
    const int segs = 28;
    for (int side = 0; side < 2; ++side) {  // the side wall
        for (int s = 0; s <= segs; ++s) {
            float ph = 2.0f * kPi * static_cast<float>(s) / segs;
            float x = std::cos(ph), z = std::sin(ph);
            m.v.push_back({x * 0.5f, side ? 1.0f : -1.0f, z * 0.5f, x, 0, z});
        }
    }
    for (int s = 0; s < segs; ++s) {
        unsigned a = static_cast<unsigned>(s), b = a + segs + 1;
        m.i.insert(m.i.end(), {a, b, a + 1, a + 1, b, b + 1});
    }
    for (int cap = 0; cap < 2; ++cap) {
        float y = cap ? 1.0f : -1.0f;
        auto centre = static_cast<unsigned>(m.v.size());
        m.v.push_back({0, y, 0, 0, y, 0});
        for (int s = 0; s <= segs; ++s) {
            float ph = 2.0f * kPi * static_cast<float>(s) / segs;
            m.v.push_back({std::cos(ph) * 0.5f, y, std::sin(ph) * 0.5f, 0, y, 0});
        }
        for (int s = 0; s < segs; ++s)
            m.i.insert(m.i.end(), {centre, centre + 1 + static_cast<unsigned>(s), centre + 2 + static_cast<unsigned>(s)});
    }
    return m;
}

MeshData MakeCapsule() {
    // Height 2, radius 0.5: two half spheres 1 unit apart joined by a wall.
    MeshData m;
    std::vector<std::pair<float, float>> rows;
    for (int k = 0; k <= 10; ++k) rows.push_back({kPi * 0.5f * static_cast<float>(k) / 10.0f, 0.5f});
    for (int k = 0; k <= 10; ++k) rows.push_back({kPi * 0.5f * (1.0f + static_cast<float>(k) / 10.0f), -0.5f});
    AddRings(m, rows, 24);
    return m;
}

MeshData MakeSphere() {
    MeshData m;
    std::vector<std::pair<float, float>> rows;
    for (int k = 0; k <= 16; ++k) rows.push_back({kPi * static_cast<float>(k) / 16.0f, 0.0f});
    AddRings(m, rows, 24);
    return m;
}

MeshData MakePlane() {
    // 10 x 10 units on the ground plane, facing up.
    MeshData m;
    m.v = {{-5, 0, -5, 0, 1, 0}, {5, 0, -5, 0, 1, 0}, {5, 0, 5, 0, 1, 0}, {-5, 0, 5, 0, 1, 0}};
    m.i = {0, 1, 2, 0, 2, 3};
    return m;
}

Vec3 WorldScale(const GameObject* o) {
    Vec3 s{1, 1, 1};
    for (const GameObject* p = o; p; p = p->parent()) {
        s.x *= p->localScale.x;
        s.y *= p->localScale.y;
        s.z *= p->localScale.z;
    }
    return s;
}


struct Shape {
    const MeshRenderer* mr;
    Mat4 model;
    float normal[9];
    float distance;
    bool grid;
    bool ground = false;  // the floor the shadows fall on (its top at height 0)
    bool caster = false;  // stands on the floor and casts a shadow on it
};

// Half extents of each primitive in its own units (cube, sphere, capsule, cylinder, plane).
Vec3 HalfExtents(Primitive p) {
    switch (p) {
        case Primitive::Capsule:
        case Primitive::Cylinder: return {0.5f, 1.0f, 0.5f};
        case Primitive::Plane: return {5.0f, 0.0f, 5.0f};
        default: return {0.5f, 0.5f, 0.5f};
    }
}

bool MakeShape(const MeshRenderer* mr, const Vec3& eye, Shape* out) {
    const GameObject* o = mr->gameObject();
    Vec3 s = WorldScale(o);
    s.x *= mr->scale.x;
    s.y *= mr->scale.y;
    s.z *= mr->scale.z;
    if (s.x == 0.0f || s.y == 0.0f || s.z == 0.0f) return false;
    Vec3 r = o->right(), u = o->up(), f = o->forward();
    Vec3 origin = o->TransformPoint(mr->offset);
    out->mr = mr;
    out->model = FromAxes(r * s.x, u * s.y, f * s.z, origin);
    Vec3 nr = r / s.x, nu = u / s.y, nf = f / s.z;
    float n[9] = {nr.x, nr.y, nr.z, nu.x, nu.y, nu.z, nf.x, nf.y, nf.z};
    std::copy(n, n + 9, out->normal);
    out->distance = Distance(origin, eye);
    float planeFactor = mr->primitive == Primitive::Plane ? 10.0f : 1.0f;
    float big = std::max({std::fabs(s.x), std::fabs(s.z), std::fabs(s.y)}) * planeFactor;
    out->grid = !mr->viewModel && mr->emissive < 0.5f && big >= 6.0f &&
                (mr->primitive == Primitive::Cube || mr->primitive == Primitive::Plane);
    // Height span of the shape in the world, from its turned, scaled box.
    Vec3 h = HalfExtents(mr->primitive);
    float reach = std::fabs(r.y * s.x) * h.x + std::fabs(u.y * s.y) * h.y + std::fabs(f.y * s.z) * h.z;
    float top = origin.y + reach, bottom = origin.y - reach;
    out->ground = out->grid && std::fabs(top) < 0.05f;
    out->caster = !mr->viewModel && !out->ground && mr->emissive < 0.5f && mr->color.a > 0.5f && top > 0.05f &&
                  bottom > -0.3f && top - bottom > 0.05f;
    return true;
}

}  // namespace

WorldRenderer::~WorldRenderer() { Shutdown(); }

bool WorldRenderer::Init(std::string* error) {
    program_ = Link(kShapeVs, kShapeFs, error);
    if (!program_) return false;
    skyProgram_ = Link(kSkyVs, kSkyFs, error);
    if (!skyProgram_) return false;
    auto U = [&](const char* n) { return glGetUniformLocation(program_, n); };
    uMvp_ = U("uMvp");
    uModel_ = U("uModel");
    uNormalMat_ = U("uNormalMat");
    uColor_ = U("uColor");
    uLightDir_ = U("uLightDir");
    uLightColor_ = U("uLightColor");
    uAmbient_ = U("uAmbient");
    uFogColor_ = U("uFogColor");
    uFogDist_ = U("uFogDist");
    uEye_ = U("uEye");
    uEmissive_ = U("uEmissive");
    uFlash_ = U("uFlash");
    uGrid_ = U("uGrid");
    uMuzzle_ = U("uMuzzle");
    auto S = [&](const char* n) { return glGetUniformLocation(skyProgram_, n); };
    sF_ = S("uF");
    sR_ = S("uR");
    sU_ = S("uU");
    sHorizon_ = S("uHorizon");
    sZenith_ = S("uZenith");
    sSun_ = S("uSun");
    sSunColor_ = S("uSunColor");
    glGenVertexArrays(1, &skyVao_);
    BuildMeshes();
    ready_ = true;
    return true;
}

void WorldRenderer::BuildMeshes() {
    MeshData data[5] = {MakeCube(), MakeSphere(), MakeCapsule(), MakeCylinder(), MakePlane()};
    for (int k = 0; k < 5; ++k) {
        Mesh& m = meshes_[k];
        glGenVertexArrays(1, &m.vao);
        glBindVertexArray(m.vao);
        glGenBuffers(1, &m.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data[k].v.size() * sizeof(Vertex)), data[k].v.data(),
                     GL_STATIC_DRAW);
        glGenBuffers(1, &m.ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data[k].i.size() * sizeof(unsigned)),
                     data[k].i.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(3 * sizeof(float)));
        m.indexCount = static_cast<int>(data[k].i.size());
    }
    glBindVertexArray(0);
}

void WorldRenderer::Shutdown() {
    if (!ready_) return;
    for (Mesh& m : meshes_) {
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
        glDeleteVertexArrays(1, &m.vao);
        m = Mesh{};
    }
    glDeleteVertexArrays(1, &skyVao_);
    glDeleteProgram(program_);
    glDeleteProgram(skyProgram_);
    ready_ = false;
}

bool WorldRenderer::Draw(const PixelRect& view, float realDelta) {
    shapesDrawn_ = 0;
    hasCamera_ = false;
    glViewport(view.x, view.y, view.w, view.h);
    glEnable(GL_SCISSOR_TEST);
    glScissor(view.x, view.y, view.w, view.h);

    GameObject* camObj = MainCamera();
    if (!ready_ || !camObj) {
        glClearColor(0.06f, 0.07f, 0.09f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        return false;
    }
    hasCamera_ = true;
    Camera defaults;
    const Camera* cam = camObj->GetComponent<Camera>();
    if (!cam) cam = &defaults;

    // The scene's light: the first shown one counts.
    SceneLight defaultLight;
    const SceneLight* light = nullptr;
    std::vector<MeshRenderer*> renderers;
    for (GameObject* o : engine::Engine::Instance().AllObjects()) {
        if (o->destroyed() || !o->activeInHierarchy()) continue;
        for (auto& c : o->components()) {
            if (!c->enabled()) continue;
            if (auto* mr = dynamic_cast<MeshRenderer*>(c.get())) renderers.push_back(mr);
            else if (!light) light = dynamic_cast<SceneLight*>(c.get());
        }
    }
    if (!light) light = &defaultLight;

    const Vec3 eye = camObj->position();
    const Vec3 R = camObj->right(), Uv = camObj->up(), F = camObj->forward();
    const float aspect = static_cast<float>(view.w) / static_cast<float>(std::max(1, view.h));
    const float fov = std::clamp(cam->fieldOfView, 10.0f, 150.0f);
    const float nearZ = std::max(0.01f, cam->nearClip);
    const float farZ = std::max(nearZ + 1.0f, cam->farClip);
    const Mat4 viewM = ViewFromAxes(R, Uv, F, eye);
    const Mat4 proj = Perspective(fov, aspect, nearZ, farZ);
    viewProj_ = proj * viewM;

    // The held weapon's feedback.
    float recoil = 0.0f, muzzle = 0.0f;
    bool muzzleGun = false, kitFlash = false;
    if (auto* rig = camObj->GetComponent<CameraControl>()) {
        if (PlayerWeapons* pw = rig->weapons()) {
            if (WeaponBehavior* w = pw->Current()) {
                recoil = std::clamp(w->recoil, 0.0f, 1.0f);
                muzzle = std::clamp(w->muzzleFlash / 0.06f, 0.0f, 1.0f);
                muzzleGun = w->kind == WeaponKind::Hitscan;
                kitFlash = w->muzzleObj != nullptr;  // the gun shows its own flash shape
            }
        }
    }
    if (!muzzleGun) muzzle = 0.0f;

    // Sky (the clear colour towards the zenith, the fog colour at the horizon) and the sun.
    const Color& fog = light->fogColor;
    glClearColor(fog.r, fog.g, fog.b, 1.0f);
    glClearStencil(0);
    glStencilMask(0xFF);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    {
        float tanY = std::tan(fov * kPi / 360.0f), tanX = tanY * aspect;
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glUseProgram(skyProgram_);
        Vec3 rr = R * tanX, uu = Uv * tanY;
        glUniform3f(sF_, F.x, F.y, F.z);
        glUniform3f(sR_, rr.x, rr.y, rr.z);
        glUniform3f(sU_, uu.x, uu.y, uu.z);
        glUniform3f(sHorizon_, fog.r, fog.g, fog.b);
        const Color& cc = cam->clearColor;
        glUniform3f(sZenith_, cc.r * 0.62f, cc.g * 0.72f, std::min(1.0f, cc.b * 0.98f + 0.05f));
        Vec3 sun = (-light->direction).Normalized();
        glUniform3f(sSun_, sun.x, sun.y, sun.z);
        glUniform3f(sSunColor_, light->color.r, light->color.g, light->color.b);
        glBindVertexArray(skyVao_);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }

    std::vector<Shape> opaque, transparent, viewModel;
    opaque.reserve(renderers.size());
    for (MeshRenderer* mr : renderers) {
        if (mr->flash > 0.0f) mr->flash = std::max(0.0f, mr->flash - realDelta);
        Shape s;
        if (!MakeShape(mr, eye, &s)) continue;
        if (mr->viewModel) viewModel.push_back(s);
        else if (mr->color.a < 0.999f) transparent.push_back(s);
        else opaque.push_back(s);
    }
    std::sort(transparent.begin(), transparent.end(),
              [](const Shape& a, const Shape& b) { return a.distance > b.distance; });

    glUseProgram(program_);
    Vec3 ld = light->direction.Normalized();
    if (ld.Length() < 0.5f) ld = Vec3{0, -1, 0};
    glUniform3f(uLightDir_, ld.x, ld.y, ld.z);
    glUniform3f(uLightColor_, light->color.r, light->color.g, light->color.b);
    glUniform3f(uAmbient_, light->ambient.r, light->ambient.g, light->ambient.b);
    glUniform3f(uFogColor_, fog.r, fog.g, fog.b);
    glUniform1f(uFogDist_, light->fogDistance);
    glUniform3f(uEye_, eye.x, eye.y, eye.z);
    glUniform1f(uMuzzle_, muzzle);

    auto drawShape = [&](const Shape& s, const Mat4& vp) {
        const MeshRenderer* mr = s.mr;
        Mat4 mvp = vp * s.model;
        glUniformMatrix4fv(uMvp_, 1, GL_FALSE, mvp.m);
        glUniformMatrix4fv(uModel_, 1, GL_FALSE, s.model.m);
        glUniformMatrix3fv(uNormalMat_, 1, GL_FALSE, s.normal);
        glUniform4f(uColor_, mr->color.r, mr->color.g, mr->color.b, mr->color.a);
        glUniform1f(uEmissive_, mr->emissive);
        glUniform1f(uFlash_, std::clamp(mr->flash / 0.12f, 0.0f, 1.0f));
        glUniform1f(uGrid_, s.grid ? 1.0f : 0.0f);
        const Mesh& m = meshes_[static_cast<int>(mr->primitive)];
        glBindVertexArray(m.vao);
        glDrawElements(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr);
        ++shapesDrawn_;
    };

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    // The floor marks its pixels in the stencil; anything drawn over it clears the mark again.
    glEnable(GL_STENCIL_TEST);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    bool anyGround = false;
    for (const Shape& s : opaque) {
        glStencilFunc(GL_ALWAYS, s.ground ? 1 : 0, 0xFF);
        anyGround = anyGround || s.ground;
        drawShape(s, viewProj_);
    }
    // Shadows: every shape standing on the floor, flattened onto it along the sunlight, darkening each
    // floor pixel once.
    if (anyGround && ld.y < -0.2f) {
        Mat4 flatten;
        flatten.at(0, 1) = -ld.x / ld.y;
        flatten.at(1, 1) = 0.0f;
        flatten.at(2, 1) = -ld.z / ld.y;
        glStencilFunc(GL_EQUAL, 1, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-2.0f, -2.0f);
        MeshRenderer shadow;
        shadow.emissive = 1.0f;
        shadow.color = Color{0.05f, 0.06f, 0.09f, 0.42f};
        for (const Shape& s : opaque) {
            if (!s.caster) continue;
            Shape f = s;
            f.mr = &shadow;
            f.grid = false;
            f.model = flatten * s.model;
            drawShape(f, viewProj_);
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
    }
    glDisable(GL_STENCIL_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (const Shape& s : transparent) drawShape(s, viewProj_);
    glDepthMask(GL_TRUE);

    // The view layer: the held weapon over the world in its own depth range, kicked back by the recoil.
    if (!viewModel.empty() || muzzle > 0.0f) {
        glClear(GL_DEPTH_BUFFER_BIT);
        // The kit pushes the gun back on a shot; the view layer adds a small upward kick of the muzzle.
        Mat4 kick;
        float ang = recoil * 4.0f * kPi / 180.0f;
        kick.at(1, 1) = std::cos(ang);
        kick.at(1, 2) = -std::sin(ang);
        kick.at(2, 1) = std::sin(ang);
        kick.at(2, 2) = std::cos(ang);
        Mat4 vmView = kick * viewM;
        Mat4 vmProj = Perspective(std::min(fov, 65.0f), aspect, 0.01f, 20.0f);
        Mat4 vmVp = vmProj * vmView;
        glDisable(GL_BLEND);
        glUniform1f(uFogDist_, 1e6f);
        // The muzzle sits just ahead of the foremost part of the gun.
        float best = 1e9f;
        Vec3 muzzleView{0.16f, -0.12f, -0.75f};
        for (const Shape& s : viewModel) {
            drawShape(s, vmVp);
            Vec3 c{s.model.at(0, 3), s.model.at(1, 3), s.model.at(2, 3)};
            Vec3 vz{s.model.at(0, 2), s.model.at(1, 2), s.model.at(2, 2)};
            float half = 0.5f * vz.Length();
            Vec3 tip = c + F * half;
            Vec3 tv = MulPoint(viewM, tip);
            if (tv.z < best) {
                best = tv.z;
                muzzleView = tv;
            }
        }
        if (muzzle > 0.0f && !kitFlash) {
            // A star of two flattened blocks, drawn unlit, turned a little each frame.
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
            Vec3 worldTip = eye + R * muzzleView.x + Uv * muzzleView.y + F * (-muzzleView.z + 0.04f);
            float spin = static_cast<float>(Time::frameCount() % 8) * 0.4f;
            MeshRenderer flashShape;
            flashShape.primitive = Primitive::Sphere;
            flashShape.emissive = 1.0f;
            for (int k = 0; k < 3; ++k) {
                float a = spin + static_cast<float>(k) * kPi / 3.0f;
                Vec3 ax = R * std::cos(a) + Uv * std::sin(a);
                Vec3 ay = Cross(F, ax);
                float size = 0.09f * (0.7f + 0.3f * muzzle);
                Shape s;
                s.mr = &flashShape;
                flashShape.color = k == 0 ? Color{1.0f, 0.95f, 0.7f, 0.95f} : Color{1.0f, 0.7f, 0.25f, 0.7f};
                s.model = FromAxes(ax * size * (k == 0 ? 0.8f : 1.6f), ay * size * 0.35f, F * size * 0.6f, worldTip);
                float n[9] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
                std::copy(n, n + 9, s.normal);
                s.grid = false;
                s.distance = 0.0f;
                drawShape(s, vmVp);
            }
        }
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_SCISSOR_TEST);
    return true;
}

bool WorldRenderer::ProjectToCanvas(const Vec3& world, Vec2* canvas) const {
    if (!hasCamera_) return false;
    float w = 0.0f;
    Vec3 clip = MulPoint(viewProj_, world, &w);
    if (w <= 0.01f) return false;
    canvas->x = (clip.x / w * 0.5f + 0.5f) * kCanvasWidth;
    canvas->y = (0.5f - clip.y / w * 0.5f) * kCanvasHeight;
    return true;
}

}  // namespace hm::desktop

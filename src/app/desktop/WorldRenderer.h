// The draw pass of the 3D world: renders a frame's render list with OpenGL (3.3 core here; nothing that
// OpenGL ES 3.0 / WebGL 2 lacks). Shapes are culled to the view, given a mesh sized to their size on
// screen, sorted front to back and drawn instanced, one draw per mesh and pass, their surfaces textured
// in the world by material; the sun's shadows are the casters flattened onto the floor with a plain
// shader or a depth map from the sun, the sky fills what is left behind the depth test, then the
// transparent shapes, the fight's round specks as the discs they show the camera (one draw), and the
// held weapon in its own depth range. The list's quality level picks the
// options (Quality.h): the world may be drawn smaller or multisampled off screen and then scaled into
// the view, and the fight's effects live within the level's budget.
#pragma once

#include <string>
#include <vector>

#include "app/render/Quality.h"
#include "app/render/RenderList.h"

namespace hm::desktop {

// A pixel rectangle of the window's framebuffer, origin at the bottom-left (OpenGL's convention).
struct PixelRect {
    int x = 0, y = 0, w = 1280, h = 720;
};

class WorldRenderer {
public:
    WorldRenderer() = default;
    WorldRenderer(const WorldRenderer&) = delete;
    WorldRenderer& operator=(const WorldRenderer&) = delete;
    ~WorldRenderer();

    // Compiles the shaders and builds the shape meshes; needs a current GL context. A view without depth and
    // stencil buffers of its own (`viewHasDepth` false) has the world drawn off screen at every size and
    // put into it after (a software renderer fills such a framebuffer on its fast path).
    bool Init(std::string* error, bool viewHasDepth = true);
    void Shutdown();

    // Draws the list's world into `view`; without a camera only the clear colour. The same as DrawWorld
    // and then Present; between the two the caller may prepare what it draws over the world while the
    // world is being drawn.
    void Draw(const render::RenderList& list, const PixelRect& view);
    void DrawWorld(const render::RenderList& list, const PixelRect& view);
    // A world drawn off screen, scaled, resolved or copied into the view; one scaled into the view with
    // `fade` laid over it.
    void Present(const PixelRect& view, const Color& fade = Color{0, 0, 0, 0});
    // Whether the last DrawWorld drew a smaller picture that Present scales into the view.
    bool ScalesIntoView() const;
    // Whether DrawWorld draws the list's world off screen (else straight into the view).
    bool DrawsOffScreen(const render::RenderList& list, const PixelRect& view) const;

    // What the last Draw sent: draw calls and triangles.
    int drawCalls() const { return drawCalls_; }
    long trianglesDrawn() const { return triangles_; }
    // The quality level the last Draw followed, and the size it drew the world at.
    int quality() const { return quality_; }
    int drawnWidth() const { return drawnW_; }
    int drawnHeight() const { return drawnH_; }
    // The texels a side of the surfaces' finest mip level sampled (0: flat colours).
    int textureSize() const;

    // Meshes of each primitive from coarse to fine; the one used follows the shape's size on screen.
    static constexpr int kDetailLevels = 4;
    static constexpr int kPrimitives = 5;

private:
    // Every primitive's levels, then the particles' disc.
    static constexpr int kParticleMesh = kPrimitives * kDetailLevels;
    static constexpr int kMeshes = kParticleMesh + 1;
    // The looks a shape is drawn with, each a variant of the shapes' shader.
    enum Look { kPlainLook, kGriddedLook, kTexturedLook, kTexturedFloorLook, kParticleLook, kLooks };

    struct Mesh {
        unsigned vao = 0, vbo = 0, ibo = 0;
        int indexCount = 0;
    };
    // The per-instance values of a shape (matches the instance attributes of the shaders).
    struct Instance {
        float model[16];
        float color[4];
        float look[4];     // emissive, flash, unused, unused
        float surface[4];  // texture layer (-1: none), metres a tile, kind (0 shape, 1 box, 2 floor), shine
    };
    // A run of instances of one mesh in the instance buffer.
    struct Batch {
        int mesh = 0;  // primitive * kDetailLevels + level, or kParticleMesh
        int first = 0, count = 0;
        int look = kPlainLook;
    };
    // The shapes' shader of one variant (Init builds them all) and its uniforms.
    struct ShapeProgram {
        unsigned id = 0;
        int viewProj = -1, toSun = -1, fillDir = -1, lightColor = -1, ambient = -1, fogColor = -1, invFogDist = -1,
            eye = -1, pointPos = -1, pointColor = -1, pointRange = -1, lightViewProj = -1, camRight = -1, camUp = -1,
            camForward = -1;
    };
    struct Sorted {
        float key;
        int mesh;
        const render::MeshInstance* m;
    };

    void BuildMeshes();
    const Mesh& MeshOf(int mesh) const { return meshes_[mesh]; }
    // Appends the instances of `shapes` to the frame's instances, and their batches: with `groupByMesh`
    // one batch per mesh (meshes in the order of their first shape, each mesh's shapes in their order);
    // else one per run of a mesh, keeping the shapes' order.
    void AddBatches(std::vector<Sorted>& shapes, bool groupByMesh, std::vector<Batch>& batches);
    // Draws the batches with the current program, or with `shapes` each with the frame's shader for it.
    void DrawBatches(const std::vector<Batch>& batches, bool shapes = true);
    // The look of a shape this frame: a particle's, its surface texture's (when textures are on; a floor's
    // own), a floor's tiling or its plain colour.
    int LookOf(const render::MeshInstance& m) const {
        if (m.has(render::kParticle)) return kParticleLook;
        if (texturing_ && m.material != Material::Plain)
            return m.has(render::kGround) ? kTexturedFloorLook : kTexturedLook;
        return m.has(render::kGridded) ? kGriddedLook : kPlainLook;
    }
    // Points the framebuffer the world is drawn in at one of `size` with `samples` (0: the window's own
    // when the size is the view's, no samples are asked for and the view has a depth buffer); Present puts
    // it into the view.
    void UseTarget(const PixelRect& view, int width, int height, int samples);
    // The sun's depth map of the casters listed for it, seen through `lightViewProj`.
    void DrawShadowMap(const glm::mat4& lightViewProj);
    void ApplyQuality(const render::QualityOptions& q);

    ShapeProgram shapes_[kLooks * 2];          // by look * 2 + shadow-mapped
    const ShapeProgram* frameShapes_[kLooks] = {};  // this frame's, by look
    bool texturing_ = false;
    unsigned shadowProgram_ = 0, skyProgram_ = 0, depthProgram_ = 0, presentProgram_ = 0, fadedPresentProgram_ = 0;
    int presentFade_ = -1;
    unsigned surfaceTex_ = 0, shadowTex_ = 0, shadowFbo_ = 0;
    unsigned targetFbo_ = 0, targetColor_ = 0, targetDepth_ = 0, targetTex_ = 0;
    int targetW_ = 0, targetH_ = 0, targetSamples_ = -1;
    bool viewHasDepth_ = true;
    bool offscreen_ = false, scaled_ = false;  // drawn off screen; smaller than the view, without samples
    int textureLevel_ = -2;
    int quality_ = -1, drawnW_ = 0, drawnH_ = 0;
    unsigned skyVao_ = 0, instanceVbo_ = 0;
    Mesh meshes_[kMeshes];
    bool ready_ = false;

    // Uniform locations.
    int dLightViewProj_ = -1;
    int hViewProj_ = -1, hFlatten_ = -1, hEye_ = -1, hFogColor_ = -1, hInvFogDist_ = -1, hColor_ = -1;
    int sF_ = -1, sR_ = -1, sU_ = -1, sHorizon_ = -1, sZenith_ = -1, sSun_ = -1, sSunColor_ = -1;

    // Per-frame storage, kept between frames.
    std::vector<Instance> instances_;
    std::vector<Sorted> opaque_, ground_, casters_, transparent_, particles_, viewLayer_, effects_, mapCasters_;
    std::vector<Batch> opaqueBatches_, groundBatches_, shadowBatches_, transparentBatches_, particleBatches_,
        viewBatches_, effectBatches_, mapBatches_;
    std::vector<render::MeshInstance> effectShapes_;

    int drawCalls_ = 0;
    long triangles_ = 0;
};

}  // namespace hm::desktop

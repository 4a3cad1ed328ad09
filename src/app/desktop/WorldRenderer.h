// The 3D world of a scene: every shown MeshRenderer drawn with OpenGL 3.3 through the main camera, lit by
// the scene's SceneLight, with distance fog, a sky, and the held weapon drawn last in its own depth range.
#pragma once

#include <string>

#include "app/desktop/GlMath.h"
#include "platform/math.h"

namespace hm {
class GameObject;
class Camera;
}  // namespace hm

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

    // Compiles the shaders and builds the shape meshes; needs a current GL 3.3 core context.
    bool Init(std::string* error);
    void Shutdown();

    // Draws the running scene's world into `view`; `realDelta` fades the hit flashes. Returns false (and
    // draws nothing but the clear colour) when the scene has no shown main camera.
    bool Draw(const PixelRect& view, float realDelta);

    // After Draw: projects a world point to the 1280x720 canvas; false when it is behind the camera.
    bool ProjectToCanvas(const Vec3& world, Vec2* canvas) const;
    bool hasCamera() const { return hasCamera_; }
    // Shapes drawn in the last frame (world + view layer).
    int shapesDrawn() const { return shapesDrawn_; }

private:
    struct Mesh {
        unsigned vao = 0, vbo = 0, ibo = 0;
        int indexCount = 0;
    };
    void BuildMeshes();

    unsigned program_ = 0;
    unsigned skyProgram_ = 0;
    unsigned skyVao_ = 0;
    Mesh meshes_[5];
    bool ready_ = false;

    // Uniform locations of the shape program.
    int uMvp_ = -1, uModel_ = -1, uNormalMat_ = -1, uColor_ = -1, uLightDir_ = -1, uLightColor_ = -1,
        uAmbient_ = -1, uFogColor_ = -1, uFogDist_ = -1, uEye_ = -1, uEmissive_ = -1, uFlash_ = -1,
        uGrid_ = -1, uMuzzle_ = -1;
    int sF_ = -1, sR_ = -1, sU_ = -1, sHorizon_ = -1, sZenith_ = -1, sSun_ = -1, sSunColor_ = -1;

    Mat4 viewProj_;
    bool hasCamera_ = false;
    int shapesDrawn_ = 0;
};

}  // namespace hm::desktop

#include "app/desktop/Textures.h"

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#endif

#include <algorithm>
#include <cmath>

namespace hm::desktop {
namespace {

constexpr float kTau = 6.2831853f;

// A value lattice of `period` cells a side that wraps, so every texture tiles.
float Lattice(int x, int y, int period, unsigned seed) {
    x = ((x % period) + period) % period;
    y = ((y % period) + period) % period;
    unsigned h = static_cast<unsigned>(x) * 374761393u + static_cast<unsigned>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xFFFFu) / 65535.0f;
}

// Smooth value noise at (u, v) in 0..1 of the tile, `period` cells across.
float Noise(float u, float v, int period, unsigned seed) {
    const float x = u * static_cast<float>(period), y = v * static_cast<float>(period);
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    float fx = x - static_cast<float>(ix), fy = y - static_cast<float>(iy);
    fx = fx * fx * (3.0f - 2.0f * fx);
    fy = fy * fy * (3.0f - 2.0f * fy);
    const float a = Lattice(ix, iy, period, seed), b = Lattice(ix + 1, iy, period, seed);
    const float c = Lattice(ix, iy + 1, period, seed), d = Lattice(ix + 1, iy + 1, period, seed);
    return a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy;
}

// Octaves of noise from `period` cells up, each twice as fine and half as strong: 0..1.
float Fbm(float u, float v, int period, int octaves, unsigned seed) {
    float sum = 0.0f, weight = 0.5f, total = 0.0f;
    for (int o = 0; o < octaves; ++o) {
        sum += Noise(u, v, period << o, seed + static_cast<unsigned>(o)) * weight;
        total += weight;
        weight *= 0.5f;
    }
    return sum / total;
}

float Smooth(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// The distance from `t` (in tiles) to the nearest whole tile line.
float ToLine(float t) { return std::fabs(t - std::round(t)); }

struct Texel {
    float brightness, height;
};

// Cast concrete in 1 m boards (the texture spans 2 m): a mottled grey with pores, the boards' joints
// pressed in and a few darker stains.
Texel Concrete(float u, float v) {
    const float mottle = Fbm(u, v, 4, 5, 11);
    const float pores = Noise(u, v, 128, 12);
    const float stain = Smooth(0.55f, 0.8f, Fbm(u, v, 3, 3, 13));
    const float joint = 1.0f - Smooth(0.0f, 0.012f, std::min(ToLine(v * 2.0f), ToLine(u)) / 2.0f);
    const float b = 0.82f + 0.28f * mottle - 0.12f * stain - 0.25f * joint - (pores > 0.86f ? 0.12f : 0.0f);
    return {b, 0.6f * mottle + 0.4f * pores * 0.5f - 0.45f * joint};
}

// Wind-blown sand: ripples across the tile that wander with the noise, fine grains on top.
Texel Sand(float u, float v) {
    const float warp = Fbm(u, v, 3, 3, 21);
    const float ripple = 0.5f + 0.5f * std::sin(kTau * (v * 9.0f + u * 2.0f + warp * 2.5f));
    const float grain = Noise(u, v, 256, 22);
    const float patch = Fbm(u, v, 2, 3, 23);
    return {0.84f + 0.16f * ripple + 0.12f * (grain - 0.5f) + 0.12f * (patch - 0.5f), 0.75f * ripple + 0.25f * grain};
}

// Crate boards: five planks across the tile with their grain along them, dark gaps between them, a frame
// board round the edge (a crate's face spans one tile) and a nail at each plank's ends.
Texel Wood(float u, float v) {
    const float planks = v * 5.0f;
    const int plank = static_cast<int>(std::floor(planks));
    const float shade = Lattice(plank, 0, 5, 31);
    const float grain = 0.5f + 0.5f * std::sin(kTau * (planks * 3.0f + Fbm(u * 0.3f, v, 4, 4, 32 + static_cast<unsigned>(plank)) * 6.0f));
    const float gap = 1.0f - Smooth(0.0f, 0.04f, ToLine(planks));
    const float edge = std::min(std::min(u, 1.0f - u), std::min(v, 1.0f - v));
    const float frame = 1.0f - Smooth(0.075f, 0.085f, edge);
    const float frameGap = 1.0f - Smooth(0.0f, 0.008f, std::fabs(edge - 0.08f));
    const float nailU = std::min(std::fabs(u - 0.12f), std::fabs(u - 0.88f));
    const float nail = 1.0f - Smooth(0.006f, 0.012f, std::hypot(nailU, std::fabs(planks - std::floor(planks) - 0.5f) / 5.0f));
    float b = 0.72f + 0.2f * shade + 0.14f * grain - 0.45f * gap;
    b = b * (1.0f - 0.1f * frame) - 0.5f * frameGap - 0.35f * nail;
    return {b, 0.55f + 0.2f * grain * 0.5f - 0.5f * gap + 0.15f * frame - 0.5f * frameGap + 0.2f * nail};
}

// Steel panels (two a tile each way) with seams, rivets along them and brushed streaks.
Texel Metal(float u, float v) {
    const float pu = u * 2.0f, pv = v * 2.0f;
    const float seam = 1.0f - Smooth(0.0f, 0.01f, std::min(ToLine(pu), ToLine(pv)));
    const float fu = pu - std::floor(pu), fv = pv - std::floor(pv);
    const float ru = std::fabs(fu - std::round(fu * 8.0f) / 8.0f), rv = std::min(fv, 1.0f - fv) - 0.05f;
    const float rivet = 1.0f - Smooth(0.012f, 0.02f, std::hypot(ru, std::fabs(rv)));
    const float streak = Noise(u * 0.05f, v, 256, 41);
    const float wear = Fbm(u, v, 4, 4, 42);
    const float b = 0.78f + 0.1f * streak + 0.16f * (wear - 0.5f) - 0.35f * seam + 0.12f * rivet;
    return {b, 0.5f + 0.08f * streak - 0.45f * seam + 0.4f * rivet};
}

// Packed snow: soft drifts, wind lines and a fine crust.
Texel Snow(float u, float v) {
    const float drift = Fbm(u, v, 2, 5, 51);
    const float wind = 0.5f + 0.5f * std::sin(kTau * (u * 4.0f + v + drift * 1.5f));
    const float crust = Noise(u, v, 128, 52);
    return {0.9f + 0.08f * drift + 0.04f * wind - 0.05f * crust, 0.7f * drift + 0.15f * wind + 0.15f * crust};
}

// A layer's texels (`size` a side) at half the size, each the mean of the four under it: one step down
// its mipmaps.
std::vector<std::uint8_t> HalfSize(const std::vector<std::uint8_t>& texels, int size) {
    const auto side = static_cast<std::size_t>(size), half = side / 2;
    std::vector<std::uint8_t> out(half * half * 2);
    for (std::size_t y = 0; y < half; ++y)
        for (std::size_t x = 0; x < half; ++x)
            for (std::size_t c = 0; c < 2; ++c) {
                const std::size_t below = ((2 * y) * side + 2 * x) * 2 + c, above = below + side * 2;
                const unsigned sum = texels[below] + texels[below + 2] + texels[above] + texels[above + 2];
                out[(y * half + x) * 2 + c] = static_cast<std::uint8_t>((sum + 2) / 4);
            }
    return out;
}

}  // namespace

int SurfaceLayer(Material m) {
    for (int i = 0; i < static_cast<int>(std::size(kTexturedMaterials)); ++i)
        if (kTexturedMaterials[i] == m) return i;
    return -1;
}

std::vector<std::uint8_t> SurfaceTexels(Material m, int size) {
    std::vector<std::uint8_t> out(static_cast<std::size_t>(size) * static_cast<std::size_t>(size) * 2);
    const auto toByte = [](float x) { return static_cast<std::uint8_t>(std::clamp(x, 0.0f, 1.0f) * 255.0f + 0.5f); };
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
            Texel t{1.0f, 0.5f};
            switch (m) {
                case Material::Concrete: t = Concrete(u, v); break;
                case Material::Sand: t = Sand(u, v); break;
                case Material::Wood: t = Wood(u, v); break;
                case Material::Metal: t = Metal(u, v); break;
                case Material::Snow: t = Snow(u, v); break;
                case Material::Plain: break;
            }
            // Brightness 0..1.25 stored in 0..1, so the shader's x1.25 gives room above the colour.
            const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(size) + static_cast<std::size_t>(x)) * 2;
            out[i] = toByte(t.brightness / 1.25f);
            out[i + 1] = toByte(t.height);
        }
    return out;
}

unsigned MakeSurfaceTextures() {
    unsigned tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D_ARRAY, tex);
    const int layers = static_cast<int>(std::size(kTexturedMaterials));
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int level = 0, size = kSurfaceTextureSize; size > 0; ++level, size /= 2)
        glTexImage3D(GL_TEXTURE_2D_ARRAY, level, GL_RG8, size, size, layers, 0, GL_RG, GL_UNSIGNED_BYTE, nullptr);
    // The mipmaps are made here rather than by the GL: a software renderer that drew them keeps counting
    // the texture as one it draws into, and waits for all its drawing before every frame samples it.
    for (int layer = 0; layer < layers; ++layer) {
        std::vector<std::uint8_t> texels = SurfaceTexels(kTexturedMaterials[layer], kSurfaceTextureSize);
        for (int level = 0, size = kSurfaceTextureSize; size > 0; ++level, size /= 2) {
            if (level > 0) texels = HalfSize(texels, size * 2);
            glTexSubImage3D(GL_TEXTURE_2D_ARRAY, level, 0, 0, layer, size, size, 1, GL_RG, GL_UNSIGNED_BYTE,
                            texels.data());
        }
    }
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
    return tex;
}

}  // namespace hm::desktop

// The surfaces' textures, made by the program at start-up: concrete, sand, wood crates, metal panels and
// snow, each a tileable square of two channels (the brightness that multiplies the shape's colour, and a
// height the lighting turns into small bumps), one layer each of a texture array with its mipmaps.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/render.h"

namespace hm::desktop {

// The full size of each layer, in texels.
constexpr int kSurfaceTextureSize = 512;
// The materials with a texture, in the order of the array's layers (Plain has none).
constexpr Material kTexturedMaterials[] = {Material::Concrete, Material::Sand, Material::Wood, Material::Metal,
                                           Material::Snow};

// A material's layer in the array, or -1 for a plain colour.
int SurfaceLayer(Material m);

// One layer's texels, row by row, two bytes each (brightness, height); `size` a power of two.
std::vector<std::uint8_t> SurfaceTexels(Material m, int size);

// Builds the GL texture array of every textured material with its mipmaps; needs a current GL context.
unsigned MakeSurfaceTextures();

}  // namespace hm::desktop

// What each of the game's six graphics quality levels (Very Low .. Ultra, the device's quality level)
// turns on in the window: the share of the window the world is drawn at, the sun's shadows, the surface
// textures' detail, how many effects may be alive at once, how far the fog lets one see and the
// multisampling. Every option rises (or stays) with the level, so a higher level never looks worse, and
// the lowest is the fastest: flat colours, no shadows, half the pixels.
#pragma once

#include <algorithm>
#include <array>

namespace hm::render {

enum class ShadowMode { Off, Flattened, Mapped };

struct QualityOptions {
    float renderScale;   // the world's pixels per window pixel along each axis (upscaled to the window)
    ShadowMode shadows;  // none, shapes flattened onto the floor, or a depth map from the sun with soft edges
    int textureLevel;    // -1: flat colours; else the finest mip level sampled (0: the full 512 texels)
    int effectBudget;    // the fight's particles alive at once (fireballs, smoke, sparks, debris...), tracers and
                         // lights in proportion: the least important and the oldest give way (platform/effects.h)
    float fogScale;      // times the arena's fog distance
    int samples;         // multisampling (0: none)
    int meshDetail;      // the finest of the round shapes' meshes used for what is large on screen (0 coarse .. 2 fine)
};

inline constexpr std::array<QualityOptions, 6> kQualityLevels{{
    {0.50f, ShadowMode::Off, -1, 32, 0.75f, 0, 1},        // Very Low
    {0.60f, ShadowMode::Flattened, 2, 64, 0.85f, 0, 2},   // Low
    {0.70f, ShadowMode::Flattened, 1, 96, 1.00f, 0, 2},   // Medium (the first run's choice)
    {1.00f, ShadowMode::Flattened, 0, 160, 1.00f, 2, 2},  // High
    {1.00f, ShadowMode::Mapped, 0, 256, 1.10f, 4, 2},     // Very High
    {1.00f, ShadowMode::Mapped, 0, 512, 1.20f, 4, 2},     // Ultra: all of the pools
}};

// The options of a quality level (out-of-range levels clamp to the nearest one).
inline const QualityOptions& Quality(int level) {
    return kQualityLevels[static_cast<std::size_t>(std::clamp(level, 0, static_cast<int>(kQualityLevels.size()) - 1))];
}

inline const char* ShadowModeName(ShadowMode m) {
    switch (m) {
        case ShadowMode::Off: return "off";
        case ShadowMode::Flattened: return "flattened";
        case ShadowMode::Mapped: return "mapped";
    }
    return "?";
}

}  // namespace hm::render

// The seeded random source. The same seed gives the same draws on every machine.
#pragma once

#include <cstdint>

namespace hm::Random {

// Re-seeds the source (the runner's --seed; the app seeds from the clock).
void InitState(std::uint64_t seed);

// A uniform whole number in the half-open range [minInclusive, maxExclusive).
// Equal bounds give that bound. Reversed bounds (min > max) mirror the range: the draw is uniform over
// (max, min], so Range(70, 30) gives 31 to 70 inclusive.
int Range(int minInclusive, int maxExclusive);
// A uniform float in [min, max] (bounds may be given in either order).
float Range(float min, float max);
// A uniform float in [0, 1).
float Value();

}  // namespace hm::Random

#pragma once

#include <filesystem>
#include <vector>

namespace hm::desktop {

// Writes an RGB image (rows from the top) as PNG; creates the folder when missing.
bool WritePng(const std::filesystem::path& file, int width, int height, const std::vector<unsigned char>& rgbTopDown);

}  // namespace hm::desktop

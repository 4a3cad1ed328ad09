// PNG screenshots of the drawn frame.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include "app/desktop/Screenshot.h"

namespace hm::desktop {

bool WritePng(const std::filesystem::path& file, int width, int height, const std::vector<unsigned char>& rgbTopDown) {
    // Widening before the multiplication keeps a large picture's byte count from overflowing int.
    if (width <= 0 || height <= 0 || rgbTopDown.size() < static_cast<std::size_t>(width) * height * 3) return false;
    std::error_code ec;
    // The error code stops a failed folder creation from throwing; the write then fails and
    // returns false. A bare file name has no folder to create.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    return stbi_write_png(file.string().c_str(), width, height, 3, rgbTopDown.data(), width * 3) != 0;
}

}  // namespace hm::desktop

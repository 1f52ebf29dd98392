/*
 * Holds 8-bit RGBA pixels in one buffer of width * height * 4 bytes, looks them up with bounds
 * checks and encodes them as PNG. The lookups and the encoder rely on that size, with no padding
 * between rows.
 */
#include "engine/render/Bitmap.h"

#include <cmath>

#include "engine/core/Log.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

#include <fstream>

namespace knot {

Bitmap::Bitmap(int width, int height, Color32 fill)
    : width_(std::max(width, 0)), height_(std::max(height, 0)) {
    // Widened before multiplying, so a large image does not overflow int.
    rgba_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4);
    for (std::size_t i = 0; i < rgba_.size(); i += 4) {
        rgba_[i] = fill.r;
        rgba_[i + 1] = fill.g;
        rgba_[i + 2] = fill.b;
        rgba_[i + 3] = fill.a;
    }
}

Color32 Bitmap::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
    const std::uint8_t* p = &rgba_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

Color32 Bitmap::AtScreen(Vec2 screen) const {
    // Flips y: at height 100, screen y 0.5 is row 99. floor keeps -0.5 out of range, where a plain
    // cast would give 0.
    return At(static_cast<int>(std::floor(screen.x)), height_ - 1 - static_cast<int>(std::floor(screen.y)));
}

bool Bitmap::WritePng(const std::filesystem::path& path) const {
    if (empty()) {
        Log::Error("cannot write ", path.string(), ": the image is empty");
        return false;
    }
    std::vector<std::uint8_t> png;
    auto sink = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(context);
        auto* bytes = static_cast<std::uint8_t*>(data);
        // The encoder may deliver the data in pieces, so each is appended.
        out->insert(out->end(), bytes, bytes + size);
    };
    if (!stbi_write_png_to_func(sink, &png, width_, height_, 4, rgba_.data(), width_ * 4)) {
        Log::Error("cannot encode ", path.string(), " as PNG");
        return false;
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    // Closing flushes the stream, so the test below also sees late write errors.
    file.close();
    if (!file) {
        Log::Error("cannot write ", path.string());
        return false;
    }
    return true;
}

}  // namespace knot

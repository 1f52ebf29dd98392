#pragma once
#include <atomic>
#include <cstdint>

#include "engine/render/Bitmap.h"

namespace knot {

// Pixels for textured triangles: text glyphs, pictures made at run time.
// Backends upload one once, and again only when its version changes.
class Texture {
  public:
    explicit Texture(Bitmap image, bool smooth = true)
        : image_(std::move(image)), id_(++nextId_), smooth_(smooth) {}

    const Bitmap& image() const { return image_; }
    std::uint64_t id() const { return id_; }
    std::uint64_t version() const { return version_; }
    // Bilinear filtering, else nearest texel.
    bool smooth() const { return smooth_; }

    void SetImage(Bitmap image) {
        image_ = std::move(image);
        ++version_;
    }
    // For writers that change a few pixels at a time (a glyph atlas): the
    // pixels to edit; the version grows so backends upload them again.
    Bitmap& EditPixels() {
        ++version_;
        return image_;
    }

  private:
    static inline std::atomic<std::uint64_t> nextId_{0};
    Bitmap image_;
    std::uint64_t id_;
    std::uint64_t version_ = 0;
    bool smooth_;
};

}  // namespace knot

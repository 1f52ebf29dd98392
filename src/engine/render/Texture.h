#pragma once
#include <atomic>
#include <cstdint>

#include "engine/render/Bitmap.h"

namespace knot {

// Straight-alpha RGBA pixels that draw commands sample; the vertex colour
// multiplies each texel. A backend uploads a texture the first time a frame
// uses it and again whenever `revision` has grown, so whoever writes the
// pixels bumps it. Frames hold textures by shared_ptr: a frame kept for a
// screenshot stays valid after the owner lets the texture go.
struct Texture {
    Bitmap pixels;
    std::uint64_t revision = 0;
    const std::uint64_t id = NextId();

    static std::uint64_t NextId() {
        static std::atomic<std::uint64_t> next{1};
        return next++;
    }
};

}  // namespace knot

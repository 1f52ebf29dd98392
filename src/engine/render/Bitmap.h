#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

#include "engine/core/Math.h"

namespace knot {

// 8-bit RGBA pixels, rows from the top, as a PNG stores them.
struct Color32 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    constexpr bool operator==(const Color32&) const = default;
};

class Bitmap {
  public:
    Bitmap() = default;
    Bitmap(int width, int height, Color32 fill = {});

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ == 0 || height_ == 0; }
    const std::vector<std::uint8_t>& rgba() const { return rgba_; }
    std::uint8_t* data() { return rgba_.data(); }
    const std::uint8_t* data() const { return rgba_.data(); }

    // Out-of-range reads return transparent black.
    Color32 At(int x, int y) const;
    // The pixel under a screen position (pixels, origin bottom-left).
    Color32 AtScreen(Vec2 screen) const;

    // Logs the reason and returns false when the file cannot be written.
    bool WritePng(const std::filesystem::path& path) const;

  private:
    int width_ = 0, height_ = 0;
    std::vector<std::uint8_t> rgba_;
};

}  // namespace knot

#include <gtest/gtest.h>

#include "content/GameIcon.h"

namespace knot {
namespace {

// The icon is the splash's logo on a rounded tile: transparent corners, an
// opaque tile, the orange ribbon across it and the name in white on the ribbon,
// at every size the theme asks for, from the 16-pixel one a title bar shows.
TEST(GameIconTest, TheLogoOnARoundedTileAtEverySize) {
    for (int size : {16, 48, 256}) {
        SCOPED_TRACE(size);
        Bitmap icon = DrawGameIcon(size);
        ASSERT_EQ(icon.width(), size);
        ASSERT_EQ(icon.height(), size);
        for (auto [x, y] : {std::pair{0, 0}, {size - 1, 0}, {0, size - 1}, {size - 1, size - 1}})
            EXPECT_EQ(icon.At(x, y).a, 0) << x << "," << y;
        int orange = 0, white = 0, opaque = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                Color32 c = icon.At(x, y);
                if (c.a == 255) ++opaque;
                if (c.a == 255 && c.r > 200 && c.g > 110 && c.g < 190 && c.b < 90) ++orange;
                if (c.a == 255 && c.r > 235 && c.g > 235 && c.b > 235) ++white;
            }
        const double area = size * size;
        EXPECT_GT(opaque / area, 0.7);
        EXPECT_GT(orange / area, 0.05);
        if (size >= 256) {
            EXPECT_GT(white / area, 0.01) << "the name on the ribbon";
        }
    }
}

}  // namespace
}  // namespace knot

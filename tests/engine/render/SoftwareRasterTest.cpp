#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/render/SoftwareRenderer.h"
#include "engine/render/Texture.h"

namespace knot {
namespace {

// A frame with each kind of fill: a gradient, flat opaque, translucent with
// antialiased fringes and an outline, textured, and cut by a mask. `shift`
// moves the circle, which comes after the backdrop.
DrawList PinScene(float shift) {
    DrawList list;
    list.Reset(64, 48, {0.1f, 0.2f, 0.3f, 1});
    list.SetState(false, MaskInteraction::None);
    const DrawVertex sky[4] = {{0, 0, {0.2f, 0.4f, 0.9f, 1}},
                               {64, 0, {0.2f, 0.4f, 0.9f, 1}},
                               {64, 30, {0.9f, 0.6f, 0.3f, 1}},
                               {0, 30, {0.9f, 0.6f, 0.3f, 1}}};
    const int quad[6] = {0, 1, 2, 0, 2, 3};
    list.AddTriangles(sky, quad);
    const Vec2 ground[4] = {{0, 30}, {64, 30}, {64, 48}, {0, 48}};
    list.FillConvex(ground, {0.3f, 0.5f, 0.2f, 1});
    std::vector<Vec2> ring;
    for (int i = 0; i < 24; ++i) {
        float t = 6.2831853f * static_cast<float>(i) / 24;
        ring.push_back({20 + shift + 9.3f * std::cos(t), 24 + 9.3f * std::sin(t)});
    }
    list.FillConvex(ring, {1, 0.9f, 0.1f, 0.55f});
    list.Stroke(ring, 1.7f, {0.1f, 0.05f, 0, 0.9f}, true);
    Bitmap checks(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            std::uint8_t v = (x + y) % 2 ? 255 : 40;
            checks.data()[(y * 4 + x) * 4 + 0] = v;
            checks.data()[(y * 4 + x) * 4 + 1] = 255 - v;
            checks.data()[(y * 4 + x) * 4 + 2] = 128;
            checks.data()[(y * 4 + x) * 4 + 3] = static_cast<std::uint8_t>(x * 60 + 60);
        }
    list.SetState(false, MaskInteraction::None, std::make_shared<Texture>(std::move(checks)));
    const Vec2 corners[4] = {{40, 6}, {60, 8}, {58, 26}, {38, 24}};
    list.TexturedQuad(corners, Rect{0, 0, 1, 1}, {1, 1, 1, 0.8f});
    list.SetState(true, MaskInteraction::None);
    const Vec2 hole[4] = {{44, 30}, {60, 30}, {60, 44}, {44, 44}};
    list.FillConvex(hole, {1, 1, 1, 1});
    list.SetState(false, MaskInteraction::VisibleOutsideMask);
    const Vec2 band[4] = {{30, 34}, {64, 34}, {64, 40}, {30, 40}};
    list.FillConvex(band, {0.8f, 0.1f, 0.4f, 0.7f});
    return list;
}

// The exact bytes of a few pixels, one of each kind of fill: a change to the
// rasteriser's arithmetic shows here before it shows in a screenshot.
TEST(SoftwareRasterTest, PinnedPixelsOfEveryKindOfFill) {
    SoftwareRenderer raster;
    const Bitmap img = raster.Render(PinScene(0));
    struct Pin {
        int x, y;
        Color32 color;
        const char* what;
    };
    const Pin pins[] = {
        {5, 2, {66, 106, 217, 255}, "gradient, top"},
        {5, 28, {221, 150, 84, 255}, "gradient, bottom"},
        {32, 15, {143, 128, 150, 255}, "gradient"},
        {20, 24, {229, 191, 61, 255}, "translucent circle"},
        {29, 24, {43, 27, 10, 255}, "outline"},
        {11, 24, {115, 91, 27, 255}, "outline's fringe"},
        {48, 15, {145, 119, 140, 255}, "texture, smooth"},
        {41, 10, {118, 119, 167, 255}, "texture's edge"},
        {50, 37, {77, 128, 51, 255}, "band cut by the mask"},
        {35, 37, {166, 56, 87, 255}, "band outside the mask"},
        {2, 44, {77, 128, 51, 255}, "flat ground"},
        {20, 33, {33, 26, 5, 255}, "outline over the ground"},
    };
    for (const Pin& p : pins) {
        const Color32 c = img.At(p.x, p.y);
        EXPECT_EQ(c, p.color) << p.what << " at " << p.x << "," << p.y << ": " << int(c.r) << " " << int(c.g)
                              << " " << int(c.b) << " " << int(c.a);
    }
}

// The renderer starts a frame from the image kept after the triangles it
// shares with the frame before: every frame must still come out as drawn
// from nothing, whatever changed and wherever.
TEST(SoftwareRasterTest, AFrameStartedFromTheLastOneIsTheFrameDrawnAfresh) {
    auto fresh = [](const DrawList& list) { return SoftwareRenderer().Render(list); };
    DrawList moved = PinScene(3);
    DrawList recoloured = PinScene(0);
    recoloured.vertices[0].color = {0.2f, 0.4f, 0.8f, 1};  // the very first triangle differs
    DrawList resized = PinScene(0);
    resized.width = 60;
    DrawList cleared = PinScene(0);
    cleared.clearColor = Color::Black();
    cleared.vertices.clear();  // nothing drawn: only the clear colour
    const DrawList frames[] = {PinScene(0), PinScene(0), moved,       PinScene(0), recoloured,
                               PinScene(0), resized,     PinScene(0), cleared,     PinScene(0)};
    SoftwareRenderer raster;
    for (std::size_t i = 0; i < std::size(frames); ++i)
        EXPECT_EQ(raster.Render(frames[i]).rgba(), fresh(frames[i]).rgba()) << "frame " << i;

    // The same list again, but its texture's pixels were edited meanwhile.
    const DrawList& same = frames[0];
    raster.Render(same);
    for (const DrawCommand& cmd : same.commands)
        if (cmd.texture) std::const_pointer_cast<Texture>(cmd.texture)->EditPixels().data()[0] = 0;
    EXPECT_EQ(raster.Render(same).rgba(), fresh(same).rgba()) << "after the texture changed";
}

}  // namespace
}  // namespace knot

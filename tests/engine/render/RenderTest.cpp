/*
 * Checks rendered pixels against colours worked out by hand. The scene tests build shapes, lines,
 * trails, masks or overlays, take a bitmap of a frame and probe single points, in world units
 * through the fixture's At or in pixels through the bitmap's own. Others read the renderer's
 * counters or load a written PNG back. The last two skip the scene, fill a DrawList directly and
 * pass it to SoftwareRenderer.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/ScreenOverlay.h"
#include "engine/render/SoftwareRenderer.h"
#include "engine/render/SpriteMask.h"
#include "engine/render/Texture.h"
#include "engine/render/TrailRenderer.h"
#include "support/RenderFixture.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

namespace knot {
namespace {

using test::kWhite32;
using test::RenderTest;

constexpr Color32 kRed32{255, 0, 0, 255}, kGreen32{0, 255, 0, 255}, kBlue32{0, 0, 255, 255};
constexpr Color kGreen{0, 1, 0}, kBlue{0, 0, 1};

// True when at least one channel lies strictly between its two ends. A channel equal in both
// colours has no room between: from green to white only red and blue can qualify.
bool Between(Color32 c, Color32 a, Color32 b) {
    auto in = [](int v, int x, int y) { return v > std::min(x, y) && v < std::max(x, y); };
    return in(c.r, a.r, b.r) || in(c.g, a.g, b.g) || in(c.b, a.b, b.b);
}

TEST_F(RenderTest, AShotOfKnownShapesHasTheirColoursAtKnownPixels) {
    Shape(Sprite::Box({1, 1}), Color::Red(), {-1, 2});
    Shape(Sprite::Circle(1), kGreen, {1, 2});
    // The lower round end has radius 0.25 and is centred on (-1.5, -2.75). The probe at (-1.72,
    // -2.95) is about 0.30 away, so it is white, though a plain box would cover it.
    Shape(Sprite::Capsule({0.5f, 2}), kBlue, {-1.5f, -2});
    // The fourth corner lands at (1.5, -2.8) and makes the outline concave: below it (1.5, -2.9)
    // is filled, above it (1.5, -2.5) is empty.
    Shape(Sprite::Polygon({{0, 0}, {1, 0}, {1, 1}, {0.5f, 0.2f}, {0, 1}}), Color::Red(), {1, -3});
    // The radius is 0.5, so the lower edge is at y = -1.5. The outline straddles it from -1.4 to
    // -1.6, which leaves -1.65 white.
    Shape(Sprite::Circle(1).WithOutline(0.2f, kBlue), Color::Red(), {0, -1});
    auto* line = GameObject::Create("line")->AddComponent<LineRenderer>();
    line->SetPositions({{-2, 0}, {2, 0}});
    line->startWidth = line->endWidth = 0.25f;
    line->startColor = line->endColor = kBlue;
    line->sortingOrder = 5;
    Bitmap shot = Shot();

    struct Probe {
        Vec2 world;
        Color32 expected;
    };
    const Probe probes[] = {
        {{-1, 2}, kRed32},          {{-1.45f, 2.45f}, kRed32},
        {{-1.55f, 2}, kWhite32},  // box and its edge
        {{1, 2}, kGreen32},         {{1.45f, 2.45f}, kWhite32},
        {{1.45f, 2}, kGreen32},                                    // circle, corner outside
        {{-1.5f, -1.25f}, kBlue32}, {{-1.72f, -2.95f}, kWhite32},  // capsule's round end
        {{1.5f, -2.9f}, kRed32},    {{1.5f, -2.5f}, kWhite32},
        {{1.1f, -2.2f}, kRed32},  // concave notch
        {{0, -1}, kRed32},          {{0, -1.5f}, kBlue32},
        {{0, -1.65f}, kWhite32},  // outline on the edge
        {{0, 0.1f}, kBlue32},       {{0, 0.2f}, kWhite32},
        {{2.2f, 0}, kWhite32},  // line
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(::testing::Message() << p.world);
        Color32 got = At(shot, p.world);
        EXPECT_EQ(got, p.expected) << "got " << int(got.r) << "," << int(got.g) << "," << int(got.b);
    }
    // Edges are antialiased: the pixel the circle's edge crosses is a blend.
    int blended = 0;
    // Steps from x = 1.3 to 1.695, across the circle's edge at 1.5.
    for (int x = 0; x < 80; ++x)
        if (Between(At(shot, {1.3f + x * 0.005f, 2}), kGreen32, kWhite32)) ++blended;
    EXPECT_GE(blended, 1);
}

TEST_F(RenderTest, DrawOrderIsSortingOrderThenFarToNearThenEnableOrder) {
    struct Case {
        const char* what;
        int orderA;
        float zA;
        int orderB;
        float zB;
        bool bOnTop;
    };
    const Case cases[] = {
        {"higher sorting order wins over nearer z", 1, -5, 0, 5, false},
        {"same order: nearer is drawn last", 0, 2, 0, -1, true},
        {"same order: farther stays under", 0, -1, 0, 2, false},
        {"same order and z: enabled later is on top", 0, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* a = Shape(Sprite::Box({2, 2}), Color::Red(), {0, 0, c.zA}, c.orderA);
        // Shifted half a unit, yet x = 0.5 lies in both boxes, so the colour there tells which was
        // drawn last.
        auto* b = Shape(Sprite::Box({2, 2}), kBlue, {0.5f, 0, c.zB}, c.orderB);
        Bitmap shot = Shot();
        EXPECT_EQ(At(shot, {0.5f, 0}), c.bOnTop ? kBlue32 : kRed32);
        DestroyImmediate(&a->gameObject());
        DestroyImmediate(&b->gameObject());
    }
}

TEST_F(RenderTest, MasksDimEverythingButWhatIsDrawnAgainstThem) {
    Shape(Sprite::Box({4, 4}), Color::Red(), {0, 0});
    auto* overlay = Shape(Sprite::Box({10, 12}), Color::Black(), {0, 0}, 10);
    overlay->maskInteraction = MaskInteraction::VisibleOutsideMask;
    auto* hole = GameObject::Create("hole")->AddComponent<SpriteMask>();
    hole->sprite = Sprite::Circle(1);
    hole->transform().SetPosition({1, 1});
    auto* inside = Shape(Sprite::Box({10, 12}), kGreen, {0, 0}, 11);
    inside->maskInteraction = MaskInteraction::VisibleInsideMask;
    // Sorted above the overlay and confined to the hole, so the pixel there is half green over
    // red: 0.5 x 255 is about 128 in each channel.
    inside->color.a = 0.5f;

    Bitmap shot = Shot();
    EXPECT_EQ(At(shot, {-1, -1}), (Color32{0, 0, 0, 255}));  // covered by the overlay
    Color32 inHole = At(shot, {1, 1});                       // red, with half the green over it
    EXPECT_NEAR(inHole.r, 128, 2);
    EXPECT_NEAR(inHole.g, 128, 2);
    EXPECT_EQ(inHole.b, 0);
    EXPECT_EQ(render->stats().masks, 1);

    // Without a mask everything counts as outside: the overlay is drawn whole and the green shape
    // disappears, or the pixel would keep some green.
    hole->SetEnabled(false);
    shot = Shot();
    EXPECT_EQ(At(shot, {1, 1}), (Color32{0, 0, 0, 255}));
}

TEST_F(RenderTest, AmbientLightDarkensTheWorldButNotTheBackground) {
    Shape(Sprite::Box({1, 1}), Color::White(), {0, 0});
    RenderSettings::ambientLight = {0.5f, 0.5f, 0.5f};
    Bitmap shot = Shot();
    Color32 lit = At(shot, {0, 0});
    EXPECT_NEAR(lit.r, 128, 1);
    EXPECT_NEAR(lit.b, 128, 1);
    EXPECT_EQ(At(shot, {2, 2}), kWhite32);
}

TEST_F(RenderTest, LinesInLocalSpaceFollowTheirTransform) {
    auto* go = GameObject::Create("arm");
    go->transform().SetPosition({1, 1});
    // Turns local (1, 0) into (0, 1), which the position moves to (1, 2). Were the rotation
    // ignored, (2, 1) would be red instead.
    go->transform().SetRotationZ(90);
    auto* line = go->AddComponent<LineRenderer>();
    line->useWorldSpace = false;
    line->SetPositions({{0, 0}, {2, 0}});
    line->startWidth = line->endWidth = 0.2f;
    line->startColor = line->endColor = Color::Red();
    Bitmap shot = Shot();
    EXPECT_EQ(At(shot, {1, 2}), kRed32);  // local +x now points up
    EXPECT_EQ(At(shot, {2, 1}), kWhite32);
}

TEST_F(RenderTest, TrailPointsLiveForTheTrailsTime) {
    auto* go = GameObject::Create("spark");
    auto* trail = go->AddComponent<TrailRenderer>();
    trail->time = 0.5f;
    trail->minVertexDistance = 0.05f;
    trail->startWidth = trail->endWidth = 0.2f;
    trail->startColor = trail->endColor = kBlue;
    // Each step of 0.1 exceeds minVertexDistance, so standing still is the only way to stop adding
    // points.
    for (int i = 0; i < 20; ++i) {
        go->transform().SetPosition({-2 + 0.1f * i, 0});
        Frames(1);
    }
    // 20 frames of 1/60 s: everything left in the last half second.
    EXPECT_NEAR(trail->positionCount(), 20, 1);
    Bitmap shot = render->Capture();
    EXPECT_EQ(At(shot, {-1, 0}), kBlue32);
    // 40 frames are about 0.67 s, longer than the trail's 0.5 s.
    Frames(40);  // standing still: old points expire, one stays where the object is
    EXPECT_EQ(trail->positionCount(), 1);
    EXPECT_EQ(At(render->Capture(), {-1, 0}), kWhite32);
}

// Screen overlays draw after the whole world, in pixels, with textures.
TEST_F(RenderTest, OverlaysDrawTexturedQuadsOverTheWorld) {
    Bitmap checker(2, 2, {255, 255, 255, 255});
    checker.data()[0] = 0;          // top-left texel cyan, the rest white
    checker.data()[4 * 3 + 3] = 0;  // bottom-right texel transparent
    struct Panel : ScreenOverlay {
        std::shared_ptr<Texture> texture;
        int overlayOrder() const override { return 0; }
        void DrawOverlay(DrawList& list) override {
            list.SetState(false, MaskInteraction::None, texture);
            // The quad is 200 pixels wide and high, so each of the 2 x 2 texels covers a 100 pixel
            // square, and the probes at 150 and 250 hit their middles.
            list.TexturedQuad({{100, 100}, {300, 100}, {300, 300}, {100, 300}}, {0, 0, 1, 1}, {1, 1, 0, 1});
        }
        void Show(bool show) { show ? ShowOverlay() : HideOverlay(); }
    } panel;
    panel.texture = std::make_shared<Texture>(std::move(checker), false);
    panel.Show(true);
    // Even a sorting order of 1000 stays under the overlay, whose own order of 0 is not compared
    // with it.
    Shape(Sprite::Box({20, 20}), Color::Red(), {0, 0}, 1000);

    Bitmap shot = Shot();
    EXPECT_EQ(shot.At(150, 150), (Color32{0, 255, 0, 255}));  // cyan texel times yellow
    EXPECT_EQ(shot.At(250, 150), (Color32{255, 255, 0, 255}));
    EXPECT_EQ(shot.At(250, 250), kRed32);  // the transparent texel shows the world
    EXPECT_EQ(shot.At(50, 50), kRed32);
    panel.Show(false);
    EXPECT_EQ(Shot().At(150, 150), kRed32);
}

TEST_F(RenderTest, OffScreenRenderersAreSkipped) {
    Shape(Sprite::Box({1, 1}), Color::Red(), {0, 0});
    Shape(Sprite::Box({1, 1}), Color::Red(), {40, 0});
    Frames(1);
    EXPECT_EQ(render->stats().renderers, 1);
    EXPECT_EQ(render->stats().culled, 1);
}

TEST_F(RenderTest, AScreenshotPngReadsBackAsTheFrame) {
    Shape(Sprite::Circle(2), Color::Red(), {0, 0});
    Bitmap shot = Shot();
    test::TempDir dir;
    auto path = dir.path() / "shot.png";
    ASSERT_TRUE(shot.WritePng(path));
    int w = 0, h = 0, n = 0;
    // Asking for 4 channels makes stb expand the file to RGBA, so its bytes can be matched one for
    // one against rgba(). The buffer is stb's and must be released with stbi_image_free.
    unsigned char* data = stbi_load(path.string().c_str(), &w, &h, &n, 4);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(w, 540);
    EXPECT_EQ(h, 960);
    EXPECT_TRUE(std::equal(data, data + w * h * 4, shot.rgba().begin()));
    stbi_image_free(data);

    LogCapture log;
    EXPECT_FALSE(shot.WritePng(dir.path() / "missing-folder" / "shot.png"));
    EXPECT_EQ(log.errors(), 1);
}

// Shapes are many triangles; a half-transparent one must not show its seams.
TEST(SoftwareRenderer, SharedEdgesAreCoveredOnceAndOffScreenVerticesAreSafe) {
    DrawList list;
    list.Reset(96, 64, Color::White());
    // The inset corners sit on pixel centres, so the diagonal runs through a row of them.
    std::vector<Vec2> box{{64, 8}, {88, 8}, {88, 32}, {64, 32}};
    // Half-transparent black over white gives about 128. A pixel covered by both triangles would
    // be darkened twice, to about 64, so a seam shows as a different value.
    list.FillConvex(box, {0, 0, 0, 0.5f});
    std::vector<Vec2> fan;
    for (int i = 0; i < 37; ++i) {
        float t = static_cast<float>(i) * 2 * 3.14159265f / 37;
        fan.push_back({32 + 25 * std::cos(t), 32 + 25 * std::sin(t)});
    }
    list.FillConvex(fan, {0, 0, 0, 0.5f});
    // Far outside the fixed-point range: clamped, clipped, and harmless.
    int first = static_cast<int>(list.vertices.size());
    list.vertices.push_back({-1e9f, -1e9f, {0, 0, 0, 0}});
    list.vertices.push_back({1e9f, -1e9f, {0, 0, 0, 0}});
    list.vertices.push_back({0, 1e9f, {0, 0, 0, 0}});
    // The first triangle spans the whole image but is fully transparent, so it must change
    // nothing. The second names vertex 99999, which does not exist, and must leave the image alone
    // too.
    list.indices.insert(list.indices.end(), {first, first + 1, first + 2, first, first + 1, 99999});
    // The added indices have to be counted in a command, or they would not be part of what is
    // drawn.
    list.commands.back().indexCount += 6;
    SoftwareRenderer raster;
    Bitmap img = raster.Render(list);
    Color32 centre = img.At(32, 32);
    EXPECT_NEAR(centre.r, 128, 1);
    for (int y = 10; y < 54; ++y)
        for (int x = 10; x < 54; ++x) {
            float dx = x + 0.5f - 32, dy = y + 0.5f - 32;
            // Stays two pixels inside the radius of 25, clear of the blended rim, and demands the
            // very same bytes as the centre.
            if (dx * dx + dy * dy < 23 * 23) {
                ASSERT_EQ(img.At(x, y), centre) << x << "," << y;
            }
        }
    // Leaves out the box's border pixels: the box covers 64 to 87 across, the loop 65 to 86.
    for (int y = 9; y < 31; ++y)
        for (int x = 65; x < 87; ++x)
            ASSERT_EQ(img.At(x, y), centre) << x << "," << y;
}

// Text draws as textured quads, and a scroll view's viewport cuts what it
// draws; both have to come out the same in the rasteriser.
TEST(DrawListTest, TexturedQuadsTintTheirTexelsAndClippingCutsWithoutSeams) {
    auto tex = std::make_shared<Texture>(Bitmap(2, 2, Color32{255, 255, 255, 255}));
    tex->EditPixels().data()[3] = 0;  // the top-left texel is transparent
    DrawList list;
    list.Reset(40, 40, Color::White());
    list.SetState(false, MaskInteraction::None, tex);
    // The texture over a 20 x 20 square, one texel per 10 x 10 quarter.
    const Vec2 corners[4] = {{10, 10}, {30, 10}, {30, 30}, {10, 30}};
    const Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    list.TexturedQuad(corners, uv, kBlue);
    list.SetState(false, MaskInteraction::None);
    SoftwareRenderer raster;
    Bitmap img = raster.Render(list);
    EXPECT_EQ(img.At(12, 12), kWhite32);  // transparent texel
    EXPECT_EQ(img.At(27, 12), kBlue32);
    EXPECT_EQ(img.At(27, 27), kBlue32);
    EXPECT_EQ(img.At(5, 5), kWhite32);

    // A red square cut to x 15..25: nothing outside, everything inside, and
    // the textured quad before the cut stays whole.
    int first = static_cast<int>(list.indices.size());
    const Vec2 box[4] = {{5, 32}, {35, 32}, {35, 38}, {5, 38}};
    list.FillConvex(box, Color::Red());
    // Cuts only what was added from index first on, which is why that was taken before the red
    // square went in. The rectangle is x, y, width, height, so the cut ends at 15 + 10 = 25.
    list.ClipSince(first, {15, 0, 10, 40});
    img = raster.Render(list);
    for (int x = 0; x < 40; ++x) {
        SCOPED_TRACE(x);
        // Exact colours on both sides, 15 in and 25 out, show that the cut leaves no blended
        // fringe.
        EXPECT_EQ(img.At(x, 35), x >= 15 && x < 25 ? kRed32 : kWhite32);
    }
    EXPECT_EQ(img.At(27, 27), kBlue32);
}

}  // namespace
}  // namespace knot

/*
 * Checks the conversions between world, screen, viewport and pixel coordinates, and which camera
 * holds the main role. The first test runs points out and back under several screen sizes, camera
 * sizes and rotations. The second passes the role around and confirms through rendered frames that
 * drawing follows it.
 */
#include <gtest/gtest.h>

#include "engine/platform/Screen.h"
#include "support/RenderFixture.h"

namespace knot {
namespace {

using test::RenderTest;

// z is left out of the comparison, so a conversion may return any depth.
void ExpectNear(Vec3 a, Vec3 b, float eps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}

TEST_F(RenderTest, ConversionsRoundTripAtSeveralScreensAndCameraSizes) {
    struct Case {
        int w, h;
        float size;
        Vec3 eye;
        float angle;
    };
    const Case cases[] = {
        {540, 960, 5, {0, 0, -10}, 0},
        {1080, 1920, 8, {3, -2, -10}, 0},
        {1920, 1080, 2.5f, {-7, 4, -10}, 0},
        {720, 1600, 12, {0.5f, 30, -10}, 15},
        {333, 777, 0.75f, {100, -100, -10}, -90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " size " << c.size << " angle " << c.angle);
        Screen::Set(c.w, c.h);
        camera->orthographicSize = c.size;
        camera->transform().SetPosition(c.eye);
        camera->transform().SetRotationZ(c.angle);
        // Pixels per world unit: at 960 high and size 5 this is 960 / 10 = 96, so half of the 540
        // width is 270 / 96 = 2.8125 units.
        const float ppu = static_cast<float>(c.h) / (2 * c.size);

        // The camera's eye sits at the centre of the screen, and the screen is 2 * size units tall.
        ExpectNear(camera->WorldToScreenPoint(c.eye), {c.w * 0.5f, c.h * 0.5f}, 1e-2f);
        // A turned camera's screen corners are no longer at plain x and y offsets from the eye, so
        // this check needs angle 0.
        if (c.angle == 0) {
            ExpectNear(camera->ScreenToWorldPoint({0, 0}), c.eye - Vec3{c.w * 0.5f / ppu, c.size}, 1e-3f);
            ExpectNear(camera->ViewportToWorldPoint({1, 1}), c.eye + Vec3{c.w * 0.5f / ppu, c.size}, 1e-3f);
        }
        const Affine2 toPixel = camera->WorldToPixelMatrix(c.w, c.h);
        for (Vec3 world : {c.eye + Vec3{1.5f, -2.25f}, c.eye + Vec3{-c.size, c.size * 0.5f}, c.eye}) {
            Vec3 screen = camera->WorldToScreenPoint(world);
            // The allowance grows with the camera size, because one pixel then spans more world
            // units: size 12 gives 0.012, while sizes below 1 keep 0.001.
            ExpectNear(camera->ScreenToWorldPoint(screen), world, 1e-3f * std::max(1.0f, c.size));
            Vec3 viewport = camera->WorldToViewportPoint(world);
            ExpectNear(camera->ViewportToWorldPoint(viewport), world, 1e-3f * std::max(1.0f, c.size));
            ExpectNear(camera->ViewportToScreenPoint(viewport), screen, 1e-2f);
            ExpectNear(camera->ScreenToViewportPoint(screen), viewport, 1e-5f);
            // The rasterisers' pixels are the screen's with y running down.
            Vec3 pixel = toPixel.Apply(world);
            ExpectNear({pixel.x, static_cast<float>(c.h) - pixel.y}, screen, 1e-2f);
        }
    }
}

TEST_F(RenderTest, TheMainCameraRoleMovesBetweenCameras) {
    auto* levelGo = GameObject::Create("LevelCamera");
    auto* level = levelGo->AddComponent<Camera>();
    auto* sleeperGo = GameObject::Create("Sleeper");
    sleeperGo->tag = kTagMainCamera;
    // Carries the main tag, but the fixture's camera already has the role and keeps it.
    sleeperGo->AddComponent<Camera>();
    sleeperGo->SetActive(false);
    EXPECT_EQ(Camera::main(), camera);

    level->SetAsMain();
    EXPECT_EQ(Camera::main(), level);
    EXPECT_EQ(camera->gameObject().tag, kTagUntagged);
    // A camera that wakes up later does not take the role back.
    sleeperGo->SetActive(true);
    EXPECT_EQ(Camera::main(), level);
    EXPECT_EQ(sleeperGo->tag, kTagUntagged);

    // The frame is drawn through whichever camera holds the role; with none, it is black.
    level->backgroundColor = Color::Red();
    EXPECT_EQ(Shot().At(10, 10), (Color32{255, 0, 0, 255}));
    camera->SetAsMain();
    EXPECT_EQ(Shot().At(10, 10), test::kWhite32);
    // No other camera is promoted when the holder is switched off, although level is still
    // enabled.
    camera->SetEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
    EXPECT_EQ(Shot().At(10, 10), (Color32{0, 0, 0, 255}));
}

}  // namespace
}  // namespace knot

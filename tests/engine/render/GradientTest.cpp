#include <gtest/gtest.h>

#include "engine/render/GradientRenderer.h"
#include "support/RenderFixture.h"

namespace knot::test {
namespace {

// A sky: its own colour at the top, the horizon colour at the bottom, and
// the blend half done at the midpoint.
TEST_F(RenderTest, GradientFadesFromTopToBottom) {
    auto* sky = GameObject::Create("Sky")->AddComponent<GradientRenderer>();
    sky->sprite = Sprite::Box({4, 8});
    sky->color = {0, 0, 1};
    sky->bottomColor = {1, 0, 0};
    sky->midpoint = 0.25f;
    Bitmap shot = Shot();
    Color32 top = At(shot, {0, 3.95f}), bottom = At(shot, {0, -3.95f}), mid = At(shot, {0, -2});
    EXPECT_GT(top.b, 250);
    EXPECT_LT(top.r, 5);
    EXPECT_GT(bottom.r, 250);
    EXPECT_LT(bottom.b, 5);
    EXPECT_NEAR(mid.r, 128, 12) << "half way at a quarter of the height";
    EXPECT_EQ(At(shot, {2.3f, 0}), kWhite32) << "nothing outside the box";
    EXPECT_FLOAT_EQ(sky->ColorAt(1).b, 1);
    EXPECT_FLOAT_EQ(sky->ColorAt(0).r, 1);
}

}  // namespace
}  // namespace knot::test

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/CameraFollow.h"
#include "support/EngineFixture.h"

namespace knot::test {
namespace {

// The rig follows in real time, so slow motion does not leave the camera
// behind; switched off, it stays where it is.
TEST_F(EngineTest, CameraFollowGlidesAfterItsTargetUntilSwitchedOff) {
    auto* target = GameObject::Create("Target");
    auto* cam = GameObject::Create("Camera");
    cam->transform().SetPosition({0, 0, -10});
    auto* follow = cam->AddComponent<CameraFollow>();
    follow->target = &target->transform();
    follow->offset = {0, 1};
    Time::timeScale = 0.01;
    target->transform().SetPosition({3, -20, 0});
    Frames(60);
    Vec3 p = cam->transform().position();
    EXPECT_NEAR(p.y, -19, 0.01f);
    EXPECT_FLOAT_EQ(p.x, 0) << "x is not followed by default";
    EXPECT_FLOAT_EQ(p.z, -10);
    follow->SetEnabled(false);
    target->transform().SetPosition({3, -40, 0});
    Frames(30);
    EXPECT_NEAR(cam->transform().position().y, -19, 0.01f);
}

}  // namespace
}  // namespace knot::test

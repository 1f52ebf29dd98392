#include <gtest/gtest.h>

#include <filesystem>

#include "content/MenuBackdrop.h"
#include "engine/core/Time.h"
#include "engine/gui/Canvas.h"
#include "engine/render/Bitmap.h"
#include "engine/render/RenderSystem.h"
#include "flow/BackgroundStuff.h"
#include "flow/FlowFixture.h"
#include "flow/VelocityGen.h"
#include "support/PhysicsFixture.h"
#include "util/Diagnostics.h"

namespace knot::test {
namespace {

class VelocityGenTest : public PhysicsTest {
  protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        physics().SetGravity({0, 0});
    }
    VelocityGen* Thrown(float delay, RigidbodyType2D type = RigidbodyType2D::Dynamic) {
        GameObject* ball = Ball("thrown", {0, 0}, 0.3f, type);
        auto* gen = ball->AddComponent<VelocityGen>();
        gen->rigid = Rb(ball);
        gen->startVelocity = {3, 4};
        gen->startAngVelocity = 90;
        gen->delay = delay;
        return gen;
    }
};

TEST_F(VelocityGenTest, WithoutDelayMovesAtTheEndOfItsFirstFrame) {
    VelocityGen* gen = Thrown(0);
    Rigidbody2D* rb = gen->rigid.get();
    Steps(1);  // the frame it was made in: no first frame yet
    EXPECT_FLOAT_EQ(rb->velocity().x, 0);
    Steps(1);  // its first frame
    EXPECT_EQ(rb->bodyType(), RigidbodyType2D::Dynamic);
    EXPECT_FLOAT_EQ(rb->velocity().x, 3);
    EXPECT_FLOAT_EQ(rb->velocity().y, 4);
    EXPECT_NEAR(rb->angularVelocity(), 90, 1e-3);
}

TEST_F(VelocityGenTest, DelayedHoldsStillThenRestoresItsType) {
    for (RigidbodyType2D type : {RigidbodyType2D::Dynamic, RigidbodyType2D::Kinematic}) {
        SCOPED_TRACE(static_cast<int>(type));
        VelocityGen* gen = Thrown(0.5f, type);
        Rigidbody2D* rb = gen->rigid.get();
        Steps(2);
        EXPECT_EQ(rb->bodyType(), RigidbodyType2D::Static);
        EXPECT_EQ(gen->originalBodyType, type);
        Steps(20);  // 0.44 s since its first frame
        EXPECT_EQ(rb->bodyType(), RigidbodyType2D::Static);
        Steps(5);
        EXPECT_EQ(rb->bodyType(), type);
        EXPECT_FLOAT_EQ(rb->velocity().x, 3);
    }
}

TEST_F(VelocityGenTest, AZeroStartKeepsTheBodysOwnMotion) {
    VelocityGen* gen = Thrown(0);
    gen->startVelocity = {0, 0};
    gen->startAngVelocity = 0;
    gen->rigid->SetVelocity({-1, 2});
    Steps(2);
    EXPECT_FLOAT_EQ(gen->rigid->velocity().x, -1);
    EXPECT_FLOAT_EQ(gen->rigid->velocity().y, 2);
}

// The menu backdrop on the real main scene, in the menu's slow motion.
class BackdropTest : public FlowTest {
  protected:
    void SetUp() override {
        Boot({}, false);  // no level scenes: the launch falls back to the menu
        Frames(2);
    }
    static std::vector<VelocityGen*> Thrown(GameObject* backdrop) {
        return backdrop->GetComponentsInChildren<VelocityGen>();
    }
};

TEST_F(BackdropTest, CloudsFillTheViewAndObjectsStreamInAndExpire) {
    ASSERT_NEAR(Time::timeScale, 0.3, 1e-6) << "the menu's slow motion";
    GameObject* backdrop = CreateMenuBackdrop();
    auto* bg = backdrop->GetComponent<BackgroundStuff>();
    ASSERT_TRUE(bg);
    Frames(1);  // its first frame: the side points, the clouds and the first throw
    int clouds = 0;
    for (const Transform* t : backdrop->transform().children())
        clouds += t->gameObject().name.rfind("Cloud", 0) == 0;
    EXPECT_EQ(clouds, 50);
    EXPECT_FLOAT_EQ(bg->rightside.x, 4.5f);
    EXPECT_FLOAT_EQ(bg->topside.y, 8);

    std::vector<VelocityGen*> first = Thrown(backdrop);
    ASSERT_EQ(first.size(), 3u) << "one from each side";
    for (VelocityGen* v : first) {
        EXPECT_TRUE(v->GetComponent<DieAfterDelay>());
        EXPECT_EQ(v->rigid->collisionDetectionMode(), CollisionDetectionMode2D::Discrete);
    }
    EXPECT_LT(first[0]->startVelocity.x, 0) << "the right one flies left";
    EXPECT_GT(first[1]->startVelocity.x, 0) << "the left one flies right";
    EXPECT_FLOAT_EQ(first[2]->startVelocity.y, -20) << "the top one drops";
    for (VelocityGen* v : first)
        EXPECT_TRUE(v->startVelocity.x >= -8 && v->startVelocity.x <= 8);

    std::vector<Ref<VelocityGen>> watched(first.begin(), first.end());
    // 3 s of game time at 0.3 is 10 s of real time; new throws keep coming.
    Frames(610);
    for (const Ref<VelocityGen>& v : watched)
        EXPECT_FALSE(v) << "gone 3 s of game time after it came";
    EXPECT_GE(Thrown(backdrop).size(), 3u);
    EXPECT_LE(Thrown(backdrop).size(), 3u * 7) << "at most 3 s / 0.5 s throws of three live at once";
}

TEST_F(BackdropTest, Shot) {
    CreateMenuBackdrop();
    HideStandIns();
    Frames(419);
    // The backdrop alone: the menu pages over it have their own shots.
    for (Canvas* canvas : FindObjectsOfType<Canvas>())
        canvas->gameObject().SetActive(false);
    auto& render = engine->AddSystem(std::make_unique<RenderSystem>());
    Frames(1);
    Bitmap shot = render.Capture();
    std::filesystem::path out = std::filesystem::temp_directory_path() / "knot_menu_backdrop.png";
    ASSERT_TRUE(shot.WritePng(out)) << out;
    // Clouds drift anywhere, so judge the picture as a whole: some open blue
    // sky and some white cloud, whatever share each has at this moment.
    int sky = 0, cloud = 0, n = 0;
    for (int y = 10; y < 960; y += 20)
        for (int x = 10; x < 540; x += 20, ++n) {
            Color32 c = shot.AtScreen({static_cast<float>(x), static_cast<float>(y)});
            if (c.b > c.r + 60) ++sky;
            if (c.r > 220 && c.g > 220 && c.b > 220) ++cloud;
        }
    EXPECT_GT(sky, n / 20) << "a blue sky";
    EXPECT_GT(cloud, n / 10) << "white clouds";
}

}  // namespace
}  // namespace knot::test

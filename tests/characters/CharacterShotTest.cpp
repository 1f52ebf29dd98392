/*
 * Draws characters and hazards, writes each picture to the temporary directory for a person to
 * look at, and checks a few facts that can be told without eyes. The first test freezes the bodies
 * as built and samples pixel colours. The second ties two characters up with ropes, lets physics
 * run and then checks the state of the bodies, since their final pose is not known to the pixel.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "characters/CharacterC.h"
#include "characters/CharacterTemplates.h"
#include "characters/EyeTarget.h"
#include "characters/FaceManager.h"
#include "characters/Ragdoll.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Bitmap.h"
#include "rope/Connectable.h"
#include "rope/Rope.h"
#include "rope/RopeTemplates.h"
#include "support/RenderFixture.h"

namespace knot::test {
namespace {

using namespace CharacterTemplates;

class CharacterShot : public RenderTest {
  protected:
    // Makes a slab with a collider of the same size and a green strip along its top. The strip is
    // 0.06 high and its centre lies 0.03 below the edge, so the two tops are flush: the upper slab
    // ends at 0.2 + 0.15 = 0.35, and its strip spans 0.29 to 0.35.
    void Ground(Vec2 at, Vec2 size) {
        SpriteRenderer* r = Shape(Sprite::RoundedBox(size, 0.06f).WithOutline(0.03f, {0.13f, 0.09f, 0.1f}),
                                  {0.55f, 0.45f, 0.36f}, Vec3(at), 1);
        r->gameObject().AddComponent<BoxCollider2D>()->SetSize(size);
        Shape(Sprite::Box({size.x - 0.04f, 0.06f}), {0.45f, 0.72f, 0.3f},
              {at.x, at.y + size.y * 0.5f - 0.03f, 0}, 2);
    }
};

// The line-up: a boy, a girl and a demon beside spikes, fire, glue and a barrel.
TEST_F(CharacterShot, CharactersBesideTheHazards) {
    camera->backgroundColor = {0.76f, 0.87f, 0.95f};
    camera->orthographicSize = 4.6f;
    Ground({0, 0.2f}, {5.4f, 0.3f});
    Ground({0, -3.9f}, {5.4f, 0.6f});
    CharacterC* boy = CreateCharacter({Look::Boy, {-1.65f, 1.25f}});
    CreateSpikes({0.05f, 0.42f}, 4);
    // The two flags say whether the left and the right hand are free. The girl holds something in
    // her left hand, the demon below in his right.
    CharacterC* girl = CreateCharacter({Look::Girl, {1.65f, 1.25f}, false, true});
    CreateFire({-1.9f, -3.6f}, 1.1f);
    CharacterC* demon = CreateCharacter({Look::Demon, {-0.35f, -2.7f}, true, false});
    CreateBarrel({0.85f, -3.22f});
    CreateGluePad({2.0f, -3.5f}, 0.95f);
    // Posed as built: no physics step has moved them.
    for (CharacterC* c : {boy, girl, demon})
        c->Ragdoll_->SetRigidSimulate(false);
    // The two to be saved eye the demon, who eyes the boy.
    boy->faceManager->LookAtThisTargetPlease = demon->EyeTarget_;
    girl->faceManager->LookAtThisTargetPlease = demon->EyeTarget_;
    demon->faceManager->LookAtThisTargetPlease = boy->EyeTarget_;
    Bitmap shot = Shot();
    std::filesystem::path out = std::filesystem::temp_directory_path() / "knot_characters.png";
    ASSERT_TRUE(shot.WritePng(out)) << out;

    // World points, taken relative to where each character was made: the face is 0.88 above the
    // boy's position, the dress 0.2 above the girl's. The colours are checked with wide margins,
    // so small changes of shade do not matter.
    Color32 skin = At(shot, {-1.65f, 2.13f});
    EXPECT_GT(skin.r, 200) << "the boy's face";
    Color32 dress = At(shot, {1.65f, 1.45f});
    EXPECT_GT(dress.r, dress.g + 80) << "the girl's pink dress";
    Color32 demonSkin = At(shot, {-0.35f + 0.2f, -2.7f + 0.8f});
    EXPECT_GT(demonSkin.r, demonSkin.g + 100) << "the demon's red face";
}

}  // namespace
}  // namespace knot::test

namespace knot::test {
namespace {

using namespace CharacterTemplates;

// Hanging and falling: a boy tied by both hands over the spikes, a girl by one
// hand, and a demon dropped onto the glue, after two seconds of physics.
TEST_F(CharacterShot, RagdollsHangAndFall) {
    camera->backgroundColor = {0.76f, 0.87f, 0.95f};
    camera->orthographicSize = 4.6f;
    CharacterC* boy = CreateCharacter({Look::Boy, {-1.2f, 0.6f}});
    CharacterC* girl = CreateCharacter({Look::Girl, {1.4f, 0.4f}, true, false});
    CharacterC* demon = CreateCharacter({Look::Demon, {0.3f, -1.6f}});
    CreateSpikes({-1.2f, -3.6f}, 5);
    CreateGluePad({0.6f, -3.6f}, 1.4f);
    // Builds the rope between a new nail and the hand, then connects it at both ends. The rope has
    // to exist before either end can be given it.
    auto tie = [](Connectable* hand, Vec2 nail) {
        Connectable* n = RopeTemplates::CreateNail(nail);
        Rope* rope = RopeTemplates::RopePrefab().Instantiate();
        rope->CreateNewRope(n, hand, -1, -1, -1, 0, -1, 0);
        n->Connect(rope, {false});
        hand->Connect(rope, {false});
    };
    // The characters face the viewer, so the right hand is on the left of the picture. The nails
    // stand about 1 to each side of the boy and 2 above him, which spreads his arms.
    tie(boy->rightcon.get(), {-2.3f, 2.6f});
    tie(boy->leftcon.get(), {-0.2f, 2.6f});
    tie(girl->leftcon.get(), {1.9f, 2.8f});
    Frames(120, 0.02);
    Bitmap shot = render->Capture();
    std::filesystem::path out = std::filesystem::temp_directory_path() / "knot_ragdolls.png";
    ASSERT_TRUE(shot.WritePng(out)) << out;
    EXPECT_TRUE(boy->IsAlive()) << "held clear of the spikes";
    EXPECT_TRUE(demon->isStuckToglueAlready);
    // He starts at 0.6 and the spikes stand at -3.6, so a boy whose ropes gave way would end up
    // below this limit.
    EXPECT_GT(boy->Ragdoll_->Pelvis->transform().position().y, -2.0f) << "hanging, not fallen";
    // 0.88 is the distance from pelvis to eyes as built. A joint pulled open along the trunk or
    // neck would change it.
    EXPECT_NEAR(Vec2::Distance(boy->faceManager->pelvis->position().xy(),
                               boy->EyeTarget_->transform().position().xy()),
                0.88f, 0.1f)
        << "in one piece";
}

}  // namespace
}  // namespace knot::test

/*
 * Checks how a face chooses what to look at, how its pupils follow, and how its expressions
 * change. The gaze test calls the search directly on a bare face and reads the chosen target back.
 * The other two build a whole boy and go through his face manager: one lets a frame run so that
 * the pupils move, the other calls SetFace and reads at once which mouths and eyes are active.
 */
#include <gtest/gtest.h>

#include "characters/CharacterFixture.h"
#include "characters/EyeTarget.h"
#include "characters/FaceManager.h"

namespace knot::test {
namespace {

class Faces : public CharacterWorldTest {
  protected:
    // A bare face at the origin: its pelvis is its own object.
    FaceManager* Face() {
        GameObject* go = GameObject::Create("face");
        auto* face = go->AddComponent<FaceManager>();
        face->pelvis = &go->transform();
        return face;
    }
    // With no owner given, the target belongs to nobody, so a face may pick it; the face's own
    // object as owner rules it out for that face.
    static EyeTarget* Target(Vec2 at, float importance, float range = 5, GameObject* owner = nullptr) {
        GameObject* go = GameObject::Create("target");
        go->transform().SetPosition(Vec3(at));
        auto* c = go->AddComponent<CircleCollider2D>();
        c->SetRadius(0.1f);
        c->SetIsTrigger(true);
        auto* t = go->AddComponent<EyeTarget>();
        t->importance = importance;
        t->range = range;
        t->owener = owner;
        return t;
    }
};

TEST_F(Faces, GazePicksTheMostImportantTargetInItsRangeThenTheNearest) {
    FaceManager* face = Face();
    EyeTarget* important = Target({4, 0}, 2);
    EyeTarget* nearA = Target({0, 1.5f}, 1);
    EyeTarget* nearB = Target({0, -1}, 1);
    Target({6, 0}, 3);                             // beyond its own range of 5
    Target({0.5f, 0}, 9, 5, &face->gameObject());  // the face's own
    face->lookAtNearestTarget();
    EXPECT_EQ(face->eyesTarget.get(), important);
    // Deactivating the winner must drop it from the next search. The two left both have importance
    // 1, at distances 1.5 and 1, so distance decides.
    important->gameObject().SetActive(false);
    face->lookAtNearestTarget();
    EXPECT_EQ(face->eyesTarget.get(), nearB) << "equal importance: the nearer";
    nearB->gameObject().SetActive(false);
    face->lookAtNearestTarget();
    EXPECT_EQ(face->eyesTarget.get(), nearA);
}

TEST_F(Faces, PupilsTurnTowardsTheTargetAroundTheirEyes) {
    CharacterC* boy = Boy({0, 0});
    // Keeps the limbs from falling during the frames, which would shift the eyes.
    boy->Ragdoll_->SetRigidSimulate(false);
    FaceManager* face = boy->faceManager.get();
    EyeTarget* t = Target({5, 0.9f}, 1, 10);
    face->LookAtThisTargetPlease = t;
    Frames(1);
    Vec2 eye = face->aliveEyeLeft->transform().position().xy();
    Vec2 pupil = face->leftPupil->position().xy();
    EXPECT_NEAR(Vec2::Distance(eye, pupil), face->pupilDisFromCenter_, 1e-4f);
    EXPECT_GT(pupil.x, eye.x) << "towards the target on the right";
    EXPECT_NEAR(face->leftPupil->position().z, face->originalLefPupilPos.z, 1e-6f);

    // A target within 0.1 of a pupil leaves that pupil where it is.
    Vec2 right = face->rightPupil->position().xy();
    // An offset of 0.05 lies inside the 0.1 limit.
    t->transform().SetPosition({right.x + 0.05f, right.y, 0});
    Frames(1);
    EXPECT_NEAR(Vec2::Distance(face->rightPupil->position().xy(), right), 0, 1e-5f);
}

TEST_F(Faces, ExpressionsSwitchMouthsAndDeathKeepsItsEyes) {
    CharacterC* boy = Boy({0, 0});
    FaceManager* f = boy->faceManager.get();
    EXPECT_TRUE(f->mouthScared->activeSelf()) << "scared to begin with";
    f->SetFace(FaceExp::Happy);
    EXPECT_TRUE(f->mouthHappy->activeSelf());
    EXPECT_FALSE(f->mouthScared->activeSelf());
    // Puts the mouths out of step with the current expression by hand. If the repeated
    // SetFace(Happy) were applied, it would switch this mouth off again.
    f->mouthScared->SetActive(true);
    f->SetFace(FaceExp::Happy);
    EXPECT_TRUE(f->mouthScared->activeSelf()) << "the same expression again does nothing";
    f->SetFace(FaceExp::Dead);
    EXPECT_TRUE(f->mouthDead->activeSelf());
    EXPECT_TRUE(f->deadEyeLeft->activeSelf());
    EXPECT_FALSE(f->aliveEyeRight->activeSelf());
    f->SetFace(FaceExp::Pressure);
    EXPECT_TRUE(f->mouthPressure->activeSelf());
    EXPECT_FALSE(f->mouthDead->activeSelf());
    EXPECT_FALSE(f->aliveEyeLeft->activeSelf()) << "no expression brings the eyes back";
    EXPECT_TRUE(f->deadEyeRight->activeSelf());
}

}  // namespace
}  // namespace knot::test
